// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/modular_roots.h"

#include "report/number_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

// Square roots modulo primes of several 2-adic shapes of p - 1 (Tonelli-
// Shanks loops as often as 2 divides p - 1): 10^40 + 121 = 1 mod 8,
// 2^127 - 1 = 3 mod 4, 2^64 + 13 = 5 mod 8, 27 * 2^40 + 1 (PARI/GP: prime).
TEST(sqrt_mod, roots_of_squares_and_none_of_non_squares)
{
    // The last three are small primes, 3 = 3 mod 4, 7 = 3 mod 4 and 13 = 5 mod 8, and several of
    // the values of x below are multiples of them.
    const char *primes[] = {"10000000000000000000000000000000000000121",
                            "170141183460469231731687303715884105727", "18446744073709551629",
                            "29686813949953", "3", "7", "13"};
    mpz_t n, a, r, check;
    mpz_inits(n, a, r, check, nullptr);
    for (const char *p : primes) {
        mpz_set_str(n, p, 10);
        for (long x : {-163L, -7L, -4L, -3L, -1L, 0L, 1L, 2L, 5L, 8L, 12345L}) {
            mpz_set_si(a, x);
            // mpz_jacobi gives 0 when p divides a, and that counts as a square here, so sqrt_mod
            // must also succeed when a = 0 mod p, as for p = 3 with x = 12345 or p = 7 with x =
            // -7.
            bool square = mpz_jacobi(a, n) != -1;
            ASSERT_EQ(sqrt_mod(r, a, n), square) << p << " " << x;
            if (!square)
                continue;
            // Checked as p dividing r^2 - a, which accepts either of the two roots and a negative
            // a without reducing it first.
            mpz_mul(check, r, r);
            mpz_sub(check, check, a);
            EXPECT_TRUE(mpz_divisible_p(check, n)) << p << " " << x;
        }
    }
    mpz_clears(n, a, r, check, nullptr);
}

// 7 * 2^20 + 1 = 7340033 is prime (PARI/GP): up to 20 rounds a root.
TEST(sqrt_mod, a_deep_power_of_two_in_p_minus_one)
{
    mpz_t n, a, r, check;
    mpz_inits(n, a, r, check, nullptr);
    mpz_set_ui(n, 7340033);
    int roots = 0;
    // About half the nonzero residues are squares, so x below 2000 should give roughly 1000 roots;
    // 900 or fewer would show sqrt_mod failing on squares.
    for (unsigned long x = 1; x < 2000; ++x) {
        mpz_set_ui(a, x);
        if (!sqrt_mod(r, a, n))
            continue;
        ++roots;
        mpz_mul(check, r, r);
        EXPECT_EQ(mpz_fdiv_ui(check, 7340033), x);
    }
    EXPECT_GT(roots, 900);
    mpz_clears(n, a, r, check, nullptr);
}

// By hand: 10^40 + 121 = (10^20)^2 + 11^2, so 4N = 22^2 + 4 (10^20)^2 =
// (2 10^20)^2 + 4 11^2; and 1000000000000000000000000000231 (PARI/GP: H_-23
// splits there) is t^2 + 23 v^2 over 4 for some t, v.
TEST(cornacchia_4n, representations_of_4n)
{
    struct row {
        const char *n;
        long d;
        bool exists;
    };
    const row rows[] = {
        {"10000000000000000000000000000000000000121", -4, true},
        {"1000000000000000000000000000231", -23, true},
        {"10000000000000000000000000000000000000121", -7, false},
    };
    mpz_t n, d, root, t, v, check;
    mpz_inits(n, d, root, t, v, check, nullptr);
    for (const row &r : rows) {
        mpz_set_str(n, r.n, 10);
        mpz_set_si(d, r.d);
        // Rows where d has no root modulo n stop here and must be marked as having no
        // representation.
        if (!sqrt_mod(root, d, n)) {
            EXPECT_FALSE(r.exists) << r.n;
            continue;
        }
        ASSERT_EQ(cornacchia_4n(t, v, n, r.d, root), r.exists) << r.n << " " << r.d;
        if (!r.exists)
            continue;
        // Rebuilds t^2 + |d| v^2 - 4n, which must be exactly 0. -r.d is positive, so the cast to
        // unsigned long keeps its value.
        mpz_mul(check, v, v);
        mpz_mul_ui(check, check, static_cast<unsigned long>(-r.d));
        mpz_addmul(check, t, t);
        mpz_submul_ui(check, n, 4);
        EXPECT_EQ(mpz_sgn(check), 0) << r.n;
    }
    // Run again on the first row to see which pair comes back. 4n = t^2 + 4 v^2 has two solutions
    // here, t = 22 with v = 10^20 and t = 2 * 10^20 with v = 11, and either one is accepted.
    mpz_set_str(n, rows[0].n, 10);
    mpz_set_si(d, -4);
    sqrt_mod(root, d, n);
    cornacchia_4n(t, v, n, -4, root);
    std::string pair = decimal_text(t) + " " + decimal_text(v);
    EXPECT_TRUE(pair == "22 100000000000000000000" || pair == "200000000000000000000 11") << pair;
    mpz_clears(n, d, root, t, v, check, nullptr);
}

} // namespace
