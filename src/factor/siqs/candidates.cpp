// SPDX-License-Identifier: BSD-2-Clause
#include "factor/siqs/candidates.h"

#include "factor/siqs/buckets.h"
#include "factor/siqs/sieve_layout.h"
#include "factor/word/montgomery.h"
#include "factor/word/rho_walk.h"

#include <algorithm>
#include <cstring>
#include "factor/word/cpu_support.h"
#if BROVANTEN_AVX2_BUILD
#include <immintrin.h>
#endif

using namespace siqs_layout;

// 64 bytes are looked at together: nearly all of them hold no candidate.
u32 siqs_find_candidates(siqs_sieve_space &space, u32 from)
{
    space.candidates.clear();
    u8 *s = space.block.data();
    u32 at = from & ~63u;
    for (; at < siqs_block_size; at += 64) {
        u64 any = 0;
        for (u32 k = 0; k < 64; k += 8) {
            u64 w;
            std::memcpy(&w, s + at + k, 8);
            any |= w;
        }
        if (!(any & 0x8080808080808080u))
            continue;
        for (u32 k = at < from ? from - at : 0; k < 64; ++k) {
            if (!(s[at + k] & 0x80))
                continue;
            if (space.candidates.size() == max_candidates)
                return at + k;
            s[at + k] = static_cast<u8>(0x80 | space.candidates.size());
            space.candidates.push_back(static_cast<u16>(at + k));
        }
    }
    return siqs_block_size;
}

namespace {

// The hit of one bucket entry at a candidate, noted with the candidate's
// index from its mark.
inline void note_hit(std::vector<u32> &hits, const u8 *s, u32 entry, u32 start)
{
    hits.push_back(static_cast<u32>(s[entry & block_mask] & 0x7f) << 24 |
                   (start + (entry >> siqs_block_bits)));
}

void collect_slice_hits(std::vector<u32> &hits, const u8 *s, const u32 *entry, u32 count,
                        u32 start)
{
    for (u32 k = 0; k < count; ++k)
        if (s[entry[k] & block_mask] & 0x80)
            note_hit(hits, s, entry[k], start);
}

#if BROVANTEN_AVX2_BUILD
// With a few candidates in the block, eight entries' positions are compared
// with each candidate's at once, in place of a load of the block per entry.
constexpr u32 compared_at_most = 4;

BROVANTEN_TARGET_AVX2 void collect_slice_hits_avx2(std::vector<u32> &hits, const u8 *s,
                                                   const u32 *entry, u32 count, u32 start,
                                                   const u16 *candidates, u32 candidate_count)
{
    const __m256i mask = _mm256_set1_epi32(static_cast<int>(block_mask));
    __m256i wanted[compared_at_most];
    for (u32 c = 0; c < candidate_count; ++c)
        wanted[c] = _mm256_set1_epi32(candidates[c]);
    u32 k = 0;
    for (; k + 8 <= count; k += 8) {
        __m256i position = _mm256_and_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i *>(entry + k)), mask);
        __m256i equal = _mm256_cmpeq_epi32(position, wanted[0]);
        for (u32 c = 1; c < candidate_count; ++c)
            equal = _mm256_or_si256(equal, _mm256_cmpeq_epi32(position, wanted[c]));
        auto found = static_cast<unsigned>(_mm256_movemask_ps(_mm256_castsi256_ps(equal)));
        for (; found != 0; found &= found - 1)
            note_hit(hits, s, entry[k + static_cast<u32>(__builtin_ctz(found))], start);
    }
    collect_slice_hits(hits, s, entry + k, count - k, start);
}
#endif

} // namespace

void siqs_collect_hits(siqs_sieve_space &space, const siqs_sieve_setup &setup, u32 block)
{
    space.hits.clear();
    const u8 *s = space.block.data();
    const u32 slices = static_cast<u32>(setup.slices.size());
#if BROVANTEN_AVX2_BUILD
    const auto candidate_count = static_cast<u32>(space.candidates.size());
    const bool compare =
        candidate_count >= 1 && candidate_count <= compared_at_most && cpu_has_avx2();
#endif
    for (u32 sl = 0; sl < slices; ++sl) {
        u32 count;
        const u32 *entry = siqs_bucket_of(space, slices, block, sl, count);
        u32 start = setup.slices[sl].start;
#if BROVANTEN_AVX2_BUILD
        if (compare) {
            collect_slice_hits_avx2(space.hits, s, entry, count, start, space.candidates.data(),
                                    candidate_count);
            continue;
        }
#endif
        collect_slice_hits(space.hits, s, entry, count, start);
    }
}

