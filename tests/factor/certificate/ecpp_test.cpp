// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/ecpp.h"

#include <gtest/gtest.h>

namespace {

// q > (n^(1/4) + 1)^2 exactly when (q^2 + 6q + 1 - n)^2 > 16 q (q + 1)^2
// with q^2 + 6q + 1 > n ((sqrt q - 1)^4 > n, expanded by hand).
bool above(const mpz_t q, const mpz_t n)
{
    mpz_t left, right;
    mpz_inits(left, right, nullptr);
    mpz_mul(left, q, q);
    mpz_addmul_ui(left, q, 6);
    mpz_add_ui(left, left, 1);
    mpz_sub(left, left, n);
    bool positive = mpz_sgn(left) > 0;
    mpz_mul(left, left, left);
    mpz_add_ui(right, q, 1);
    mpz_mul(right, right, right);
    mpz_mul(right, right, q);
    mpz_mul_ui(right, right, 16);
    bool is_above = positive && mpz_cmp(left, right) > 0;
    mpz_clears(left, right, nullptr);
    return is_above;
}

// Every q past the bound qualifies, and the bound is not far past the
// least q that does: below (n^(1/4) + 3)^2. Fourth powers and their
// neighbours, where a rounding slip would show.
TEST(ecpp_q_bound, at_least_the_theorem_asks_and_not_much_more)
{
    mpz_t n, bound, q, far;
    mpz_inits(n, bound, q, far, nullptr);
    for (unsigned long base : {3ul, 10ul, 1000ul, 65537ul, 4294967291ul}) {
        for (long shift : {-1L, 0L, 1L}) {
            mpz_ui_pow_ui(n, base, 4);
            if (shift < 0)
                mpz_sub_ui(n, n, 1);
            else
                mpz_add_ui(n, n, static_cast<unsigned long>(shift));
            ecpp_q_bound(bound, n);
            mpz_add_ui(q, bound, 1);
            EXPECT_TRUE(above(q, n)) << base << " " << shift;
            mpz_set_ui(far, base + 3);
            mpz_mul(far, far, far);
            EXPECT_LT(mpz_cmp(bound, far), 0) << base << " " << shift;
        }
    }
    mpz_clears(n, bound, q, far, nullptr);
}

} // namespace
