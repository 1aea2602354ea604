// SPDX-License-Identifier: BSD-2-Clause
// The negative fundamental discriminants an elliptic-curve proof draws its
// curves from, and their reduced forms, whose count is the class number:
// the degree of the class polynomial the curve's j-invariant is a root of.
#pragma once

#include <vector>

struct cm_discriminant {
    long d;     // negative and fundamental
    unsigned h; // its class number
    // d as a product of prime discriminants (-4, 8, -8, and p or -p,
    // whichever is 1 modulo 4): N = (t^2 + |d| v^2) / 4 for a prime N only
    // when every one of them is a square modulo N.
    std::vector<long> prime_factors;
};

// The fundamental discriminants d with -bound < d < 0 and class number
// at most max_h, by class number and then by |d|.
std::vector<cm_discriminant> cm_discriminants(long bound, unsigned max_h);

struct binary_form {
    long a, b, c; // a x^2 + b x y + c y^2
};

// The reduced primitive forms of discriminant d < 0: |b| <= a <= c, and
// b >= 0 when |b| = a or a = c.
std::vector<binary_form> reduced_forms(long d);