namespace {

// Divides g by the base prime at index i as often as it goes, noting each.
void divide_out(siqs_sieve_space &space, const siqs_factor_base &fb, u32 i)
{
    u32 p = fb.prime[i];
    while (mpz_divisible_ui_p(space.g, p)) {
        mpz_divexact_ui(space.g, space.g, p);
        space.relation_factors.push_back(i);
    }
}

// flags[i] = 1 when the base prime i divides g at position j, that is when
// j is one of its roots modulo p: p | d exactly when d * p^-1 mod 2^32 is
// at most (2^32 - 1) / p, for any d below 2^32. Independent lanes, so the
// compiler uses vectors, eight primes at a time where the processor has
// AVX2.
inline __attribute__((always_inline)) void
mark_root_primes_lanes(u8 *flags, const u32 *prime, const u32 *inverse, const u32 *limit,
                       const u32 *root1, const u32 *root2, u32 j, u32 from, u32 to)
{
    for (u32 i = from; i < to; ++i) {
        u32 p = prime[i];
        u32 d1 = (j + p - root1[i]) * inverse[i];
        u32 d2 = (j + p - root2[i]) * inverse[i];
        flags[i] = static_cast<u8>((d1 <= limit[i]) | (d2 <= limit[i]));
    }
}

BROVANTEN_TARGET_AVX2 void mark_root_primes_avx2(u8 *flags, const u32 *prime, const u32 *inverse,
                                                 const u32 *limit, const u32 *root1,
                                                 const u32 *root2, u32 j, u32 from, u32 to)
{
    mark_root_primes_lanes(flags, prime, inverse, limit, root1, root2, j, from, to);
}

void mark_root_primes(u8 *flags, const u32 *prime, const u32 *inverse, const u32 *limit,
                      const u32 *root1, const u32 *root2, u32 j, u32 from, u32 to)
{
    if (cpu_has_avx2())
        mark_root_primes_avx2(flags, prime, inverse, limit, root1, root2, j, from, to);
    else
        mark_root_primes_lanes(flags, prime, inverse, limit, root1, root2, j, from, to);
}

void keep_relation(siqs_relation_batch &batch, siqs_sieve_space &space,
                   const siqs_sieve_setup &setup, u32 large1, u32 large2)
{
    mpz_mod(space.y, space.y, setup.n);
    if (!siqs_relation_holds(*setup.fb, setup.n, space.y, space.relation_factors.data(),
                             static_cast<u32>(space.relation_factors.size()), large1, large2,
                             space.t, space.g))
        return;
    siqs_relation_batch::entry e;
    e.factor_start = static_cast<u32>(batch.factors.size());
    e.factor_count = static_cast<u32>(space.relation_factors.size());
    e.limb_start = static_cast<u32>(batch.limbs.size());
    e.limb_count = static_cast<u32>(mpz_size(space.y));
    e.large1 = large1;
    e.large2 = large2;
    batch.factors.insert(batch.factors.end(), space.relation_factors.begin(),
                         space.relation_factors.end());
    const mp_limb_t *limbs = mpz_limbs_read(space.y);
    batch.limbs.insert(batch.limbs.end(), limbs, limbs + e.limb_count);
    batch.relations.push_back(e);
}

} // namespace

