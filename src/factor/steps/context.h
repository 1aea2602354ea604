// SPDX-License-Identifier: BSD-2-Clause
// One number's run through the steps (table.h), and what every step
// shares: the notes it gives the observer, the sizes that decide whether a
// general method applies, and the folding of what a step found into the
// parts, with the schedule each new part starts from.
#pragma once

#include "factor/result/checkpoint.h"
#include "factor/steps/attempt_pool.h"
#include "factor/steps/budget.h"
#include "factor/steps/notes.h"
#include "factor/steps/schedule.h"

#include <atomic>
#include <cstddef>
#include <gmp.h>
#include <vector>

// What a run of one number takes besides the number, given once.
struct run_settings {
    // At most this many threads on the number (1: no helpers); helpers and
    // a method's own threads borrow their cores from cores, which other
    // workers share (nullptr: no limit).
    unsigned threads = 1;
    spare_cores *cores = nullptr;
    // Set (from any thread or a signal handler): the run returns before its
    // next step, and a method stops at its next chance.
    const std::atomic<bool> *stop = nullptr;
    // Kept up to date before every step (nullptr: not kept).
    parts_checkpoint *checkpoint = nullptr;
    // For tests: what the helpers did (nullptr: not told).
    pool_counts *pool_report = nullptr;
    // Other processes that take on curves and A values (nullptr: none).
    const remote_help *remote = nullptr;
};

// The context of the run: the result, its schedule, the settings and the
// steps' own scratch.
struct step_context {
    std::vector<factor_part> &parts; // the result
    run_schedule schedule;
    mpz_srcptr n;
    unsigned long run_seed;
    const factor_budget &budget;
    const factor_observer &observer;
    const run_settings &settings;
    attempt_exponent exponent; // of N, for the splitting attempts
    attempt_pool &pool;
    int attempts_stage; // the index of the splitting attempts among the steps
    method_outcome outcome; // what the step at hand found
    mpz_t g, scratch, rest;
    std::vector<std::size_t> offer_order;

    step_context(std::vector<factor_part> &parts, const mpz_t n, unsigned long run_seed,
                 const factor_budget &budget, const factor_observer &observer,
                 const run_settings &settings, attempt_pool &pool);
    ~step_context();
    step_context(const step_context &) = delete;
    step_context &operator=(const step_context &) = delete;
};

// Whether the run was asked to stop.
bool run_stopped(const step_context &c);

// What a method of the run may use: the run's seed, its stop flag, its
// threads and spare cores.
method_call method_call_of(const step_context &c);

// A note on part i (bits: of the part, unless given).
factor_note note_of(const step_context &c, factor_event event, std::size_t i,
                    method_id method = method_id::none, std::size_t bits = 0);
void say(const step_context &c, const factor_note &note);
// A note of the event on part i, with count, done and of.
void note(const step_context &c, factor_event event, std::size_t i,
          method_id method = method_id::none, unsigned long count = 0, double done = 0,
          unsigned long of = 0);

// Whether part i is N itself.
bool is_whole(const step_context &c, std::size_t i);

// Whether part i is large: its curves go to fewer digits.
bool large_part(const step_context &c, std::size_t i);
// Whether the sieve takes part i.
bool sieve_applies(const step_context &c, std::size_t i);
// The curve levels part i gets: up to the budget's digits (fewer on a
// large part), but while the sieve is to come only up to
// curve_percent_before_sieve of its own digits.
int curve_levels(const step_context &c, std::size_t i, bool sieve_ahead);

// Before the sieve, the curves go up to factors of this share of the
// part's digits: 15 digits for parts of 54 to 71 digits, 20 up to 89. The
// sieve takes 1 s at 60 digits, 10 s at 70 and 50 s at 76, where the
// curves of 20 digits take 2 s (siqs/params.cpp, docs/performance.md).
inline constexpr int curve_percent_before_sieve = 28;

// Splits part i by every divisor in c.outcome, which the method of `said`
// found (said: a note of the method and its round, for the split's note).
// The pieces, and what is left of part i, start past the fixed bases part
// i had.
void fold_in_found(step_context &c, std::size_t i, const factor_note &said);

// A part r^k with k as large as it goes becomes r with k times the power,
// to be checked afresh. Returns k, or 0 if the part is no perfect power.
unsigned long take_perfect_power(step_context &c, std::size_t i);
