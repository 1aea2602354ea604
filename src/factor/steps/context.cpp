// SPDX-License-Identifier: BSD-2-Clause
#include "factor/steps/context.h"

#include "factor/methods/curves.h"

#include <algorithm>

step_context::step_context(std::vector<factor_part> &parts_, const mpz_t n_,
                           unsigned long run_seed_, const factor_budget &budget_,
                           const factor_observer &observer_, const run_settings &settings_,
                           attempt_pool &pool_)
    : parts(parts_), n(n_), run_seed(run_seed_), budget(budget_), observer(observer_),
      settings(settings_), pool(pool_), attempts_stage(0)
{
    attempt_exponent_init(exponent);
    attempt_exponent_set(exponent, n);
    method_outcome_init(outcome);
    mpz_inits(g, scratch, rest, nullptr);
}

step_context::~step_context()
{
    mpz_clears(g, scratch, rest, nullptr);
    method_outcome_clear(outcome);
    attempt_exponent_clear(exponent);
}

bool run_stopped(const step_context &c)
{
    return c.settings.stop != nullptr && c.settings.stop->load(std::memory_order_relaxed);
}

method_call method_call_of(const step_context &c)
{
    return {c.run_seed, c.settings.stop, c.settings.threads, c.settings.cores, {},
            c.settings.remote};
}

factor_note note_of(const step_context &c, factor_event event, std::size_t i, method_id method,
                    std::size_t bits)
{
    factor_note note{};
    note.event = event;
    note.part = static_cast<int>(i) + 1;
    note.parts = static_cast<int>(c.parts.size());
    note.bits = bits != 0 ? bits : mpz_sizeinbase(c.parts[i].value, 2);
    note.method = method;
    return note;
}

void say(const step_context &c, const factor_note &note)
{
    if (c.observer)
        c.observer(note);
}

void note(const step_context &c, factor_event event, std::size_t i, method_id method,
          unsigned long count, double done, unsigned long of)
{
    if (!c.observer)
        return;
    factor_note n = note_of(c, event, i, method);
    n.count = count;
    n.done = done;
    n.of = of;
    c.observer(n);
}

bool is_whole(const step_context &c, std::size_t i)
{
    return mpz_cmp(c.parts[i].value, c.n) == 0;
}

bool large_part(const step_context &c, std::size_t i)
{
    return c.budget.large_part_bits != 0 &&
           mpz_sizeinbase(c.parts[i].value, 2) > c.budget.large_part_bits;
}

bool sieve_applies(const step_context &c, std::size_t i)
{
    return static_cast<int>(mpz_sizeinbase(c.parts[i].value, 10)) <= c.budget.sieve_digits;
}

int curve_levels(const step_context &c, std::size_t i, bool sieve_ahead)
{
    int top = c.budget.ecm_digits;
    if (large_part(c, i))
        top -= c.budget.large_part_fewer_digits;
    if (sieve_ahead)
        top = std::min(top, static_cast<int>(mpz_sizeinbase(c.parts[i].value, 10)) *
                                curve_percent_before_sieve / 100);
    int levels = 0;
    while (levels < ecm_level_count && ecm_levels[levels].digits <= top)
        ++levels;
    return levels;
}

// Splits part i by every divisor found on it. The fixed bases that part i
// has had cannot split its pieces either: each piece lies in one class of
// primes that those bases told apart, or failed to. So the pieces, and
// what is left of part i, start past its first strong tests, bases 2 and 3
// and the random ones between them.
void fold_in_found(step_context &c, std::size_t i, const factor_note &said)
{
    if (c.outcome.found_count == 0)
        return;
    if (c.observer) {
        factor_note split = said;
        split.event = factor_event::split;
        split.part = static_cast<int>(i) + 1;
        split.parts = static_cast<int>(c.parts.size());
        split.bits = mpz_sizeinbase(c.parts[i].value, 2);
        split.count = static_cast<unsigned long>(c.outcome.found_count);
        c.observer(split);
    }
    pool_drop(c.pool, c.parts[i].value);
    const part_schedule *had = schedule_find(c.schedule, c.parts[i].value);
    int strong_had = had == nullptr                 ? 0
                     : had->stage > c.attempts_stage ? c.budget.strong_tests
                                                     : had->count;
    int fixed_done = std::min({strong_had, strong_tests_first, c.budget.strong_tests});
    mpz_set(c.rest, c.parts[i].value);
    std::size_t old_size = c.parts.size();
    if (!parts_split_one(c.parts, i, c.outcome.found, c.outcome.found_count, c.scratch))
        return;
    schedule_forget(c.schedule, c.rest);
    schedule_restart(c.schedule, c.parts[i].value, fixed_done);
    for (std::size_t k = old_size; k < c.parts.size(); ++k)
        schedule_restart(c.schedule, c.parts[k].value, fixed_done);
}

// A part r^k with k as large as it goes becomes r with k times the power,
// to be checked afresh; the root keeps the attempts the power had, since
// its primes are the same. Returns k, or 0 if the part is no perfect power.
unsigned long take_perfect_power(step_context &c, std::size_t i)
{
    factor_part &p = c.parts[i];
    if (!mpz_perfect_power_p(p.value))
        return 0;
    std::size_t bits = mpz_sizeinbase(p.value, 2);
    // Every prime factor is above 2^16, so k is at most bits / 16.
    for (unsigned long k = bits / 16 + 1; k >= 2; --k) {
        if (!mpz_root(c.g, p.value, k))
            continue;
        pool_drop(c.pool, p.value);
        const part_schedule *had = schedule_find(c.schedule, p.value);
        int count = had == nullptr ? 0 : had->count;
        schedule_forget(c.schedule, p.value);
        mpz_set(p.value, c.g);
        p.power *= k;
        p.state = part_state::unknown;
        schedule_restart(c.schedule, p.value, count);
        if (c.observer) {
            factor_note n = note_of(c, factor_event::perfect_power, i, method_id::none, bits);
            n.count = k;
            c.observer(n);
        }
        return k;
    }
    return 0;
}
