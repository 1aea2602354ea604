// SPDX-License-Identifier: BSD-2-Clause
// The factor base: the square roots of kN and the test of divisibility by a
// multiplication.
#include "support/harness.h"

#include "sieve_fixture.h"

#include "factor/siqs/factor_base.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

TEST(siqs_factor_base, square_roots_and_division_test)
{
    quick_base base(quick[3], 500);
    ASSERT_TRUE(base.built);
    siqs_factor_base &fb = base.fb;
    big t;
    ASSERT_EQ(fb.prime.size(), 500u);
    for (std::uint32_t i = 2; i < fb.prime.size(); ++i) {
        std::uint32_t p = fb.prime[i];
        mpz_set_ui(t.v, fb.sqrt_kn[i]);
        mpz_mul(t.v, t.v, t.v);
        mpz_sub(t.v, t.v, fb.kn);
        EXPECT_TRUE(mpz_divisible_ui_p(t.v, p)) << p;
        EXPECT_EQ(p * fb.inverse[i], 1u) << p;
        for (std::uint32_t x : {0u, p, 3 * p, p + 1, 2 * p - 1, 0xffffffffu / p * p})
            EXPECT_EQ(x * fb.inverse[i] <= fb.limit[i], x % p == 0) << x << " by " << p;
    }
}

} // namespace
