// SPDX-License-Identifier: BSD-2-Clause
// Hilbert class polynomials: H_d(x) is the product of x - j(tau) over the
// reduced forms (a, b, c) of d, tau = (-b + sqrt(d)) / 2a. Its integer
// coefficients come from j evaluated in MPFR at a precision that the sizes
// of the j values bound, and are checked to lie near integers.
#pragma once

#include <gmp.h>
#include <vector>

// H_d's coefficients from degree 0 up, h + 1 of them, the last 1; they are
// mpz_init'ed here. False, with none, when MPFR cannot be opened or the
// rounding never settles.
bool hilbert_class_polynomial(std::vector<__mpz_struct> &coefficients, long d);

void class_polynomial_clear(std::vector<__mpz_struct> &coefficients);
