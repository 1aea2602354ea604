// SPDX-License-Identifier: BSD-2-Clause
#include "factor/siqs/sieve.h"

#include "factor/siqs/buckets.h"
#include "factor/siqs/candidates.h"
#include "factor/siqs/params.h"
#include "factor/siqs/sieve_layout.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

using namespace siqs_layout;

namespace {

// The runs of base indices from..to - 1 that are not primes of A.
template <typename F>
void for_ranges_without_a(const siqs_poly &poly, u32 from, u32 to, F &&run)
{
    u32 at = from;
    for (u32 q : poly.a_factors) {
        if (q < at || q >= to)
            continue;
        if (q > at)
            run(at, q);
        at = q + 1;
    }
    if (at < to)
        run(at, to);
}

// Primes whose roots hit a block from Least to Most times: the first Least
// hits are sure, the others are written to a spare byte past the block when
// they miss, so that no branch depends on where the root falls, and the
// root in the next block is r - (block size mod p), modulo p: nothing waits
// on the writes of the one before. A prime and its block remainder share a
// word, as do its two next positions, all below 2^15: the less the loop
// reads, the more of the block stays in the cache.
template <u32 Least, u32 Most>
void sieve_few_hits(u8 *s, u32 *next, const u32 *prime_rest, const u8 *logp, u32 from, u32 to)
{
    constexpr u32 end = siqs_block_size;
    for (u32 i = from; i < to; ++i) {
        u32 p = prime_rest[i] & 0xffff, c = prime_rest[i] >> 16;
        u8 lp = logp[i];
        u32 a = next[i] & 0xffff, b = next[i] >> 16;
        u32 ta = a, tb = b;
        for (u32 k = 0; k < Least; ++k) {
            s[ta] += lp;
            s[tb] += lp;
            ta += p;
            tb += p;
        }
        for (u32 k = Least; k < Most; ++k) {
            s[std::min(ta, end + (ta & spare_mask))] += lp;
            s[std::min(tb, end + (tb & spare_mask))] += lp;
            ta += p;
            tb += p;
        }
        a = a >= c ? a - c : a + p - c;
        b = b >= c ? b - c : b + p - c;
        next[i] = a | b << 16;
    }
}

// Range K of the few-hit primes runs from at[K] to where range K - 1
// starts, range 0 to `to`.
template <u32... K>
void sieve_few_hit_ranges(u8 *s, u32 *next, const u32 *prime_rest, const u8 *logp,
                          const u32 *at, u32 to, std::integer_sequence<u32, K...>)
{
    ((sieve_few_hits<siqs_few_hits_least(K), siqs_few_hits_most[K]>(
         s, next, prime_rest, logp, at[K], K == 0 ? to : at[K == 0 ? 0 : K - 1])),
     ...);
}

void sieve_medium(siqs_sieve_space &space, const siqs_factor_base &fb, u32 from, u32 to)
{
    u8 *s = space.block.data();
    u32 *next = space.next.data();
    const u32 *prime_rest = fb.prime_rest.data();
    const u8 *logp = fb.logp.data();
    u32 at[siqs_few_hit_ranges];
    for (u32 k = 0; k < siqs_few_hit_ranges; ++k)
        at[k] = std::clamp(fb.first_few_hits[k], from, to);
    sieve_few_hit_ranges(s, next, prime_rest, logp, at, to,
                         std::make_integer_sequence<u32, siqs_few_hit_ranges>{});
    // Below that, the hits of a root are counted by the loop.
    to = at[siqs_few_hit_ranges - 1];
    for (u32 i = from; i < to; ++i) {
        u32 p = prime_rest[i] & 0xffff;
        u8 lp = logp[i];
        u32 a = next[i] & 0xffff, b = next[i] >> 16;
        if (a > b)
            std::swap(a, b);
        while (b < siqs_block_size) {
            s[a] += lp;
            s[b] += lp;
            a += p;
            b += p;
        }
        if (a < siqs_block_size) {
            s[a] += lp;
            a += p;
        }
        next[i] = (a - siqs_block_size) | (b - siqs_block_size) << 16;
    }
}

} // namespace

