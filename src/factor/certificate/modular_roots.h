// SPDX-License-Identifier: BSD-2-Clause
// Square roots and the representation 4N = t^2 + |d| v^2 modulo a
// probable prime N, for elliptic-curve proofs. On a composite N they may
// fail or give a wrong answer; the proofs check what they use.
#pragma once

#include <gmp.h>

// root = a square root of a modulo the odd probable prime n, when a is a
// square there (Tonelli-Shanks); false otherwise.
bool sqrt_mod(mpz_t root, const mpz_t a, const mpz_t n);

// t and v with 4n = t^2 + |d| v^2, from a square root of d modulo n
// (Cornacchia's algorithm); false when there are none. d < 0, |d| < 4n.
bool cornacchia_4n(mpz_t t, mpz_t v, const mpz_t n, long d, const mpz_t root_of_d);
