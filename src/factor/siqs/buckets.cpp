// SPDX-License-Identifier: BSD-2-Clause
#include "factor/siqs/buckets.h"

#include "factor/siqs/sieve_layout.h"

#include <algorithm>
#include "factor/word/cpu_support.h"
#if BROVANTEN_AVX2_BUILD
#include <immintrin.h>
#endif

using namespace siqs_layout;

namespace {

// A hit that may lie past the last block: it is written to the spare entry
// end[blocks], which is never counted, so that there is no branch to
// mispredict (whether the root falls past the end is a toss). The block
// index is clamped, not compared with the interval's length: a hit in the
// last block past the length is added and then cleared with that block's
// tail.
inline void add_hit_or_spare(u32 **end, u32 root, u32 index, u32 blocks)
{
    u32 block = std::min(root >> siqs_block_bits, blocks);
    *end[block] = index | (root & block_mask);
    end[block] += block < blocks;
}

// The hits of base primes from..to - 1, all above the interval's length, so
// at most one a root.
void fill_beyond(u32 **end, const u32 *r1, const u32 *r2, u32 from, u32 to, u32 slice_start,
                 u32 blocks)
{
    for (u32 i = from; i < to; ++i) {
        u32 index = (i - slice_start) << siqs_block_bits;
        add_hit_or_spare(end, r1[i], index, blocks);
        add_hit_or_spare(end, r2[i], index, blocks);
    }
}

#if BROVANTEN_AVX2_BUILD
// The same, eight roots compared at once: only the hits (length / p of
// them) are then written.
BROVANTEN_TARGET_AVX2 void fill_beyond_avx2(u32 **end, const u32 *r1, const u32 *r2,
                                                      u32 from, u32 to, u32 slice_start,
                                                      u32 length, u32 blocks)
{
    const __m256i limit = _mm256_set1_epi32(static_cast<int>(length));
    u32 i = from;
    for (; i + 8 <= to; i += 8) {
        __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r1 + i));
        __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i *>(r2 + i));
        auto hits_a = static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(limit, a))));
        auto hits_b = static_cast<unsigned>(
            _mm256_movemask_ps(_mm256_castsi256_ps(_mm256_cmpgt_epi32(limit, b))));
        for (; hits_a != 0; hits_a &= hits_a - 1) {
            u32 k = i + static_cast<u32>(__builtin_ctz(hits_a));
            *end[r1[k] >> siqs_block_bits]++ = (k - slice_start) << siqs_block_bits | (r1[k] & block_mask);
        }
        for (; hits_b != 0; hits_b &= hits_b - 1) {
            u32 k = i + static_cast<u32>(__builtin_ctz(hits_b));
            *end[r2[k] >> siqs_block_bits]++ = (k - slice_start) << siqs_block_bits | (r2[k] & block_mask);
        }
    }
    fill_beyond(end, r1, r2, i, to, slice_start, blocks);
}

#endif

// The hits of base primes from..to - 1 that hit the interval q or q + 1
// times a root; Q = q is a count the compiler knows, Q = 0 leaves it to the
// run. One root after the other: the two often share a block, and a pointer
// just written would be read back at once.
template <u32 Q>
void fill_sure(u32 **end, const u32 *prime, const u32 *r1, const u32 *r2, u32 q, u32 from,
               u32 to, u32 slice_start, u32 blocks)
{
    const u32 hits = Q == 0 ? q : Q;
    for (u32 i = from; i < to; ++i) {
        u32 p = prime[i];
        u32 index = (i - slice_start) << siqs_block_bits;
        u32 a = r1[i], b = r2[i];
        for (u32 k = 0; k < hits; ++k, a += p)
            *end[a >> siqs_block_bits]++ = index | (a & block_mask);
        for (u32 k = 0; k < hits; ++k, b += p)
            *end[b >> siqs_block_bits]++ = index | (b & block_mask);
        add_hit_or_spare(end, a, index, blocks);
        add_hit_or_spare(end, b, index, blocks);
    }
}

