// SPDX-License-Identifier: BSD-2-Clause
// Certificates as files other programs read:
//  - PARI/GP's: a gp vector that primecertisvalid() accepts. An
//    elliptic-curve chain is [[N, t, s, a, [x, y]], ...]; an N - 1
//    certificate is [N, [p, ..., [P, a, [P, [...]]]]], primes below 2^64
//    bare, larger ones with a base and their own certificate.
//  - Primo's format 4 (elliptic-curve chains only): a header, the
//    candidate, then one section a link with S = s, W = t, A, B and T,
//    the x of the point, in hexadecimal.
#pragma once

#include "factor/certificate/certificate.h"

#include <string>

std::string pari_certificate_text(const prime_certificate &certificate);

// version names the program in the comments.
std::string primo_certificate_text(const std::vector<ecpp_step> &chain, const char *version);
