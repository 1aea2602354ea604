// SPDX-License-Identifier: BSD-2-Clause
#include "factor/steps/workspace.h"

#include <algorithm>

// Leaves the workspace with one thread, no shared core limit and stop cleared;
// factor_workspace_clear releases what this sets up.
void factor_workspace_init(factor_workspace &w)
{
    mpz_inits(w.g, w.scratch, w.rest, nullptr);
    attempt_exponent_init(w.exponent);
    attempt_lane_init(w.lane);
    attempt_outcome_init(w.outcome);
    rho_scratch_init(w.rho);
    w.threads = 1;
    w.cores = nullptr;
    w.stop = false;
    w.look_ahead = {};
}

void factor_workspace_clear(factor_workspace &w)
{
    parts_clear(w.parts);
    parts_clear(w.checkpoint);
    // Each progress entry owns an mpz copy of its part's value, so the entries are released here
    // before the GMP integers they sit beside.
    progress_forget_all(w);
    mpz_clears(w.g, w.scratch, w.rest, nullptr);
    attempt_exponent_clear(w.exponent);
    attempt_lane_clear(w.lane);
    attempt_outcome_clear(w.outcome);
    rho_scratch_clear(w.rho);
}

void checkpoint_keep(factor_workspace &w)
{
    // The lock is held because another thread may take the copy through checkpoint_take while the
    // worker keeps a new one.
    std::lock_guard<std::mutex> hold(w.checkpoint_lock);
    parts_copy(w.checkpoint, w.parts);
}

void checkpoint_forget(factor_workspace &w)
{
    std::lock_guard<std::mutex> hold(w.checkpoint_lock);
    parts_clear(w.checkpoint);
}

bool checkpoint_take(factor_workspace &w, std::vector<factor_part> &parts)
{
    std::lock_guard<std::mutex> hold(w.checkpoint_lock);
    if (w.checkpoint.empty())
        return false;
    parts_copy(parts, w.checkpoint);
    return true;
}

namespace {

// Linear search comparing values exactly; returns the first entry equal to value, or end.
std::vector<part_progress>::iterator find(factor_workspace &w, const mpz_t value)
{
    return std::find_if(w.progress.begin(), w.progress.end(),
                        [&](const part_progress &p) { return mpz_cmp(p.value, value) == 0; });
}

} // namespace

part_progress &progress_of(factor_workspace &w, const mpz_t value)
{
    auto at = find(w, value);
    if (at != w.progress.end())
        return *at;
    // The returned reference points into the vector, so it holds only until another entry is added
    // or one is forgotten.
    w.progress.push_back({});
    part_progress &p = w.progress.back();
    mpz_init_set(p.value, value);
    p.stage = 0;
    p.count = 0;
    return p;
}

const part_progress *progress_find(const factor_workspace &w, const mpz_t value)
{
    for (const auto &p : w.progress)
        if (mpz_cmp(p.value, value) == 0)
            return &p;
    return nullptr;
}

void progress_restart(factor_workspace &w, const mpz_t value, int count)
{
    // Makes the entry if it is missing, then sets it back to the first step whether or not it was
    // new.
    part_progress &p = progress_of(w, value);
    p.stage = 0;
    p.count = count;
}

void progress_forget(factor_workspace &w, const mpz_t value)
{
    auto at = find(w, value);
    if (at == w.progress.end())
        return;
    // The value is cleared first: erasing the entry does not free the GMP integer it owns.
    mpz_clear(at->value);
    w.progress.erase(at);
}

void progress_forget_all(factor_workspace &w)
{
    for (auto &p : w.progress)
        mpz_clear(p.value);
    w.progress.clear();
}
