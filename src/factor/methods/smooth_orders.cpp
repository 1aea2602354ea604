// SPDX-License-Identifier: BSD-2-Clause
#include "factor/methods/smooth_orders.h"

#include "factor/methods/gmp_ecm.h"
#include "factor/methods/seeds.h"

// seed_index is fixed, so on a given part and run seed p - 1 always draws the same start x, and a
// rerun repeats it exactly.
method_params pm1_params(double b1)
{
    method_params p{};
    p.method = method_id::pm1;
    p.name = "p-1";
    p.title = "Pollard p-1";
    p.seed_index = pm1_seed_index;
    p.b1 = b1;
    return p;
}

method_params pp1_params(double b1)
{
    method_params p{};
    p.method = method_id::pp1;
    p.name = "p+1";
    p.title = "Williams p+1";
    p.seed_index = pp1_seed_index;
    p.b1 = b1;
    return p;
}

bool smooth_order_find_divisor(method_outcome &found, const mpz_t m, const method_params &params,
                               const method_call &call, method_figures &)
{
    found.found_count = 0;
    mpz_t divisor;
    mpz_init(divisor);
    // Any method other than pm1 runs as p + 1, so params should come from pm1_params or
    // pp1_params. The figures stay untouched and no watch is called.
    bool split = gmp_ecm_run(divisor, m,
                             params.method == method_id::pm1 ? gmp_ecm_method::pm1
                                                             : gmp_ecm_method::pp1,
                             params.b1, part_seed(call.run_seed, m, params.seed_index), call.stop);
    // gmp_ecm_run already checks that 1 < divisor < m, so keep only adds it to found.
    if (split)
        method_outcome_keep(found, divisor, m);
    mpz_clear(divisor);
    return split;
}
