// SPDX-License-Identifier: BSD-2-Clause
#include "factor/methods/curves.h"

#include "factor/methods/gmp_ecm.h"
#include "factor/methods/seeds.h"

method_params ecm_level_params(int level)
{
    method_params p{};
    p.method = method_id::ecm;
    p.name = "ECM";
    p.seed_index = curve_seed_index(level, 0);
    p.b1 = ecm_levels[level].b1;
    p.curves = ecm_levels[level].curves;
    p.digits = ecm_levels[level].digits;
    return p;
}

bool ecm_find_divisor(method_outcome &found, const mpz_t m, const method_params &params,
                      const method_call &call, method_figures &figures)
{
    found.found_count = 0;
    figures.needed = static_cast<unsigned long>(params.curves);
    mpz_t divisor;
    mpz_init(divisor);
    bool split = false;
    for (int curve = 1; curve <= params.curves && !split; ++curve) {
        figures.done = static_cast<unsigned long>(curve);
        if (call.watch)
            call.watch(figures);
        if (method_stopped(call))
            break;
        split = gmp_ecm_run(divisor, m, gmp_ecm_method::curve, params.b1,
                            part_seed(call.run_seed, m, params.seed_index + curve), call.stop);
    }
    if (split)
        method_outcome_keep(found, divisor, m);
    mpz_clear(divisor);
    return split;
}
