// SPDX-License-Identifier: BSD-2-Clause
// The buckets of the large primes: their hits at the edges of the interval,
// and the runs of primes with the same number of sure hits.
#include "support/harness.h"

#include "sieve_fixture.h"

#include "factor/siqs/factor_base.h"
#include "factor/siqs/params.h"
#include "factor/siqs/polynomials.h"
#include "factor/siqs/sieve.h"
#include "factor/word/cpu_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// The large primes' hits at the edges of the interval, from roots set by
// hand: the largest prime below 2M with a root at 0 hits twice (0 and p),
// and primes above 2M with a root on the interval's last position hit it,
// their other root just past it nowhere. Each block must hold the start
// value plus the logarithms of the roots as they stand.
TEST(siqs_sieve, large_primes_hit_the_edges_of_the_interval)
{
    quick_base base(quick[4], 8000);
    ASSERT_TRUE(base.built);
    big &n = base.n;
    siqs_factor_base &fb = base.fb;
    const std::uint32_t half = 80000;
    for (bool avx2 : {true, false}) {
        SCOPED_TRACE(avx2 ? "AVX2" : "plain");
        cpu_avx2_allow(avx2);
        sieve_fixture sieve(fb, n.v, half, 30, false, 1.0, 5);
        const siqs_sieve_setup &setup = sieve.setup;
        siqs_sieve_space &space = sieve.space;
        const std::uint32_t length = setup.length, size = static_cast<std::uint32_t>(fb.prime.size());
        ASSERT_GE(size - setup.first_beyond, 24u);
        ASSERT_TRUE(sieve.chooser_ready);
        std::vector<std::uint32_t> factors;
        ASSERT_TRUE(siqs_choose_a(factors, sieve.chooser, fb));
        siqs_poly &poly = space.poly;
        siqs_poly_start(poly, fb, factors, half);
        poly.root1[setup.first_beyond - 1] = 0;
        for (std::uint32_t i = setup.first_beyond; i < setup.first_beyond + 24; ++i) {
            poly.root1[i] = length - 1;
            poly.root2[i] = length;
        }
        std::vector<std::uint8_t> whole(setup.blocks * siqs_block_size, setup.start_value);
        for (std::uint32_t i = fb.first_sieved; i < size; ++i) {
            if (std::find(factors.begin(), factors.end(), i) != factors.end())
                continue;
            for (std::uint32_t root : {poly.root1[i], poly.root2[i]})
                for (std::uint32_t j = root; j < length; j += fb.prime[i])
                    whole[j] = static_cast<std::uint8_t>(whole[j] + fb.logp[i]);
        }
        std::fill(whole.begin() + length, whole.end(), 0);
        siqs_sieve_poly_begin(space, setup);
        for (std::uint32_t block = 0; block < setup.blocks; ++block) {
            siqs_sieve_block(space, setup, block);
            for (std::uint32_t j : {0u, fb.prime[setup.first_beyond - 1], length - 1, length})
                if (j / siqs_block_size == block) {
                    EXPECT_EQ(int(space.block[j % siqs_block_size]), int(whole[j])) << "at " << j;
                }
            EXPECT_TRUE(std::equal(whole.begin() + block * siqs_block_size,
                                   whole.begin() + (block + 1) * siqs_block_size, space.block.begin()))
                << "block " << block;
        }
    }
    cpu_avx2_allow(true);
}

// The bucket fill takes the large primes below 2M in runs of the same
// number of sure hits, 2M / p, each run with that count: a run that ran on
// past its last prime would give the next prime one sure hit too many, past
// the interval's end. Every run is whole and ends where the count changes,
// for intervals of five and nineteen blocks (counts 1-4 and 3-18).
TEST(siqs_sieve, runs_of_sure_hits_end_where_the_count_changes)
{
    quick_base base(quick[4], 8000);
    ASSERT_TRUE(base.built);
    big &n = base.n;
    siqs_factor_base &fb = base.fb;
    for (std::uint32_t half : {80000u, 300000u}) {
        SCOPED_TRACE("M = " + std::to_string(half));
        siqs_sieve_setup setup;
        siqs_sieve_setup_make(setup, fb, n.v, half, 30, false, 1.0);
        const std::uint32_t first = fb.first_large;
        ASSERT_EQ(setup.sure_run_end.size(), setup.first_beyond - first);
        unsigned changes = 0;
        for (std::uint32_t i = first; i < setup.first_beyond; ++i) {
            std::uint32_t end = setup.sure_run_end[i - first];
            ASSERT_GT(end, i);
            ASSERT_LE(end, setup.first_beyond);
            EXPECT_EQ(setup.sure_hits[i - first], setup.length / fb.prime[i]);
            for (std::uint32_t j = i; j < end; ++j)
                ASSERT_EQ(setup.sure_hits[j - first], setup.sure_hits[i - first]) << i << " to " << j;
            if (end < setup.first_beyond) {
                EXPECT_NE(setup.sure_hits[end - first], setup.sure_hits[i - first]) << "at " << end;
            }
            if (i + 1 < setup.first_beyond && setup.sure_hits[i + 1 - first] != setup.sure_hits[i - first])
                ++changes;
        }
        EXPECT_GE(changes, 3u);
    }
}

} // namespace
