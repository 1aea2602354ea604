// SPDX-License-Identifier: BSD-2-Clause
// Two-word numbers to and from GMP's; two-word Montgomery arithmetic
// against GMP, on moduli from 3 to just below 2^128 and operands at both
// ends of [0, n) and at random.
#include "support/harness.h"

#include "factor/word/double_word.h"
#include "factor/word/rho_walk.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

// Builds high·2^64 + low, so from_halves(1, 5) is 2^64 + 5, the value paired with
// "18446744073709551621" below.
u128 from_halves(u64 high, u64 low)
{
    // The cast comes before the shift because a u64 shifted by 64 is undefined; the shift binds
    // tighter than |, so low fills the bottom half.
    return static_cast<u128>(high) << 64 | low;
}

TEST(double_word, to_and_from_gmp)
{
    // Each string sits at the same index as its u128 in values, so the loop checks both directions
    // on 0, 1, both sides of 2^64 and the largest u128.
    const char *decimals[] = {"0", "1", "18446744073709551615", "18446744073709551616",
                              "18446744073709551621", "340282366920938463463374607431768211455"};
    const u128 values[] = {0, 1, from_halves(0, ~u64{0}), from_halves(1, 0), from_halves(1, 5), ~u128{0}};
    big z, back;
    for (int k = 0; k < 6; ++k) {
        big expected(decimals[k]);
        EXPECT_TRUE(double_word_from_mpz(expected) == values[k]) << decimals[k];
        double_word_to_mpz(back, values[k]);
        EXPECT_EQ(back.str(), decimals[k]);
    }
}

// The tests below read and write their numbers with the two functions above.
TEST(double_word, agrees_with_gmp)
{
    // A fixed seed gives the same operands on every run, so a failure repeats.
    std::mt19937_64 random(12);
    const u128 top = ~u128{0};
    // The last modulus has its top bit and its lowest bit set: a random odd modulus of exactly 128
    // bits.
    std::vector<u128> moduli = {3, 1000003, from_halves(1, 13), from_halves(1, 0) - 1,
                                top >> 1,   // 2^127 - 1
                                top - 158,  // 2^128 - 159
                                top,        // 2^128 - 1
                                from_halves(random() | 1ull << 63, random() | 1)};
    big n, a, b, expected, got;
    for (u128 value : moduli) {
        double_word_modulus m;
        double_word_modulus_set(m, value);
        double_word_to_mpz(n, value);
        // For n = 3 these six ends are 0, 1, 1, 2, 1, 2; the 200 random ones are reduced into [0,
        // n).
        std::vector<u128> operands = {0, 1, value / 2, value / 2 + 1, value - 2, value - 1};
        for (int k = 0; k < 200; ++k)
            operands.push_back(from_halves(random(), random()) % value);
        for (u128 x : operands) {
            // y takes every seventh of the 206 operands, so each x meets 30 of them.
            for (std::size_t j = 0; j < operands.size(); j += 7) {
                u128 y = operands[j];
                double_word_to_mpz(a, x);
                double_word_to_mpz(b, y);
                mpz_add(expected, a, b);
                // mpz_mod keeps the result in [0, n), so a negative a - b wraps as the modular
                // difference does.
                mpz_mod(expected, expected, n);
                ASSERT_EQ(double_word_add(m, x, y), double_word_from_mpz(expected)) << n.str();
                mpz_sub(expected, a, b);
                mpz_mod(expected, expected, n);
                ASSERT_EQ(double_word_sub(m, x, y), double_word_from_mpz(expected)) << n.str();
                mpz_mul(expected, a, b);
                mpz_mod(expected, expected, n);
                // The operands go into the form and the product comes out of it, so the
                // conversions and double_word_mul are checked together.
                u128 product = double_word_from_form(
                    m, double_word_mul(m, double_word_to_form(m, x), double_word_to_form(m, y)));
                ASSERT_EQ(product, double_word_from_mpz(expected)) << n.str() << " " << a.str() << " " << b.str();
                // With x = 0, the expected gcd is n itself.
                mpz_gcd(expected, a, n);
                ASSERT_EQ(binary_gcd(x, value), double_word_from_mpz(expected)) << n.str() << " " << a.str();
            }
        }
    }
}

} // namespace
