// SPDX-License-Identifier: BSD-2-Clause
// The segmented sieve gives exactly the odd primes below its bound, across
// segment edges, the pattern's period and the first segment's own primes.
#include "engine/prime_sieve.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

std::vector<std::uint32_t> odd_primes_below(std::uint64_t bound)
{
    std::vector<std::uint32_t> all, segment;
    prime_sieve s;
    prime_sieve_init(s, bound);
    while (prime_sieve_next(s, segment))
        all.insert(all.end(), segment.begin(), segment.end());
    return all;
}

// Trial division, the plain way, by the primes up to 2^16: enough below
// 2^32.
bool is_prime(std::uint64_t n)
{
    static const std::vector<std::uint64_t> divisors = [] {
        std::vector<std::uint64_t> found;
        for (std::uint64_t d = 2; d <= 65536; ++d) {
            bool prime = true;
            for (std::uint64_t q : found) {
                if (q * q > d)
                    break;
                prime = prime && d % q != 0;
            }
            if (prime)
                found.push_back(d);
        }
        return found;
    }();
    if (n < 2)
        return false;
    for (std::uint64_t d : divisors) {
        if (d * d > n)
            break;
        if (n % d == 0)
            return false;
    }
    return true;
}

TEST(prime_sieve, every_odd_prime_below_the_bound_and_nothing_else)
{
    // Bounds at the pattern's primes, at a segment's end (2^17 odd numbers
    // from 1) and at the pattern's period (15015 odd numbers).
    for (std::uint64_t bound : {2ull, 3ull, 4ull, 14ull, 15ull, 18ull, 30031ull, 131071ull,
                                131072ull, 131073ull, 131075ull, 400009ull}) {
        std::vector<std::uint32_t> expected;
        for (std::uint64_t n = 3; n < bound; n += 2)
            if (is_prime(n))
                expected.push_back(static_cast<std::uint32_t>(n));
        EXPECT_EQ(odd_primes_below(bound), expected) << "below " << bound;
    }
}

// pi(10^8) = 5761455 (tables of the prime-counting function), with 2.
TEST(prime_sieve, a_count)
{
    std::vector<std::uint32_t> primes = odd_primes_below(100000000);
    EXPECT_EQ(primes.size() + 1, 5761455u);
    EXPECT_EQ(primes.back(), 99999989u);
}

// A range that starts high, odd or even, up to the top: the primes of the
// range, checked one by one, with 4294967291 the last below 2^32.
TEST(prime_sieve, a_range_that_starts_high)
{
    for (std::uint64_t from : {(1ull << 32) - 300000, (1ull << 32) - 300001}) {
        prime_sieve s;
        std::vector<std::uint32_t> segment, all;
        prime_sieve_init(s, (1ull << 32) + 1, from);
        while (prime_sieve_next(s, segment))
            all.insert(all.end(), segment.begin(), segment.end());
        std::vector<std::uint32_t> expected;
        for (std::uint64_t n = from | 1; n < (1ull << 32); n += 2)
            if (is_prime(n))
                expected.push_back(static_cast<std::uint32_t>(n));
        EXPECT_EQ(all, expected) << from;
        EXPECT_EQ(all.back(), 4294967291u);
    }
}

} // namespace