void siqs_examine(siqs_relation_batch &batch, siqs_sieve_space &space, const siqs_sieve_setup &setup,
             u32 block, u32 candidate)
{
    const siqs_factor_base &fb = *setup.fb;
    const siqs_poly &poly = space.poly;
    u32 j = block * siqs_block_size + space.candidates[candidate];
    long x = static_cast<long>(j) - static_cast<long>(setup.half_interval);
    // g = (A x + 2B) x + C, Y = A x + B
    mpz_mul_si(space.y, poly.a, x);
    mpz_add(space.g, space.y, space.two_b);
    mpz_mul_si(space.g, space.g, x);
    mpz_add(space.g, space.g, poly.c);
    mpz_add(space.y, space.y, poly.b);
    if (mpz_sgn(space.g) == 0)
        return;
    space.relation_factors.clear();
    if (mpz_sgn(space.g) < 0) {
        space.relation_factors.push_back(0);
        mpz_neg(space.g, space.g);
    }
    mp_bitcnt_t twos = mpz_scan1(space.g, 0);
    mpz_tdiv_q_2exp(space.g, space.g, twos);
    space.relation_factors.insert(space.relation_factors.end(), twos, 1);
    for (u32 q : poly.a_factors) {
        space.relation_factors.push_back(q);
        divide_out(space, fb, q);
    }
    // The primes below the block size, by their roots.
    u8 *flags = space.flags.data();
    mark_root_primes(flags, fb.prime.data(), fb.inverse.data(), fb.limit.data(),
                     poly.root1.data(), poly.root2.data(), j, 2, fb.first_large);
    for (u32 i = 2; i < fb.first_large; i += 8) {
        u64 word;
        std::memcpy(&word, flags + i, 8);
        for (; word != 0; word &= word - 1) {
            u32 k = i + static_cast<u32>(__builtin_ctzll(word)) / 8;
            if (!space.in_a[k])
                divide_out(space, fb, k);
        }
    }
    for (u32 h : space.hits)
        if (h >> 24 == candidate)
            divide_out(space, fb, h & hit_index_mask);

    if (mpz_cmp_ui(space.g, 1) == 0) {
        keep_relation(batch, space, setup, 1, 1);
        return;
    }
    if (mpz_cmp_ui(space.g, setup.large_bound) < 0) {
        keep_relation(batch, space, setup, 1, static_cast<u32>(mpz_get_ui(space.g)));
        return;
    }
    if (setup.double_bound == 0 || mpz_sizeinbase(space.g, 2) > 64)
        return;
    u64 rest = mpz_get_ui(space.g);
    u64 largest = fb.prime.back();
    // Below the square of the largest base prime it is one prime too large
    // to keep.
    if (rest >= setup.double_bound || rest < largest * largest)
        return;
    // So it is if it passes a Fermat test to base 2: one test in place of a
    // proof, since a rare composite passing it costs only its relation.
    word_modulus m;
    word_modulus_set(m, rest);
    if (word_pow(m, word_to_form(m, 2), rest - 1) == m.one)
        return;
    // Two primes above the largest base prime: both are kept only when the
    // smaller is below the large-prime bound, which rho finds in about its
    // square root of steps; a walk of a few times that finds it or shows
    // there is nothing to keep.
    word_ring ring{m};
    u64 d = 0;
    if (!brent_walk(d, ring, m.one, u64{1}, setup.double_steps))
        return;
    u64 p1 = std::min(d, rest / d), p2 = std::max(d, rest / d);
    if (p2 >= setup.large_bound)
        return;
    keep_relation(batch, space, setup, static_cast<u32>(p1), static_cast<u32>(p2));
}

bool siqs_relation_holds(const siqs_factor_base &fb, mpz_srcptr n, const mpz_t y,
                         const u32 *factors, u32 count, u32 large1, u32 large2, mpz_t scratch1,
                         mpz_t scratch2)
{
    mpz_set_ui(scratch1, 1);
    bool negative = false;
    for (u32 k = 0; k < count; ++k) {
        if (factors[k] == 0) {
            negative = !negative;
            continue;
        }
        if (factors[k] >= fb.prime.size())
            return false;
        mpz_mul_ui(scratch1, scratch1, fb.prime[factors[k]]);
        if (mpz_size(scratch1) > mpz_size(n))
            mpz_mod(scratch1, scratch1, n);
    }
    mpz_mul_ui(scratch1, scratch1, large1);
    mpz_mul_ui(scratch1, scratch1, large2);
    if (negative)
        mpz_neg(scratch1, scratch1);
    mpz_mod(scratch1, scratch1, n);
    mpz_mul(scratch2, y, y);
    mpz_mod(scratch2, scratch2, n);
    return mpz_cmp(scratch1, scratch2) == 0;
}
