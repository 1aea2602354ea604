// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/curve_point.h"

#include <gtest/gtest.h>

namespace {

// Whether (x, y) lies on y^2 = x^3 + a x + b modulo n.
bool curve_holds(const curve_point &p, const mpz_t a, const mpz_t b, const mpz_t n)
{
    if (p.infinite)
        return true;
    mpz_t l, r;
    mpz_inits(l, r, nullptr);
    mpz_mul(l, p.y, p.y);
    mpz_mul(r, p.x, p.x);
    mpz_add(r, r, a);
    mpz_mul(r, r, p.x);
    mpz_add(r, r, b);
    mpz_sub(l, l, r);
    bool holds = mpz_divisible_p(l, n);
    mpz_clears(l, r, nullptr);
    return holds;
}

// y^2 = x^3 + 2x + 3 modulo 97 (PARI/GP: ellorder gives 5 for (3, 6) and
// 50 for (0, 10); x^3 + 2x + 3 = 0 at x = 30, so (30, 0) has order 2).
TEST(curve_point, multiples_reach_infinity_at_the_order)
{
    mpz_t a, b, n, k;
    mpz_init_set_ui(a, 2);
    mpz_init_set_ui(b, 3);
    mpz_init_set_ui(n, 97);
    mpz_init(k);
    curve_point p, r;
    curve_point_init(p);
    curve_point_init(r);
    struct row {
        unsigned long x, y, order;
    };
    for (row w : {row{3, 6, 5}, row{0, 10, 50}, row{30, 0, 2}}) {
        mpz_set_ui(p.x, w.x);
        mpz_set_ui(p.y, w.y);
        p.infinite = false;
        ASSERT_TRUE(curve_holds(p, a, b, n));
        for (unsigned long m = 1; m <= 2 * w.order; ++m) {
            mpz_set_ui(k, m);
            ASSERT_TRUE(curve_multiply(r, p, k, a, n));
            EXPECT_EQ(r.infinite, m % w.order == 0) << w.x << " " << m;
            EXPECT_TRUE(curve_holds(r, a, b, n)) << m;
        }
    }
    mpz_set_ui(k, 0);
    ASSERT_TRUE(curve_multiply(r, p, k, a, n));
    EXPECT_TRUE(r.infinite);
    curve_point_clear(r);
    curve_point_clear(p);
    mpz_clears(a, b, n, k, nullptr);
}

// A slope whose denominator shares a factor with n: n = 91 is composite.
TEST(curve_point, a_missing_inverse_says_composite)
{
    mpz_t a, n, k;
    mpz_init_set_ui(a, 1);
    mpz_init_set_ui(n, 91);
    mpz_init_set_ui(k, 2);
    curve_point p, r;
    curve_point_init(p);
    curve_point_init(r);
    mpz_set_ui(p.x, 1);
    mpz_set_ui(p.y, 7); // 2y = 14 shares 7 with 91
    p.infinite = false;
    EXPECT_FALSE(curve_multiply(r, p, k, a, n));
    curve_point_clear(r);
    curve_point_clear(p);
    mpz_clears(a, n, k, nullptr);
}

} // namespace
