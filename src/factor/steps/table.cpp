// SPDX-License-Identifier: BSD-2-Clause
#include "factor/steps/table.h"

#include "engine/small_primes.h"
#include "factor/methods/attempts.h"
#include "factor/methods/curves.h"
#include "factor/methods/fermat.h"
#include "factor/methods/rho.h"
#include "factor/methods/sieve.h"
#include "factor/methods/smooth_orders.h"
#include "factor/steps/look_ahead.h"
#include "factor/word/factoring.h"

#include <algorithm>

namespace {

// The note of an attempt, with its place among the part's attempts.
factor_note attempt_note(const step_context &c, factor_event event, std::size_t i,
                         const scheduled_attempt &a)
{
    factor_note n = note_of(c, event, i, a.method);
    n.base = a.base;
    n.plus_one = a.method == method_id::matrix_test && a.plus_one;
    n.round = a.number;
    n.count = static_cast<unsigned long>(a.index);
    n.of = static_cast<unsigned long>(c.budget.strong_tests + c.budget.matrix_tests);
    return n;
}

// Attempt a on part i, into c.outcome: a helper's result if one has it.
// offer: what comes next may be offered to the helpers.
void attempt(step_context &c, std::size_t i, const scheduled_attempt &a, bool offer)
{
    const mpz_ptr m = c.parts[i].value;
    factor_note said = attempt_note(c, factor_event::test, i, a);
    say(c, said);
    if (offer)
        offer_ahead(c.pool, c.parts, i, a.index, true, c.budget,
                    [&c](std::size_t k) { return next_attempt(c, k); }, c.offer_order);
    if (pool_take_attempt(c.pool, m, a, c.outcome))
        return;
    // A matrix power stops with the run: it finds nothing then.
    method_call call = method_call_of(c);
    call.max_threads = 1;
    if (c.observer)
        call.watch = [&c, &said](const method_figures &f) {
            factor_note n = said;
            n.event = factor_event::power;
            n.done = f.share;
            c.observer(n);
        };
    run_attempt_on(c.outcome, m, a, c.exponent, call);
}

// --- The steps, in the order of the table at the end.

// A number below 2^64: every factor at once in machine words, each proven
// prime.
bool applies_word_number(const step_context &c, std::size_t i, const part_schedule &)
{
    return is_whole(c, i) && mpz_fits_ulong_p(c.n);
}

void run_word_number(step_context &c, std::size_t, int)
{
    word_factors f;
    word_factor(f, mpz_get_ui(c.n));
    parts_clear(c.parts);
    unsigned long count = 0;
    for (int k = 0; k < f.count; ++k) {
        mpz_set_ui(c.g, f.primes[k]);
        parts_add(c.parts, c.g, f.powers[k], part_state::prime, c.scratch);
        count += f.powers[k];
    }
    if (c.observer) {
        factor_note n{};
        n.event = factor_event::word_number;
        n.bits = mpz_sizeinbase(c.n, 2);
        n.method = method_id::word_factoring;
        n.count = count;
        n.found_by = f.found_by;
        c.observer(n);
    }
}

bool applies_whole_number(const step_context &c, std::size_t i, const part_schedule &)
{
    return is_whole(c, i);
}

// Trial division by the primes below 100000, each taken out with its power,
// until what is left has no prime factor below its square root. Returns
// whether that is so: then m is 1, or a prime that needs no test.
bool take_small_primes(step_context &c, mpz_t m)
{
    std::size_t from = 0;
    while (mpz_cmp_ui(m, 1) > 0) {
        unsigned long p = next_small_prime_divisor_below_root(m, from);
        if (p == 0)
            break;
        mpz_set_ui(c.g, p);
        unsigned long power = mpz_remove(m, m, c.g);
        parts_add(c.parts, c.g, power, part_state::prime, c.scratch);
    }
    return from < small_prime_count;
}

void run_trial_division(step_context &c, std::size_t, int)
{
    mpz_set(c.rest, c.n);
    parts_clear(c.parts);
    bool rest_is_prime = take_small_primes(c, c.rest);
    if (rest_is_prime && mpz_cmp_ui(c.rest, 1) > 0 && mpz_cmp_ui(c.rest, small_prime_bound) < 0) {
        // Counted among the prime factors below the bound.
        parts_add(c.parts, c.rest, 1, part_state::prime, c.scratch);
        mpz_set_ui(c.rest, 1);
    }
    unsigned long count = 0;
    for (const auto &p : c.parts)
        count += p.power;
    if (c.observer) {
        factor_note n{};
        n.event = factor_event::small_primes;
        n.bits = mpz_sizeinbase(c.n, 2);
        n.count = count;
        c.observer(n);
    }
    if (mpz_cmp_ui(c.rest, 1) > 0)
        parts_add(c.parts, c.rest, 1, rest_is_prime ? part_state::prime : part_state::unknown,
                  c.scratch);
}

// N itself, when trial division left it whole: its first strong tests are
// Miller-Rabin tests of N, so the primality check waits for N to pass them.
// On a pseudoprime that saves the check, a few powers of N's size; the
// second test serves the strong pseudoprimes to base 2, which pass the
// first, at the price of one power on a prime.
bool applies_whole_tests(const step_context &c, std::size_t i, const part_schedule &schedule)
{
    scheduled_attempt a{};
    return is_whole(c, i) && c.parts[i].state == part_state::unknown &&
           schedule.count < whole_tests_before_check &&
           schedule_attempt(a, c.budget, schedule.count + 1) &&
           a.method == method_id::strong_test;
}

// The first attempt offers nothing ahead: it splits nearly every number
// that gets helpers, and a matrix power of N's size started beside it would
// only compete with it.
void run_whole_test(step_context &c, std::size_t i, int round)
{
    scheduled_attempt a{};
    schedule_attempt(a, c.budget, round + 1);
    attempt(c, i, a, false);
    if (c.outcome.passed)
        return; // a strong liar finds nothing
    // Composite; a root still needs its primality check.
    if (!take_perfect_power(c, i))
        c.parts[i].state = part_state::composite;
    fold_in_found(c, i, attempt_note(c, factor_event::split, i, a));
}

bool applies_unchecked(const step_context &c, std::size_t i, const part_schedule &)
{
    return c.parts[i].state == part_state::unknown;
}

void run_primality(step_context &c, std::size_t i, int)
{
    offer_ahead(c.pool, c.parts, i, 0, false, c.budget,
                [&c](std::size_t k) { return next_attempt(c, k); }, c.offer_order);
    bool prime = false;
    if (!pool_take_primality(c.pool, c.parts[i].value, prime))
        prime = is_probable_prime(c.parts[i].value);
    if (prime) {
        c.parts[i].state = part_state::prime;
        note(c, factor_event::prime, i);
    } else {
        c.parts[i].state = part_state::composite;
    }
}

bool applies_always(const step_context &, std::size_t, const part_schedule &)
{
    return true;
}

void run_perfect_power(step_context &c, std::size_t i, int)
{
    if (take_perfect_power(c, i))
        parts_make_coprime(c.parts, c.scratch);
}

// A composite part that fits a word goes to word_factor; its primes split
// it.
bool applies_word_part(const step_context &c, std::size_t i, const part_schedule &)
{
    return mpz_fits_ulong_p(c.parts[i].value);
}

void run_word_part(step_context &c, std::size_t i, int)
{
    word_factors f;
    word_factor(f, mpz_get_ui(c.parts[i].value));
    c.outcome.found_count = 0;
    for (int k = 0; k < f.count && k < max_found; ++k)
        mpz_set_ui(c.outcome.found[c.outcome.found_count++], f.primes[k]);
    fold_in_found(c, i, note_of(c, factor_event::split, i, method_id::word_factoring));
}

bool applies_attempt(const step_context &c, std::size_t, const part_schedule &schedule)
{
    scheduled_attempt a{};
    return schedule_attempt(a, c.budget, schedule.count + 1);
}

void run_attempt(step_context &c, std::size_t i, int round)
{
    scheduled_attempt a{};
    schedule_attempt(a, c.budget, round + 1);
    attempt(c, i, a, true);
    fold_in_found(c, i, attempt_note(c, factor_event::split, i, a));
}

bool applies_fermat(const step_context &c, std::size_t, const part_schedule &)
{
    return c.budget.fermat_multipliers > 0;
}

method_params fermat_round(const step_context &c, std::size_t, int)
{
    return fermat_params(c.budget.fermat_multipliers);
}

bool applies_rho(const step_context &c, std::size_t, const part_schedule &)
{
    return c.budget.rho_steps > 0;
}

method_params rho_round(const step_context &c, std::size_t i, int)
{
    std::size_t bits = mpz_sizeinbase(c.parts[i].value, 2);
    unsigned long steps = bits <= rho_full_bits ? c.budget.rho_steps
                                                : c.budget.rho_steps / bits * rho_full_bits;
    // With the sieve ahead, rho only takes out small factors: the sieve
    // finds the others sooner than the rest of rho's steps would.
    if (sieve_applies(c, i))
        steps = std::min(steps, rho_steps_before_sieve);
    return rho_params(steps);
}

// p - 1 and p + 1 go where the curves go, ahead of them, each once.
bool smooth_order_applies(const step_context &c, std::size_t i, double b1)
{
    return b1 > 0 && curve_levels(c, i, sieve_applies(c, i)) > 0;
}

bool applies_pm1(const step_context &c, std::size_t i, const part_schedule &)
{
    return smooth_order_applies(c, i, c.budget.pm1_b1);
}

method_params pm1_round(const step_context &c, std::size_t, int)
{
    return pm1_params(c.budget.pm1_b1);
}

bool applies_pp1(const step_context &c, std::size_t i, const part_schedule &)
{
    return smooth_order_applies(c, i, c.budget.pp1_b1);
}

method_params pp1_round(const step_context &c, std::size_t, int)
{
    return pp1_params(c.budget.pp1_b1);
}

bool applies_curves(const step_context &c, std::size_t i, const part_schedule &schedule)
{
    return schedule.count < curve_levels(c, i, sieve_applies(c, i));
}

method_params curve_round(const step_context &, std::size_t, int round)
{
    return ecm_level_params(round);
}

bool applies_sieve(const step_context &c, std::size_t i, const part_schedule &)
{
    return sieve_applies(c, i);
}

method_params sieve_round(const step_context &, std::size_t, int)
{
    return sieve_params();
}

// When the sieve left the part whole, the curve levels past those it had
// before.
bool applies_more_curves(const step_context &c, std::size_t i, const part_schedule &schedule)
{
    return curve_levels(c, i, sieve_applies(c, i)) + schedule.count < curve_levels(c, i, false);
}

method_params more_curves_round(const step_context &c, std::size_t i, int round)
{
    return ecm_level_params(curve_levels(c, i, sieve_applies(c, i)) + round);
}

void run_give_up(step_context &c, std::size_t i, int)
{
    c.parts[i].state = part_state::unsplit;
    note(c, factor_event::unsplit, i);
}

// A method's row: its start, its progress and what it did in notes, the
// method's call, and what it found folded into the parts.
void run_method(step_context &c, std::size_t i, const factor_step &step, int round)
{
    const method_params params = step.params(c, i, round);
    const mpz_ptr m = c.parts[i].value;
    factor_note said = note_of(c, factor_event::method, i, params.method);
    said.name = params.name;
    said.title = params.title;
    if (params.method == method_id::ecm) {
        said.event = factor_event::ecm;
        said.round = params.digits;
        said.count = static_cast<unsigned long>(params.curves);
    }
    say(c, said);
    method_call call = method_call_of(c);
    if (c.observer)
        call.watch = [&c, &said](const method_figures &f) {
            factor_note n = said;
            n.event = said.event == factor_event::ecm ? factor_event::curve
                                                      : factor_event::method_progress;
            n.count = f.done;
            n.of = f.needed;
            n.done = f.needed > 0 ? static_cast<double>(f.done) / static_cast<double>(f.needed)
                                  : 0;
            c.observer(n);
        };
    method_figures figures{};
    step.find(c.outcome, m, params, call, figures);
    if (c.observer && params.method == method_id::sieve && figures.sieve.polynomials > 0) {
        // What the sieve did, the same for any number of threads.
        factor_note summary = note_of(c, factor_event::method_summary, i, params.method);
        summary.sieve = &figures.sieve;
        c.observer(summary);
    }
    fold_in_found(c, i, said);
}

void advance(part_schedule &p)
{
    ++p.stage; // past the last step only once the part is given up
    if (p.stage < factor_step_count && factor_steps[p.stage].rounds == step_rounds::counted_afresh)
        p.count = 0;
}

} // namespace

