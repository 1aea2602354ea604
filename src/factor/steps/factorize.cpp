// SPDX-License-Identifier: BSD-2-Clause
#include "factor/steps/factorize.h"

#include "factor/steps/table.h"

#include <algorithm>
#include <cassert>

namespace {

// The first part that still needs work, or parts.size().
std::size_t next_part(const std::vector<factor_part> &parts)
{
    for (std::size_t i = 0; i < parts.size(); ++i)
        if (parts[i].state == part_state::unknown || parts[i].state == part_state::composite)
            return i;
    return parts.size();
}

// Helper threads for n: none below parallel_min_bits, else up to
// threads - 1, as many as there are spare cores now. Each borrows a core
// for every task it runs.
int helper_count(const run_settings &settings, const mpz_t n)
{
    if (settings.threads <= 1 || mpz_sizeinbase(n, 2) < parallel_min_bits)
        return 0;
    return cores_spare(settings.cores, static_cast<int>(settings.threads) - 1);
}

} // namespace

bool factorize(std::vector<factor_part> &parts, const mpz_t n, unsigned long seed,
               const factor_budget &budget, const factor_observer &observer,
               const run_settings &settings)
{
    assert(mpz_sgn(n) >= 0);
    parts_clear(parts);
    if (settings.checkpoint != nullptr)
        checkpoint_forget(*settings.checkpoint);
    if (settings.pool_report != nullptr)
        *settings.pool_report = {};
    if (mpz_cmp_ui(n, 1) <= 0)
        return true;
    attempt_pool pool;
    step_context c(parts, n, seed, budget, observer, settings, pool);
    parts_add(parts, n, 1, part_state::unknown, c.scratch);
    c.attempts_stage = attempts_stage();
    pool_start(pool, helper_count(settings, n), {&c.exponent, seed, &budget}, settings.cores);
    for (std::size_t i; !run_stopped(c) && (i = next_part(parts)) < parts.size();)
        run_next_step(c, i);
    pool_stop(pool);
    if (settings.pool_report != nullptr)
        *settings.pool_report = pool.counts;
    parts_sort(parts);
    return std::all_of(parts.begin(), parts.end(),
                       [](const factor_part &p) { return p.state == part_state::prime; });
}