void siqs_sieve_setup_make(siqs_sieve_setup &setup, const siqs_factor_base &fb, mpz_srcptr n,
                           u32 half_interval, unsigned large_mult, bool double_large,
                           double threshold_bits)
{
    setup.fb = &fb;
    setup.n = n;
    setup.half_interval = half_interval;
    setup.length = 2 * half_interval;
    setup.blocks = (setup.length + siqs_block_size - 1) / siqs_block_size;
    u64 largest = fb.prime.back();
    setup.large_bound = static_cast<u32>(std::min<u64>(largest * large_mult, 0xfffffff0u));
    setup.double_bound = 0;
    setup.double_steps = 0;
    if (double_large) {
        setup.double_bound = static_cast<u64>(std::pow(static_cast<double>(setup.large_bound), 1.9));
        setup.double_steps = 4 * static_cast<unsigned long>(std::sqrt(static_cast<double>(setup.large_bound)));
    }
    // |g(x)| is at most about M sqrt(kN / 2).
    long exponent = 0;
    double mantissa = mpz_get_d_2exp(&exponent, fb.kn);
    double log_g = std::log2(static_cast<double>(setup.half_interval)) +
                   (std::log2(mantissa) + static_cast<double>(exponent) - 1) / 2;
    // What the unsieved small primes would have added, on average.
    double unsieved = 1;
    for (u32 i = 2; i < fb.first_sieved; ++i)
        unsieved += 2 * std::log2(static_cast<double>(fb.prime[i])) / (fb.prime[i] - 1);
    double threshold = log_g - threshold_bits * std::log2(static_cast<double>(setup.large_bound)) -
                       unsieved;
    long start = 128 - std::lround(threshold);
    setup.start_value = static_cast<u8>(std::clamp(start, 0l, 127l));
    u32 length = setup.length;
    setup.first_beyond = static_cast<u32>(fb.prime.size());
    while (setup.first_beyond > fb.first_large && fb.prime[setup.first_beyond - 1] >= length)
        --setup.first_beyond;
    setup.sure_hits.clear();
    for (u32 i = fb.first_large; i < setup.first_beyond; ++i)
        setup.sure_hits.push_back(length / fb.prime[i]);
    setup.sure_run_end.assign(setup.sure_hits.size(), setup.first_beyond);
    for (u32 k = static_cast<u32>(setup.sure_hits.size()); k-- > 1;)
        if (setup.sure_hits[k - 1] == setup.sure_hits[k])
            setup.sure_run_end[k - 1] = setup.sure_run_end[k];
        else
            setup.sure_run_end[k - 1] = fb.first_large + k;
    setup.slices.clear();
    for (u32 i = fb.first_large; i < fb.prime.size();) {
        siqs_slice slice{i, i, fb.logp[i]};
        while (slice.end < fb.prime.size() && fb.logp[slice.end] == slice.logp &&
               slice.end - slice.start < slice_max)
            ++slice.end;
        setup.slices.push_back(slice);
        i = slice.end;
    }
}

void siqs_sieve_space_init(siqs_sieve_space &space, const siqs_sieve_setup &setup)
{
    const siqs_factor_base &fb = *setup.fb;
    siqs_poly_init(space.poly);
    mpz_inits(space.g, space.y, space.t, space.two_b, nullptr);
    space.block.assign(siqs_block_size + spare_bytes, 0);
    space.next.assign(fb.first_large, 0);
    space.in_a.assign(fb.prime.size(), 0);
    // Whole words of flags are read: room for the last one.
    space.flags.assign(fb.first_large + 8, 0);
    // A prime p hits a block at most ceil(block size / p) times a root.
    space.slice_offset.clear();
    u32 offset = 0;
    for (const siqs_slice &slice : setup.slices) {
        space.slice_offset.push_back(offset);
        for (u32 i = slice.start; i < slice.end; ++i)
            offset += 2 * ((siqs_block_size + fb.prime[i] - 1) / fb.prime[i]);
    }
    space.block_stride = offset;
    space.buckets.assign(static_cast<std::size_t>(offset) * setup.blocks, 0);
    space.bucket_count.assign(static_cast<std::size_t>(setup.blocks) * setup.slices.size(), 0);
    // Each slice's buckets follow each other block by block: slice_offset
    // is the slice's place within a block's stretch of stride entries.
    space.candidates.reserve(max_candidates);
}