const factor_step factor_steps[] = {
    {"word-size number", step_rounds::once, applies_word_number, nullptr, nullptr, run_word_number},
    {"trial division", step_rounds::once, applies_whole_number, nullptr, nullptr, run_trial_division},
    {"strong tests of N", step_rounds::counted, applies_whole_tests, nullptr, nullptr, run_whole_test},
    {"primality", step_rounds::once, applies_unchecked, nullptr, nullptr, run_primality},
    {"perfect power", step_rounds::once, applies_always, nullptr, nullptr, run_perfect_power},
    {"word-size part", step_rounds::once, applies_word_part, nullptr, nullptr, run_word_part},
    {"splitting attempts", step_rounds::counted, applies_attempt, nullptr, nullptr, run_attempt},
    {"Fermat", step_rounds::once, applies_fermat, fermat_find_divisor, fermat_round, nullptr},
    {"rho", step_rounds::once, applies_rho, rho_find_divisor, rho_round, nullptr},
    {"p-1", step_rounds::once, applies_pm1, smooth_order_find_divisor, pm1_round, nullptr},
    {"p+1", step_rounds::once, applies_pp1, smooth_order_find_divisor, pp1_round, nullptr},
    {"ECM", step_rounds::counted_afresh, applies_curves, ecm_find_divisor, curve_round, nullptr},
    {"sieve", step_rounds::once, applies_sieve, sieve_find_divisor, sieve_round, nullptr},
    {"ECM past the sieve", step_rounds::counted_afresh, applies_more_curves, ecm_find_divisor,
     more_curves_round, nullptr},
    {"give up", step_rounds::once, applies_always, nullptr, nullptr, run_give_up},
};
const int factor_step_count = sizeof factor_steps / sizeof factor_steps[0];

