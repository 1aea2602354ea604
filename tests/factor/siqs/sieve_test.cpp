// SPDX-License-Identifier: BSD-2-Clause
// The blocks of the sieve: each sums the logarithms of the roots in it, and
// the start value puts the threshold at 128.
#include "support/harness.h"

#include "sieve_fixture.h"

#include "factor/siqs/factor_base.h"
#include "factor/siqs/params.h"
#include "factor/siqs/polynomials.h"
#include "factor/siqs/sieve.h"
#include "factor/word/cpu_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

// The block from `first` on as the sieve should leave it, each root worked
// out from A and B alone: x = (-B +- sqrt(kN)) / A mod p, at position
// x + M. Returns how many roots of primes below the block size land exactly
// on the block's end.
unsigned block_from_roots(std::vector<std::uint8_t> &expected, const siqs_factor_base &fb,
                          const siqs_poly &poly, const siqs_sieve_setup &setup, std::uint32_t first)
{
    unsigned boundaries = 0;
    std::fill(expected.begin(), expected.end(), setup.start_value);
    for (std::uint32_t i = fb.first_sieved; i < fb.prime.size(); ++i) {
        if (std::find(poly.a_factors.begin(), poly.a_factors.end(), i) != poly.a_factors.end())
            continue;
        const std::uint64_t p = fb.prime[i];
        std::uint64_t a_inverse = 1, base = mpz_fdiv_ui(poly.a, p);
        for (std::uint64_t e = p - 2; e != 0; e >>= 1, base = base * base % p)
            if (e & 1)
                a_inverse = a_inverse * base % p;
        const std::uint64_t b = mpz_fdiv_ui(poly.b, p), t = fb.sqrt_kn[i];
        for (std::uint64_t root : {(t + p - b) % p * a_inverse % p, (2 * p - t - b) % p * a_inverse % p}) {
            std::uint64_t j = (root + setup.half_interval) % p;
            j += first > j ? (first - j + p - 1) / p * p : 0;
            boundaries += (first + siqs_block_size - j) % p == 0 && p < siqs_block_size;
            for (; j < first + siqs_block_size && j < setup.length; j += p)
                expected[j - first] = static_cast<std::uint8_t>(expected[j - first] + fb.logp[i]);
        }
    }
    for (std::uint32_t j = setup.length - first; j < siqs_block_size; ++j)
        expected[j] = 0;
    return boundaries;
}

// Every byte of every block is the start value plus the logarithms of the
// sieved primes with a root there, the roots worked out from A and B alone
// (block_from_roots). The blocks hold the primes below the block size in
// each range of hits a root may have (from 1-2 to 12-16, and more), those
// through buckets below and above 2M (the base reaches past 2M in the
// shorter interval) with every count of sure hits up to eight and more, over
// several Gray code steps; the last block is cut short. A root that misses
// the first position of the next block, a hit on a spare byte taken for a
// real one or a root moved by the wrong step shows as a byte out of place.
TEST(siqs_sieve, every_block_sums_the_logarithms_of_its_roots)
{
    quick_base base(quick[4], 8000);
    ASSERT_TRUE(base.built);
    big &n = base.n;
    siqs_factor_base &fb = base.fb;
    // Five blocks, with primes beyond the interval; then nineteen, where a
    // large prime hits the interval from one to eighteen times a root.
    for (auto [half, blocks] : {std::pair{80000u, 5u}, std::pair{300000u, 19u}})
    for (bool avx2 : {true, false}) {
        SCOPED_TRACE(std::string(avx2 ? "AVX2" : "plain") + ", M = " + std::to_string(half));
        cpu_avx2_allow(avx2);
        sieve_fixture sieve(fb, n.v, half, 30, false, 1.0, 5);
        const siqs_sieve_setup &setup = sieve.setup;
        siqs_sieve_space &space = sieve.space;
        ASSERT_EQ(fb.prime.back() > setup.length, blocks == 5);
        ASSERT_EQ(setup.blocks, blocks);
        ASSERT_LT(fb.prime[fb.first_sieved], siqs_block_size / 16);
        if (blocks == 19) {
            ASSERT_GE(setup.sure_hits.front(), 9u);
        }
        ASSERT_TRUE(sieve.chooser_ready);
        std::vector<std::uint32_t> factors;
        siqs_poly &poly = space.poly;
        const auto size = static_cast<std::uint32_t>(fb.prime.size());
        std::vector<std::uint8_t> expected(siqs_block_size);
        // Roots that land exactly on the end of a block: the rarest case.
        unsigned boundaries = 0;
        // The long interval only for its bucket fill: a few polynomials.
        const bool long_one = blocks == 19;
        for (int a_count = 0; a_count < (long_one ? 1 : 2); ++a_count) {
            ASSERT_TRUE(siqs_choose_a(factors, sieve.chooser, fb));
            siqs_poly_start(poly, fb, factors, half);
            ASSERT_GE(siqs_polys_per_a(poly.s), 8ul);
            const unsigned long polys = long_one ? 3 : siqs_polys_per_a(poly.s);
            for (unsigned long k = 0; k < polys; ++k) {
                if (k > 0) {
                    unsigned l;
                    bool up;
                    siqs_poly_next(poly, fb, l, up);
                    siqs_poly_move_roots(poly, fb, l, up, 2, size);
                }
                siqs_sieve_poly_begin(space, setup);
                for (std::uint32_t block = 0; block < setup.blocks; ++block) {
                    siqs_sieve_block(space, setup, block);
                    const std::uint32_t first = block * siqs_block_size;
                    boundaries += block_from_roots(expected, fb, poly, setup, first);
                    std::uint32_t wrong = 0, first_wrong = 0;
                    for (std::uint32_t j = 0; j < siqs_block_size; ++j)
                        if (space.block[j] != expected[j] && wrong++ == 0)
                            first_wrong = j;
                    EXPECT_EQ(wrong, 0u) << "polynomial " << k << ", block " << block
                                         << ", first at " << first_wrong << ": "
                                         << int(space.block[first_wrong]) << " for "
                                         << int(expected[first_wrong]);
                }
            }
        }
        if (!long_one) {
            EXPECT_GE(boundaries, 20u);
        }
    }
    cpu_avx2_allow(true);
}

