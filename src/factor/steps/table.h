// SPDX-License-Identifier: BSD-2-Clause
// The steps of brovanten-factor's method as one table, in the order they
// are tried on every part that needs work (table.cpp reads top to bottom).
// Each row names its step, says whether it applies to a part under the
// budget, and either names a method (methods/method.h) with the parameters
// of its round, which the table runs the one way every method runs, or
// runs a step of its own. A part's schedule (schedule.h) says which row it
// is at and how many rounds it has had; a step that splits the part ends
// its schedule, and its pieces start at the top. Adding a method is one
// row here, one named field of factor_budget (budget.h) and the method in
// a file of its own under methods/.
#pragma once

#include "factor/steps/attempt_order.h"
#include "factor/steps/context.h"

#include <cstddef>
#include <gmp.h>

// Parts up to this size get the budget's rho steps in full; larger parts
// get fewer in proportion, so that rho costs about the same at every size.
inline constexpr std::size_t rho_full_bits = 128;
// With the sieve ahead, rho takes at most this many steps: enough for the
// factors of up to about 28 bits, in 0.3 ms on two machine words and 2 ms
// on GMP's numbers, against 0.5 ms for the sieve at 80 bits and 10 ms at
// 40 digits, which finds the larger factors sooner.
inline constexpr unsigned long rho_steps_before_sieve = 1ul << 14;
// Strong tests on N itself before its primality check.
inline constexpr int whole_tests_before_check = 2;

// How a row counts its rounds in the part's schedule: it runs once; it
// runs while it applies, its rounds added to the count the part brings
// (the splitting attempts of a piece start past its parent's fixed bases);
// or it counts its own rounds from zero (the curves' levels).
enum class step_rounds { once, counted, counted_afresh };

struct factor_step {
    const char *name;
    step_rounds rounds;
    bool (*applies)(const step_context &c, std::size_t part, const part_schedule &schedule);
    // A method's row: the method and the parameters of round `round` (from
    // 0) on the part.
    divisor_finder find;
    method_params (*params)(const step_context &c, std::size_t part, int round);
    // A row with a step of its own: round `round` of it on the part.
    void (*run)(step_context &c, std::size_t part, int round);
};

extern const factor_step factor_steps[];
extern const int factor_step_count;

// Runs the next step that applies to part i (one that needs work).
void run_next_step(step_context &c, std::size_t i);

// The splitting attempt the step order takes next on part i, if it goes on
// to its attempts without splitting first (a part not yet checked: if it
// turns out composite and no perfect power); of index 0 when that is no
// attempt.
scheduled_attempt next_attempt(const step_context &c, std::size_t i);

// The index of the splitting attempts among the steps.
int attempts_stage();
