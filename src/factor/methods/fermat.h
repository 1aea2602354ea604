// SPDX-License-Identifier: BSD-2-Clause
// Fermat's method with small multipliers, in Hart's one-line form of
// Lehman's idea: a part m = p q whose two factors stand near a small
// rational ratio, q/p near a/b, has k m = x^2 - y^2 with k a small multiple
// of a b and y small, so x = ceil(sqrt(k m)) makes x^2 - k m a square y^2
// and gcd(x - y, m) a factor. Such parts are common among pseudoprimes:
// p (2p + 3) has 8m = (4p + 3)^2 - 9, p (3p - 2) has 12m = (6p - 2)^2 - 4,
// and the cofactors of Chernick-like forms, (12k + 1)(18k + 1) with
// 24m = (72k + 5)^2 - 1. Cost: one square root of k m and one test for a
// square per multiplier, some microseconds at a thousand bits; parts of
// other shapes lose only that.
#pragma once

#include "factor/methods/method.h"

// The parameters of the multipliers k = 1 .. multipliers.
method_params fermat_params(unsigned long multipliers);

// A proper divisor of the odd composite m that is no perfect square, found
// by one of the multipliers (params.steps of them); false if none found one.
bool fermat_find_divisor(method_outcome &found, const mpz_t m, const method_params &params,
                         const method_call &call, method_figures &figures);
