// SPDX-License-Identifier: BSD-2-Clause
// The order of a composite part's splitting attempts (methods/attempts.h):
// strong tests, every matrix_test_period-th attempt a matrix test while
// the strong tests last, the first strong tests to fixed bases in turn
// with random ones, and every second matrix test to N + 1.
#pragma once

#include "factor/methods/method.h"
#include "factor/steps/budget.h"

// The bases of a part's odd-numbered first strong tests; the others
// draw random bases. A Fermat pseudoprime to base b that is no Carmichael
// number has b^(N-1) = 1 modulo each of its primes, where nearly every other
// base has not; so b itself, with its gcd at every step, splits it where
// random bases find nothing. 3 is the base of brovanten's screening, 2 that
// of most tables. Taking turns with random bases keeps a Carmichael number
// built to be a strong pseudoprime to the first primes from wasting four
// tests in a row on them.
inline constexpr unsigned long fixed_bases[] = {2, 3, 5, 7};
inline constexpr int fixed_base_count = 4;

// Every matrix_test_period-th attempt is a matrix test, while the strong
// tests last; so the first matrix test comes after bases 2 and 3, each
// followed by a random one.
inline constexpr int matrix_test_period = 5;
inline constexpr int strong_tests_first = matrix_test_period - 1;

// Attempt `index` (1, 2, ...) of a part: a strong or a matrix test, its
// number among the tests of that method, for the first strong tests their
// fixed base (else 0, a random base), and for every second matrix test the
// exponent N + 1. A part split off another starts past the first strong
// tests its parent had, up to strong_tests_first: the fixed bases among
// them could not tell its primes apart (see steps/context.cpp).
struct scheduled_attempt {
    int index;
    method_id method; // strong_test or matrix_test
    int number;
    unsigned long base;
    bool plus_one;
};

// False past the budget's attempts.
bool schedule_attempt(scheduled_attempt &a, const factor_budget &budget, int index);

// The attempt's parameters, with N's exponents.
method_params attempt_params(const scheduled_attempt &a, const attempt_exponent &e);

// Runs the attempt on m.
bool run_attempt_on(method_outcome &found, const mpz_t m, const scheduled_attempt &a,
                    const attempt_exponent &e, const method_call &call);
