// SPDX-License-Identifier: BSD-2-Clause
// The order of a part's splitting attempts under a budget.
#include "support/factor_harness.h"

#include "factor/steps/attempt_order.h"

#include <gtest/gtest.h>

namespace {

TEST(attempt_order, the_attempts_of_a_budget)
{
    struct row {
        factor_budget budget;
        std::string expected;
    };
    const row rows[] = {
        // s = strong, with its fixed base after a colon; m = matrix, + for N + 1.
        {default_budget, "s1:2 s2 s3:3 s4 m1 s5:5 s6 s7:7 s8 m2+ s9 s10 s11 s12 m3 s13 s14 s15 "
                         "s16 m4+ m5 m6+"},
        {attempts_only(2, 3), "s1:2 s2 m1 m2+ m3"},
        {attempts_only(6, 0), "s1:2 s2 s3:3 s4 s5:5 s6"},
        {attempts_only(0, 2), "m1 m2+"},
        {attempts_only(0, 0), ""},
    };
    for (const auto &r : rows) {
        std::string got;
        scheduled_attempt a{};
        for (int index = 1; schedule_attempt(a, r.budget, index); ++index)
            got += (got.empty() ? "" : " ") +
                   std::string(a.method == method_id::strong_test ? "s" : "m") +
                   std::to_string(a.number) + (a.base != 0 ? ":" + std::to_string(a.base) : "") +
                   (a.plus_one ? "+" : "");
        EXPECT_EQ(got, r.expected) << r.budget.strong_tests << " strong, " << r.budget.matrix_tests
                                   << " matrix";
        EXPECT_FALSE(schedule_attempt(a, r.budget, 0));
    }
}

} // namespace
