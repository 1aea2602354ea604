// SPDX-License-Identifier: BSD-2-Clause
#include "factor/methods/method.h"

// Every slot of found is initialised, not just the first found_count, so keep and copy can later
// write any slot up to max_found without further setup.
void method_outcome_init(method_outcome &o)
{
    for (auto &f : o.found)
        mpz_init(f);
    o.found_count = 0;
    o.passed = false;
}

void method_outcome_clear(method_outcome &o)
{
    for (auto &f : o.found)
        mpz_clear(f);
}

void method_outcome_copy(method_outcome &to, const method_outcome &from)
{
    // Only the first from.found_count values are copied; later slots of to keep old values, which
    // to.found_count then marks as unused.
    for (int k = 0; k < from.found_count; ++k)
        mpz_set(to.found[k], from.found[k]);
    to.found_count = from.found_count;
    to.passed = from.passed;
}

void method_outcome_keep(method_outcome &o, const mpz_t d, const mpz_t m)
{
    // Rejects 0, 1, m itself and anything above m, and silently drops d once max_found divisors
    // are kept; for m = 15, d = 3 is kept and d = 15 is not.
    if (mpz_cmp_ui(d, 1) > 0 && mpz_cmp(d, m) < 0 && o.found_count < max_found)
        mpz_set(o.found[o.found_count++], d);
}

void attempt_exponent_init(attempt_exponent &e)
{
    mpz_inits(e.n_minus_1, e.odd_part, e.n_plus_1, nullptr);
    e.s = 0;
}

void attempt_exponent_clear(attempt_exponent &e)
{
    mpz_clears(e.n_minus_1, e.odd_part, e.n_plus_1, nullptr);
}

void attempt_exponent_set(attempt_exponent &e, const mpz_t n)
{
    mpz_sub_ui(e.n_minus_1, n, 1);
    // The zero guard covers n = 1, where mpz_scan1 finds no set bit. For n = 13, n - 1 = 12 = 2^2
    // * 3, so s = 2 and odd_part = 3.
    e.s = mpz_sgn(e.n_minus_1) == 0 ? 0 : mpz_scan1(e.n_minus_1, 0);
    mpz_tdiv_q_2exp(e.odd_part, e.n_minus_1, e.s);
    mpz_add_ui(e.n_plus_1, n, 1);
}

bool method_stopped(const method_call &call)
{
    // A null stop means the call cannot be stopped.
    return call.stop != nullptr && call.stop->load(std::memory_order_relaxed);
}