void run_next_step(step_context &c, std::size_t i)
{
    part_schedule &p = schedule_of(c.schedule, c.parts[i].value);
    while (!factor_steps[p.stage].applies(c, i, p))
        advance(p); // the last step always applies
    const factor_step &step = factor_steps[p.stage];
    // Counted before the step runs: a step that changes the part ends its
    // schedule.
    int round = p.count;
    if (step.rounds == step_rounds::once)
        advance(p);
    else
        ++p.count;
    if (c.observer) {
        factor_note n = note_of(c, factor_event::step, i);
        n.step = step.name;
        c.observer(n);
    }
    if (c.settings.checkpoint != nullptr)
        checkpoint_keep(*c.settings.checkpoint, c.parts);
    if (step.find != nullptr)
        run_method(c, i, step, round);
    else
        step.run(c, i, round);
}

scheduled_attempt next_attempt(const step_context &c, std::size_t i)
{
    scheduled_attempt none{};
    const factor_part &part = c.parts[i];
    if (part.state == part_state::prime || part.state == part_state::unsplit ||
        mpz_fits_ulong_p(part.value))
        return none;
    const part_schedule *p = schedule_find(c.schedule, part.value);
    int stage = p == nullptr ? 0 : p->stage, count = p == nullptr ? 0 : p->count;
    scheduled_attempt a{};
    if (stage > c.attempts_stage || !schedule_attempt(a, c.budget, count + 1))
        return none;
    return a;
}

int attempts_stage()
{
    static const int stage = [] {
        int k = 0;
        while (factor_steps[k].run != run_attempt)
            ++k;
        return k;
    }();
    return stage;
}
