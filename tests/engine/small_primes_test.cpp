// SPDX-License-Identifier: BSD-2-Clause
// The compiled table of the primes below 100000 and the divisibility test
// by multiplication against plain division; the list from the segmented
// sieve against the table.
#include "engine/small_primes.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

TEST(small_primes, the_table_holds_every_prime_below_100000_with_its_inverse)
{
    std::vector<bool> composite(small_prime_bound, false);
    std::size_t k = 0;
    for (std::uint64_t i = 2; i < small_prime_bound; ++i) {
        if (composite[i])
            continue;
        for (std::uint64_t j = i * i; j < small_prime_bound; j += i)
            composite[j] = true;
        ASSERT_LT(k, small_prime_count);
        const small_prime &t = small_prime_table[k++];
        ASSERT_EQ(t.p, i);
        EXPECT_EQ(t.limit, ~std::uint64_t{0} / i) << i;
        if (i % 2 == 1) {
            EXPECT_EQ(t.p * t.inverse, 1u) << i;
        }
    }
    EXPECT_EQ(k, small_prime_count);
    // Word factoring takes the odd primes below 1024 as entries 1 to 171.
    EXPECT_EQ(small_prime_table[171].p, 1021u);
    EXPECT_EQ(small_prime_table[172].p, 1031u);
}

TEST(small_primes, divisibility_by_multiplication_agrees_with_division)
{
    std::mt19937_64 draw(2026);
    for (std::size_t k = 1; k < small_prime_count; k += 37) {
        const small_prime &t = small_prime_table[k];
        for (int n = 0; n < 200; ++n) {
            std::uint64_t x = draw();
            if (n % 4 == 0)
                x -= x % t.p; // a multiple
            EXPECT_EQ(small_prime_divides(t, x), x % t.p == 0) << x << " by " << t.p;
        }
        EXPECT_TRUE(small_prime_divides(t, 0));
        EXPECT_TRUE(small_prime_divides(t, t.p * (~std::uint64_t{0} / t.p)));
    }
}

TEST(small_primes, the_sieved_list_and_the_table_agree)
{
    EXPECT_EQ(primes_below(2), std::vector<unsigned long>{});
    EXPECT_EQ(primes_below(3), std::vector<unsigned long>{2});
    EXPECT_EQ(primes_below(12), (std::vector<unsigned long>{2, 3, 5, 7, 11}));
    EXPECT_EQ(primes_below(small_prime_bound), small_primes());
    ASSERT_EQ(small_primes().size(), small_prime_count);
}

} // namespace
