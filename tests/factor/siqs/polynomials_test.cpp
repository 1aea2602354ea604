// SPDX-License-Identifier: BSD-2-Clause
// The polynomials: their roots through every Gray code step and below their
// primes, and the choice of A.
#include "support/harness.h"

#include "sieve_fixture.h"

#include "factor/siqs/factor_base.h"
#include "factor/siqs/polynomials.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

namespace {

// g(x) = A x^2 + 2 B x + C vanishes modulo every base prime at both roots,
// after every change of sign, and the 2^(s-1) values of B are all different.
TEST(siqs_poly, roots_hold_through_every_gray_code_step)
{
    quick_base base(quick[4], 300);
    ASSERT_TRUE(base.built);
    siqs_factor_base &fb = base.fb;
    big g, x, b2;
    const std::uint32_t half = 32768;
    siqs_a_chooser chooser;
    ASSERT_TRUE(siqs_a_chooser_init(chooser, fb, half, 9));
    ASSERT_GE(chooser.s, 3u);
    std::vector<std::uint32_t> factors;
    ASSERT_TRUE(siqs_choose_a(factors, chooser, fb));
    siqs_poly poly;
    siqs_poly_init(poly);
    siqs_poly_start(poly, fb, factors, half);
    std::vector<std::string> bs;
    for (unsigned long k = 0; k < siqs_polys_per_a(poly.s); ++k) {
        if (k > 0) {
            unsigned l;
            bool up;
            siqs_poly_next(poly, fb, l, up);
            siqs_poly_move_roots(poly, fb, l, up, 2, static_cast<std::uint32_t>(fb.prime.size()));
        }
        // B^2 = kN (mod A) and C = (B^2 - kN) / A
        mpz_mul(g.v, poly.b, poly.b);
        mpz_sub(g.v, g.v, fb.kn);
        ASSERT_TRUE(mpz_divisible_p(g.v, poly.a)) << "polynomial " << k;
        mpz_mul(x.v, poly.c, poly.a);
        ASSERT_EQ(mpz_cmp(x.v, g.v), 0);
        char *s = mpz_get_str(nullptr, 10, poly.b);
        bs.push_back(s);
        free(s);
        for (std::uint32_t i = 2; i < fb.prime.size(); ++i) {
            if (std::find(factors.begin(), factors.end(), i) != factors.end())
                continue;
            for (std::uint32_t root : {poly.root1[i], poly.root2[i]}) {
                long xv = static_cast<long>(root) - half;
                mpz_mul_si(g.v, poly.a, xv);
                mpz_mul_2exp(b2.v, poly.b, 1);
                mpz_add(g.v, g.v, b2.v);
                mpz_mul_si(g.v, g.v, xv);
                mpz_add(g.v, g.v, poly.c);
                ASSERT_TRUE(mpz_divisible_ui_p(g.v, fb.prime[i]))
                    << "polynomial " << k << ", prime " << fb.prime[i];
            }
        }
    }
    std::sort(bs.begin(), bs.end());
    EXPECT_EQ(std::unique(bs.begin(), bs.end()), bs.end());
    siqs_poly_clear(poly);
}

// Every root a new A gives lies below its prime, so that a root on the
// interval's first position is 0, not p, over forty A's of a small base.
TEST(siqs_poly, roots_lie_below_their_primes)
{
    quick_base base(quick[4], 300);
    ASSERT_TRUE(base.built);
    siqs_factor_base &fb = base.fb;
    const std::uint32_t half = 32768;
    siqs_a_chooser chooser;
    ASSERT_TRUE(siqs_a_chooser_init(chooser, fb, half, 9));
    siqs_poly poly;
    siqs_poly_init(poly);
    std::vector<std::uint32_t> factors;
    unsigned zeros = 0;
    for (int a_count = 0; a_count < 40 && siqs_choose_a(factors, chooser, fb); ++a_count) {
        siqs_poly_start(poly, fb, factors, half);
        for (std::uint32_t i = 2; i < fb.prime.size(); ++i) {
            if (std::find(factors.begin(), factors.end(), i) != factors.end())
                continue;
            ASSERT_LT(poly.root1[i], fb.prime[i]) << "A " << a_count << ", prime " << fb.prime[i];
            ASSERT_LT(poly.root2[i], fb.prime[i]) << "A " << a_count << ", prime " << fb.prime[i];
            zeros += (poly.root1[i] == 0) + (poly.root2[i] == 0);
        }
    }
    EXPECT_GE(zeros, 5u);
    siqs_poly_clear(poly);
}

// Every A is the product of s different base primes usable as its factors,
// and no A comes twice: a prime twice in A leaves B without its root
// modulo that prime, and a repeated A repeats its relations.
TEST(siqs_poly, every_a_has_distinct_factors_and_comes_once)
{
    quick_base base(quick[2], 150);
    ASSERT_TRUE(base.built);
    siqs_factor_base &fb = base.fb;
    siqs_a_chooser chooser;
    ASSERT_TRUE(siqs_a_chooser_init(chooser, fb, 16384, 1));
    std::set<std::vector<std::uint32_t>> seen;
    std::vector<std::uint32_t> factors;
    for (int k = 0; k < 200 && siqs_choose_a(factors, chooser, fb); ++k) {
        ASSERT_EQ(factors.size(), chooser.s);
        for (std::size_t i = 0; i < factors.size(); ++i) {
            EXPECT_GE(factors[i], chooser.first_usable);
            EXPECT_LT(factors[i], fb.prime.size());
            if (i > 0) {
                EXPECT_LT(factors[i - 1], factors[i]) << "A number " << k;
            }
        }
        EXPECT_TRUE(seen.insert(factors).second) << "A number " << k << " again";
    }
    EXPECT_GE(seen.size(), 100u);
}

} // namespace
