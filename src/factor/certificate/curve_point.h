// SPDX-License-Identifier: BSD-2-Clause
// Points of y^2 = x^3 + a x + b modulo n, for the scalar multiples an
// elliptic-curve proof checks: affine at both ends, Jacobian in between,
// so that a multiple costs one inverse. n is a probable prime: a final Z
// with no inverse says it is not, and the multiplication gives false.
#pragma once

#include <gmp.h>

struct curve_point {
    mpz_t x, y;
    bool infinite; // the point at infinity, O
};

void curve_point_init(curve_point &p);
void curve_point_clear(curve_point &p);

// r = k p on the curve with coefficient a modulo n; false when the last
// inverse is missing (n composite). r may be p.
bool curve_multiply(curve_point &r, const curve_point &p, const mpz_t k, const mpz_t a,
                    const mpz_t n);