void fill_sure_run(u32 **end, const u32 *prime, const u32 *r1, const u32 *r2, u32 q, u32 from,
                   u32 to, u32 slice_start, u32 blocks)
{
    switch (q) {
    case 1: fill_sure<1>(end, prime, r1, r2, q, from, to, slice_start, blocks); break;
    case 2: fill_sure<2>(end, prime, r1, r2, q, from, to, slice_start, blocks); break;
    case 3: fill_sure<3>(end, prime, r1, r2, q, from, to, slice_start, blocks); break;
    case 4: fill_sure<4>(end, prime, r1, r2, q, from, to, slice_start, blocks); break;
    case 5: fill_sure<5>(end, prime, r1, r2, q, from, to, slice_start, blocks); break;
    case 6: fill_sure<6>(end, prime, r1, r2, q, from, to, slice_start, blocks); break;
    case 7: fill_sure<7>(end, prime, r1, r2, q, from, to, slice_start, blocks); break;
    case 8: fill_sure<8>(end, prime, r1, r2, q, from, to, slice_start, blocks); break;
    default: fill_sure<0>(end, prime, r1, r2, q, from, to, slice_start, blocks); break;
    }
}

} // namespace

void siqs_fill_buckets(siqs_sieve_space &space, const siqs_sieve_setup &setup)
{
    const siqs_factor_base &fb = *setup.fb;
    const u32 blocks = setup.blocks;
    const u32 length = setup.length;
    const u32 slices = static_cast<u32>(setup.slices.size());
    const u32 *prime = fb.prime.data();
    const u32 *r1 = space.poly.root1.data(), *r2 = space.poly.root2.data();
    u32 spare;
    u32 *end[max_blocks + 1];
    for (u32 sl = 0; sl < slices; ++sl) {
        const siqs_slice &slice = setup.slices[sl];
        u32 *base = space.buckets.data() + space.slice_offset[sl];
        for (u32 b = 0; b < blocks; ++b)
            end[b] = base + static_cast<std::size_t>(b) * space.block_stride;
        end[blocks] = &spare;
        u32 split = std::clamp(setup.first_beyond, slice.start, slice.end);
        // A root r < p hits at r, r + p, ..., r + (q - 1) p for q = 2M / p,
        // and once more if r + q p < 2M. q falls slowly from prime to prime:
        // a run of primes with the same q is filled by a loop whose count
        // is known when it is compiled, up to eight, then one hit without a
        // branch.
        const u32 *sure = setup.sure_hits.data();
        for (u32 i = slice.start; i < split;) {
            u32 q = sure[i - fb.first_large];
            u32 run_end = std::min(split, setup.sure_run_end[i - fb.first_large]);
            fill_sure_run(end, prime, r1, r2, q, i, run_end, slice.start, blocks);
            i = run_end;
        }
#if BROVANTEN_AVX2_BUILD
        if (cpu_has_avx2())
            fill_beyond_avx2(end, r1, r2, split, slice.end, slice.start, length, blocks);
        else
#endif
            fill_beyond(end, r1, r2, split, slice.end, slice.start, blocks);
        for (u32 b = 0; b < blocks; ++b)
            space.bucket_count[b * slices + sl] =
                static_cast<u32>(end[b] - (base + static_cast<std::size_t>(b) * space.block_stride));
    }
}

const u32 *siqs_bucket_of(const siqs_sieve_space &space, u32 slices, u32 block, u32 slice, u32 &count)
{
    count = space.bucket_count[block * slices + slice];
    return space.buckets.data() + space.slice_offset[slice] +
           static_cast<std::size_t>(block) * space.block_stride;
}

void siqs_apply_buckets(siqs_sieve_space &space, const siqs_sieve_setup &setup, u32 block)
{
    u8 *s = space.block.data();
    const u32 slices = static_cast<u32>(setup.slices.size());
    for (u32 sl = 0; sl < slices; ++sl) {
        u32 count;
        const u32 *entry = siqs_bucket_of(space, slices, block, sl, count);
        u8 lp = setup.slices[sl].logp;
        for (u32 k = 0; k < count; ++k)
            s[entry[k] & block_mask] += lp;
    }
}
