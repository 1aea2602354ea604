// SPDX-License-Identifier: BSD-2-Clause
// Pollard's rho with Brent's cycle finding, for the small composite parts
// that no pseudoprime test splits, with a bounded number of steps.
// It finds a prime factor p after about sqrt(p) steps, each a squaring mod m;
// the differences are multiplied together and a gcd taken every 128 steps.
// An odd m below 2^128 is walked in two machine words (double_word.h).
#pragma once

#include "factor/methods/method.h"

// The parameters of rho with at most `steps` squarings.
method_params rho_params(unsigned long steps);

// A proper divisor of the odd composite m, found within about params.steps
// squarings over a few polynomials x^2 + c; false if none was.
bool rho_find_divisor(method_outcome &found, const mpz_t m, const method_params &params,
                      const method_call &call, method_figures &figures);
