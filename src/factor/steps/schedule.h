// SPDX-License-Identifier: BSD-2-Clause
// What the step order has done on each part of a number: the step at hand
// (an index into the table of steps/table.h) and a count, for the
// splitting attempts those the part has had (its parent's fixed bases
// among them), for the curves the levels. Keyed by the part's value: a
// part whose value changes is another part and starts afresh, unless the
// step that changed it says what carries over.
#pragma once

#include <gmp.h>

#include <vector>

struct part_schedule {
    mpz_t value;
    int stage;
    int count;
};

struct run_schedule {
    std::vector<part_schedule> parts;
    run_schedule() = default;
    ~run_schedule();
    run_schedule(const run_schedule &) = delete;
    run_schedule &operator=(const run_schedule &) = delete;
};

// The schedule of the part of this value, made (at the first step, count
// 0) if it has none.
part_schedule &schedule_of(run_schedule &s, const mpz_t value);
const part_schedule *schedule_find(const run_schedule &s, const mpz_t value);
// The part of this value starts at the first step with count done.
void schedule_restart(run_schedule &s, const mpz_t value, int count);
void schedule_forget(run_schedule &s, const mpz_t value);