// A position is a candidate, its byte at 128 or above, when the logarithms
// found there reach log2 of the largest |g|, M sqrt(kN / 2), less
// threshold_bits times log2 of the large-prime bound, less what the primes
// left out of the sieve add on average (1 bit for 2, 2 log2 p / (p - 1) for
// each odd one, which has two roots). The byte starts at 128 less that.
TEST(siqs_sieve, the_start_value_puts_the_threshold_at_128)
{
    quick_base base(quick[4], 600);
    ASSERT_TRUE(base.built);
    big &n = base.n;
    siqs_factor_base &fb = base.fb;
    double unsieved = 1;
    for (std::uint32_t i = 2; i < fb.first_sieved; ++i)
        unsieved += 2 * std::log2(double(fb.prime[i])) / (fb.prime[i] - 1);
    const struct {
        std::uint32_t half;
        unsigned large_mult;
        double threshold_bits;
    } rows[] = {{16384, 30, 1.0}, {32768, 50, 1.4}, {65536, 100, 1.9}};
    for (const auto &row : rows) {
        siqs_sieve_setup setup;
        siqs_sieve_setup_make(setup, fb, n.v, row.half, row.large_mult, false, row.threshold_bits);
        double largest_g = std::log2(row.half * std::sqrt(mpz_get_d(fb.kn) / 2));
        double found = largest_g - row.threshold_bits * std::log2(double(fb.prime.back()) * row.large_mult) - unsieved;
        EXPECT_EQ(setup.start_value, 128 - std::lround(found)) << "M " << row.half;
    }
}

// One A's polynomials end before the first once the run has enough (done)
// or the caller wants the stop, each flag alone, the other absent: a
// threaded run passes only `done`, a run of one thread only `stop`.
TEST(siqs_sieve, either_flag_alone_ends_an_a)
{
    quick_base base(quick[3], 300);
    ASSERT_TRUE(base.built);
    sieve_fixture sieve(base.fb, base.n.v, 16384, 30, false, 1.0, 1);
    ASSERT_TRUE(sieve.chooser_ready);
    std::vector<std::uint32_t> factors;
    ASSERT_TRUE(siqs_choose_a(factors, sieve.chooser, base.fb));
    const std::atomic<bool> set{true};
    siqs_relation_batch batch;
    siqs_sieve_a(batch, sieve.space, sieve.setup, factors, &set, nullptr);
    EXPECT_EQ(batch.polynomials, 0u) << "done alone";
    siqs_sieve_a(batch, sieve.space, sieve.setup, factors, nullptr, &set);
    EXPECT_EQ(batch.polynomials, 0u) << "stop alone";
    siqs_sieve_a(batch, sieve.space, sieve.setup, factors, nullptr, nullptr);
    EXPECT_GT(batch.polynomials, 0u) << "neither";
}

} // namespace
