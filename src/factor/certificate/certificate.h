// SPDX-License-Identifier: BSD-2-Clause
// Primality certificates: what a reader needs to check that a number is
// prime without trusting the program that found it. Numbers are kept as
// decimal text, the way the certificate files carry them.
#pragma once

#include <string>
#include <vector>

// One link of an elliptic-curve chain (Goldwasser-Kilian, Atkin-Morain):
// on E: y^2 = x^3 + a x + b modulo n, the point P = (x, y) has s P != O
// and m P = O for m = n + 1 - t = s q, with q > (n^(1/4) + 1)^2. Then n
// is prime when q is, and q is the next link's n.
struct ecpp_step {
    std::string n, t, s, a, b, x, y;
};

struct nminus1_certificate;

// A prime of the factored part F of n - 1, with a base a such that
// a^(n-1) = 1 and gcd(a^((n-1)/p) - 1, n) = 1 modulo n, and, above 2^64,
// a certificate of its own.
struct nminus1_factor {
    std::string p, witness;
    std::vector<nminus1_certificate> proof; // none below 2^64, else one
};

// n prime by Pocklington's theorem (F^2 > n) or Brillhart, Lehmer and
// Selfridge's (F^3 > n, and with n = c2 F^2 + c1 F + 1, c1^2 - 4 c2 no
// square), F the part of n - 1 that the factors and their powers make up.
struct nminus1_certificate {
    std::string n;
    std::vector<nminus1_factor> factors;
};

enum class certificate_kind { nminus1, ecpp };

struct prime_certificate {
    certificate_kind kind;
    nminus1_certificate nminus1;  // when kind is nminus1
    std::vector<ecpp_step> chain; // when kind is ecpp; it ends below 2^64
};