void siqs_sieve_space_clear(siqs_sieve_space &space)
{
    siqs_poly_clear(space.poly);
    mpz_clears(space.g, space.y, space.t, space.two_b, nullptr);
}

void siqs_sieve_poly_begin(siqs_sieve_space &space, const siqs_sieve_setup &setup)
{
    const siqs_factor_base &fb = *setup.fb;
    const siqs_poly &poly = space.poly;
    siqs_fill_buckets(space, setup);
    mpz_mul_2exp(space.two_b, poly.b, 1);
    for (u32 i = fb.first_sieved; i < fb.first_large; ++i)
        space.next[i] = poly.root1[i] | poly.root2[i] << 16;
}

void siqs_sieve_block(siqs_sieve_space &space, const siqs_sieve_setup &setup, u32 block)
{
    const siqs_factor_base &fb = *setup.fb;
    std::memset(space.block.data(), setup.start_value, siqs_block_size);
    for_ranges_without_a(space.poly, fb.first_sieved, fb.first_large,
                         [&](u32 from, u32 to) { sieve_medium(space, fb, from, to); });
    siqs_apply_buckets(space, setup, block);
    // A last block cut short: nothing past the interval's end counts.
    u32 end = setup.length - block * siqs_block_size;
    if (end < siqs_block_size)
        std::memset(space.block.data() + end, 0, siqs_block_size - end);
}

void siqs_sieve_a(siqs_relation_batch &batch, siqs_sieve_space &space,
                  const siqs_sieve_setup &setup, const std::vector<u32> &a_factors,
                  const std::atomic<bool> *done, const std::atomic<bool> *stop)
{
    const siqs_factor_base &fb = *setup.fb;
    siqs_poly &poly = space.poly;
    siqs_poly_start(poly, fb, a_factors, setup.half_interval);
    for (u32 q : a_factors)
        space.in_a[q] = 1;
    const u32 size = static_cast<u32>(fb.prime.size());
    unsigned long polys = siqs_polys_per_a(poly.s);
    for (unsigned long k = 0; k < polys; ++k) {
        if ((done != nullptr && done->load(std::memory_order_relaxed)) ||
            (stop != nullptr && stop->load(std::memory_order_relaxed)))
            break;
        if (k > 0) {
            unsigned l;
            bool up;
            siqs_poly_next(poly, fb, l, up);
            siqs_poly_move_roots(poly, fb, l, up, 2, size);
        }
        siqs_sieve_poly_begin(space, setup);
        for (u32 block = 0; block < setup.blocks; ++block) {
            siqs_sieve_block(space, setup, block);
            // A block with more candidates than marks takes them in rounds,
            // each round's marks cleared before the next.
            for (u32 from = 0; from < siqs_block_size;) {
                from = siqs_find_candidates(space, from);
                if (space.candidates.empty())
                    break;
                batch.candidates += space.candidates.size();
                siqs_collect_hits(space, setup, block);
                for (u32 c = 0; c < space.candidates.size(); ++c)
                    siqs_examine(batch, space, setup, block, c);
                for (u16 position : space.candidates)
                    space.block[position] = 0;
            }
        }
        ++batch.polynomials;
    }
    for (u32 q : a_factors)
        space.in_a[q] = 0;
}
