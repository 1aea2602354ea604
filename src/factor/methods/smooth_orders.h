// SPDX-License-Identifier: BSD-2-Clause
// Pollard's p - 1 and Williams' p + 1, by GMP-ECM's library: stage 1 to
// B1, then GMP-ECM's own stage 2 to its default B2. p - 1 finds a prime p
// of m when p - 1 is B1-smooth but for one prime up to B2; p + 1 finds p
// when p + 1 is, for the starts x whose x^2 - 4 is a non-square modulo p,
// and works as p - 1 for the others. The start comes from the seed, so a
// run replays; a stop ends a stage within a fraction of a second. Cost:
// p + 1 about twice p - 1 to the same B1; at the default bounds the two
// take about a sixth of the first level of curves (the figures are in
// budget.h).
#pragma once

#include "factor/methods/method.h"

// The parameters of p - 1 and p + 1 to stage 1 bound b1.
method_params pm1_params(double b1);
method_params pp1_params(double b1);

// p - 1 or p + 1 (params.method) on the odd composite m.
bool smooth_order_find_divisor(method_outcome &found, const mpz_t m, const method_params &params,
                               const method_call &call, method_figures &figures);
