// SPDX-License-Identifier: BSD-2-Clause
#include "factor/methods/sieve.h"

#include "factor/methods/seeds.h"

method_params sieve_params()
{
    method_params p{};
    p.method = method_id::sieve;
    p.name = "sieve";
    p.title = "quadratic sieve";
    p.seed_index = sieve_seed_index;
    return p;
}

bool sieve_find_divisor(method_outcome &found, const mpz_t m, const method_params &params,
                        const method_call &call, method_figures &figures)
{
    found.found_count = 0;
    // Asks for max_threads - 1 extra cores but may get fewer, or none, and the sieve then runs on
    // 1 + borrowed threads; with no pool every request is granted.
    int borrowed = call.max_threads > 1
                       ? cores_borrow(call.cores, static_cast<int>(call.max_threads) - 1)
                       : 0;
    // Each report stores done and needed in figures and passes them on if a watch is set;
    // returning true lets the sieve go on, while stopping comes through call.stop.
    siqs_watch watch = [&call, &figures](unsigned long done, unsigned long needed) {
        figures.done = done;
        figures.needed = needed;
        if (call.watch)
            call.watch(figures);
        return true;
    };
    mpz_t divisor;
    mpz_init(divisor);
    // Clears the sieve's figures so nothing from an earlier part shows through.
    figures.sieve = {};
    siqs_verdict verdict =
        siqs_find_divisor(divisor, m, 1 + static_cast<unsigned>(borrowed),
                          part_seed(call.run_seed, m, params.seed_index), watch, &figures.sieve,
                          nullptr, call.stop, call.remote != nullptr ? call.remote->sieve : nullptr);
    // The borrowed cores go back whether the sieve found a divisor or not, and waiting workers are
    // woken.
    cores_release(call.cores, borrowed);
    bool split = verdict == siqs_verdict::found;
    if (split)
        method_outcome_keep(found, divisor, m);
    mpz_clear(divisor);
    return split;
}
