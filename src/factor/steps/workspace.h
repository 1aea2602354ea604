// SPDX-License-Identifier: BSD-2-Clause
// Everything brovanten-factor's method uses on one number, created once per
// worker and reused: the result (the parts: value, power, state), the
// schedule kept beside it (what has been tried on each part), and the
// scratch of the steps. The schedule is keyed by the part's value: a part
// whose value changes is another part, and starts afresh, unless the step
// that changed it says what carries over.
#pragma once

#include "factor/steps/attempt_pool.h"
#include "factor/result/parts.h"
#include "factor/methods/rho.h"
#include "factor/methods/spare_cores.h"
#include "factor/methods/attempts.h"

#include <atomic>
#include <mutex>
#include <vector>

// What the step order has done on one part: the step at hand (an index
// into factor_steps) and a count, for the splitting attempts the slots the
// part has had (its parent's fixed bases among them), for the curves the
// levels.
struct part_progress {
    mpz_t value;
    int stage;
    int count;
};

struct factor_workspace {
    std::vector<factor_part> parts;      // the result
    std::vector<part_progress> progress; // the schedule
    mpz_t g, scratch, rest;
    attempt_exponent exponent;
    attempt_lane lane;
    attempt_outcome outcome;
    rho_scratch rho;
    std::vector<std::size_t> offer_order;
    // At most this many threads on one number (1: no helpers); helpers
    // borrow their cores from cores, which other workers share (nullptr: no
    // limit).
    unsigned threads;
    spare_cores *cores;
    // Set it, from any thread or a signal handler, and factorize() returns
    // before its next step with the parts found so far; it stays set until
    // the caller clears it.
    std::atomic<bool> stop;
    pool_counts look_ahead; // what the helpers did on the last number
    // The parts as they stood when the last step on a part of at least
    // checkpoint_bits began: such a step (one strong test of a number of
    // tens of thousands of digits) may not stop within the grace after a
    // signal, and then another thread prints this copy, under its lock.
    // Empty when none is kept: a number under way has a part at least.
    std::mutex checkpoint_lock;
    std::vector<factor_part> checkpoint;
};

// A part this large may hold a step for seconds (a strong test of 16384
// bits takes about half a second here, of 32768 bits over two).
inline constexpr std::size_t checkpoint_bits = 16384;

// Keeps a copy of the parts as they are now.
void checkpoint_keep(factor_workspace &w);
// Forgets the copy: a new number starts.
void checkpoint_forget(factor_workspace &w);
// Copies the kept parts into parts; false, and parts left alone, when no
// copy is kept.
bool checkpoint_take(factor_workspace &w, std::vector<factor_part> &parts);

void factor_workspace_init(factor_workspace &w);
void factor_workspace_clear(factor_workspace &w);

// The progress of the part of this value, made (at the first step, count
// 0) if it has none.
part_progress &progress_of(factor_workspace &w, const mpz_t value);
const part_progress *progress_find(const factor_workspace &w, const mpz_t value);
// The part of this value starts at the first step with count done.
void progress_restart(factor_workspace &w, const mpz_t value, int count);
void progress_forget(factor_workspace &w, const mpz_t value);
void progress_forget_all(factor_workspace &w);
