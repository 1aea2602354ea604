// SPDX-License-Identifier: BSD-2-Clause
#include "factor/steps/attempt_order.h"

#include "factor/methods/attempts.h"

// Decides which splitting attempt comes at each index, builds its method parameters and runs it.
// schedule_attempt replays the order from attempt 1 up to the index, counting the strong and
// matrix tests so far, so an attempt's number and base follow from those counters. attempt_params
// and run_attempt_on both dispatch on the method the schedule chose.
bool schedule_attempt(scheduled_attempt &a, const factor_budget &budget, int index)
{
    int strong = 0, matrix = 0;
    for (int k = 1; k <= index; ++k) {
        // With an ample budget, attempts 1 to 4 are strong tests to bases 2, random, 3 and random,
        // and attempt 5 is matrix test 1 without N + 1. Attempt 10 is matrix test 2, which takes N
        // + 1.
        bool matrix_turn = k % matrix_test_period == 0 || strong >= budget.strong_tests;
        if (matrix_turn && matrix < budget.matrix_tests) {
            ++matrix;
            a = {index, method_id::matrix_test, matrix, 0, matrix % 2 == 0};
        } else if (strong < budget.strong_tests) {
            ++strong;
            int fixed = (strong - 1) / 2; // odd-numbered tests take fixed_bases[fixed]
            bool fixed_turn = strong % 2 == 1 && fixed < fixed_base_count;
            a = {index, method_id::strong_test, strong, fixed_turn ? fixed_bases[fixed] : 0,
                 false};
        } else {
            return false;
        }
    }
    // An index of 0 or less skips the loop and returns false.
    return index >= 1;
}

method_params attempt_params(const scheduled_attempt &a, const attempt_exponent &e)
{
    return a.method == method_id::strong_test ? strong_test_params(a.base, a.index, e)
                                              : matrix_test_params(a.plus_one, a.index, e);
}

bool run_attempt_on(method_outcome &found, const mpz_t m, const scheduled_attempt &a,
                    const attempt_exponent &e, const method_call &call)
{
    method_params params = attempt_params(a, e);
    method_figures figures{};
    return a.method == method_id::strong_test
               ? strong_test_find_divisor(found, m, params, call, figures)
               : matrix_test_find_divisor(found, m, params, call, figures);
}
