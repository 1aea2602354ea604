// SPDX-License-Identifier: BSD-2-Clause
// One splitting attempt's run: what it finds on a Carmichael number, a
// strong test whose last step alone splits, and a matrix test that a stop
// ends.
#include "support/factor_harness.h"
#include "support/harness.h"

#include "factor/methods/attempts.h"

#include <gtest/gtest.h>

#include <atomic>

namespace {

struct attempt_fixture {
    attempt_exponent exponent;
    method_outcome outcome;
    method_figures figures{};
    attempt_fixture()
    {
        attempt_exponent_init(exponent);
        method_outcome_init(outcome);
    }
    ~attempt_fixture()
    {
        method_outcome_clear(outcome);
        attempt_exponent_clear(exponent);
    }
};

const method_call plain_call{1, nullptr, 1, nullptr, {}};

// The Chernick number 100981 * 201961 * 302941 of the README: the order of
// 2 is odd modulo 201961 and has 2^2 in it modulo the others (PARI/GP:
// znorder), so the chain 2^(t*2^j) reaches 1 modulo 201961 first, and base
// 2 splits it; a divisor found is always a proper one.
TEST(split_attempts, a_strong_test_splits_a_carmichael_number)
{
    attempt_fixture f;
    big n(std::string("6178246534322281"));
    attempt_exponent_set(f.exponent, n);
    ASSERT_TRUE(strong_test_find_divisor(f.outcome, n, strong_test_params(2, 1, f.exponent),
                                         plain_call, f.figures));
    ASSERT_GT(f.outcome.found_count, 0);
    EXPECT_FALSE(f.outcome.passed);
    for (int k = 0; k < f.outcome.found_count; ++k) {
        EXPECT_TRUE(mpz_divisible_p(n, f.outcome.found[k]));
        EXPECT_GT(mpz_cmp_ui(f.outcome.found[k], 1), 0);
        EXPECT_LT(mpz_cmp(f.outcome.found[k], n), 0);
    }
}

// A stop ends a matrix test at its next report of progress (the helpers
// stop one whose part has split so): it finds nothing then, where a
// strong test always runs to its end.
TEST(split_attempts, a_stop_ends_a_matrix_test)
{
    attempt_fixture f;
    big n;
    prime_above_power_of_two(n, 1000);
    attempt_exponent_set(f.exponent, n);
    std::atomic<bool> stop{false};
    int reports = 0;
    method_call call{1, &stop, 1, nullptr, [&](const method_figures &) {
                         if (++reports > 1)
                             stop = true;
                     }};
    EXPECT_FALSE(matrix_test_find_divisor(f.outcome, n, matrix_test_params(false, 5, f.exponent),
                                          call, f.figures));
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(f.outcome.found_count, 0);
    reports = 0;
    EXPECT_FALSE(strong_test_find_divisor(f.outcome, n, strong_test_params(2, 1, f.exponent), call,
                                          f.figures));
    EXPECT_TRUE(f.outcome.passed) << "a prime passes its strong test";
}


// N = p q with p = 1099511627803 and q = 2932031007473 (PARI/GP): N - 1 =
// 2 t with t odd, the order of 2 modulo p is even (p = 3 mod 8) and divides
// N - 1, and 2^(N-1) is not 1 modulo q. So 2^t is 1 modulo neither prime,
// and only the last step of the strong test to base 2, gcd(2^(N-1) - 1, N),
// finds p: a budget of that one test factors N.
TEST(split_attempts, only_the_last_step_of_a_strong_test_splits)
{
    const std::string p = "1099511627803", q = "2932031007473";
    big n(product({p, q}));
    attempt_fixture f;
    attempt_exponent_set(f.exponent, n);
    ASSERT_EQ(f.exponent.s, 1u);
    ASSERT_TRUE(strong_test_find_divisor(f.outcome, n, strong_test_params(2, 1, f.exponent),
                                         plain_call, f.figures));
    ASSERT_EQ(f.outcome.found_count, 1);
    EXPECT_EQ(big_text(f.outcome.found[0]), p);
    EXPECT_FALSE(f.outcome.passed);

    parts_fixture w;
    EXPECT_TRUE(factor_into(w, n, 1, attempts_only(1, 0)));
    EXPECT_EQ(parts_text(w.parts), p + "^1 " + q + "^1 ");
}

} // namespace
