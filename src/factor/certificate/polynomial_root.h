// SPDX-License-Identifier: BSD-2-Clause
// One root modulo a probable prime N of a polynomial that splits into
// distinct linear factors there, as class polynomials do modulo the primes
// their discriminant's principal form represents: Cantor-Zassenhaus
// splitting by gcd((x + delta)^((N-1)/2) - 1, f) until one factor is left.
#pragma once

#include <gmp.h>
#include <vector>

// root = a root of the polynomial with the coefficients (degree 0 up,
// the last one 1) modulo n; false when none turns up (f does not split
// into distinct roots, or n is composite). state draws the shifts.
bool polynomial_root(mpz_t root, const std::vector<__mpz_struct> &monic, const mpz_t n,
                     gmp_randstate_t state);
