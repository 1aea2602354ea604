// SPDX-License-Identifier: BSD-2-Clause
#include "factor/steps/schedule.h"

#include <algorithm>

// Keeps one schedule per distinct part value in a vector searched linearly with mpz_cmp.
// schedule_of adds a missing entry, schedule_restart resets one, schedule_forget removes one, and
// the destructor clears every stored value.
run_schedule::~run_schedule()
{
    for (auto &p : parts)
        mpz_clear(p.value);
}

namespace {

std::vector<part_schedule>::iterator entry_of(run_schedule &s, const mpz_t value)
{
    return std::find_if(s.parts.begin(), s.parts.end(),
                        [&](const part_schedule &p) { return mpz_cmp(p.value, value) == 0; });
}

} // namespace

part_schedule &schedule_of(run_schedule &s, const mpz_t value)
{
    auto at = entry_of(s, value);
    if (at != s.parts.end())
        return *at;
    // Adding an entry can move the vector, so references from earlier calls may no longer be
    // valid.
    s.parts.push_back({});
    part_schedule &p = s.parts.back();
    mpz_init_set(p.value, value);
    p.stage = 0;
    p.count = 0;
    return p;
}

const part_schedule *schedule_find(const run_schedule &s, const mpz_t value)
{
    for (const auto &p : s.parts)
        if (mpz_cmp(p.value, value) == 0)
            return &p;
    return nullptr;
}

void schedule_restart(run_schedule &s, const mpz_t value, int count)
{
    part_schedule &p = schedule_of(s, value);
    p.stage = 0;
    p.count = count;
}

void schedule_forget(run_schedule &s, const mpz_t value)
{
    auto at = entry_of(s, value);
    if (at == s.parts.end())
        return;
    // part_schedule does not free its own mpz_t, so the value is cleared by hand before the entry
    // is erased.
    mpz_clear(at->value);
    s.parts.erase(at);
}
