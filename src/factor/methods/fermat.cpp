// SPDX-License-Identifier: BSD-2-Clause
#include "factor/methods/fermat.h"

namespace {

// Multipliers between two looks at the stop flag.
constexpr unsigned long multipliers_between_looks = 256;

} // namespace

method_params fermat_params(unsigned long multipliers)
{
    method_params p{};
    p.method = method_id::none;
    p.name = "Fermat";
    p.title = nullptr; // microseconds: it starts without a word
    p.steps = multipliers;
    return p;
}

bool fermat_find_divisor(method_outcome &found, const mpz_t m, const method_params &params,
                         const method_call &call, method_figures &)
{
    found.found_count = 0;
    mpz_t km, x, rest, y;
    mpz_inits(km, x, rest, y, nullptr);
    bool split = false;
    for (unsigned long k = 1; k <= params.steps && !split; ++k) {
        if (k % multipliers_between_looks == 0 && method_stopped(call))
            break;
        // x = ceil(sqrt(k m)), and x^2 - k m from the remainder of the
        // floor: (s + 1)^2 - (s^2 + r) = 2s + 1 - r. When k m is a square
        // x^2 itself (y = 0): m then has a square factor that gcd(x, m)
        // may show.
        mpz_mul_ui(km, m, k);
        mpz_sqrtrem(x, rest, km);
        if (mpz_sgn(rest) == 0) {
            mpz_set_ui(y, 0);
        } else {
            mpz_mul_2exp(y, x, 1);
            mpz_add_ui(y, y, 1);
            mpz_sub(y, y, rest);
            mpz_add_ui(x, x, 1);
            if (!mpz_perfect_square_p(y))
                continue;
            mpz_sqrt(y, y);
        }
        mpz_sub(x, x, y);
        mpz_gcd(x, x, m);
        method_outcome_keep(found, x, m);
        split = found.found_count > 0;
    }
    mpz_clears(km, x, rest, y, nullptr);
    return split;
}
