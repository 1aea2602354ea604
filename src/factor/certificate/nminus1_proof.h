// SPDX-License-Identifier: BSD-2-Clause
// Certificates from n - 1: trial division by the primes below 100000
// finds F; the rest R of n - 1 either is 1, or is a probable prime proven
// the same way in turn, or is left when F^3 > n (Brillhart, Lehmer and
// Selfridge). Cheap when it works, which is when n - 1 is smooth enough:
// many factors of Chernick-like numbers are.
#pragma once

#include "factor/certificate/certificate.h"

#include <gmp.h>

enum class nminus1_verdict { proven, composite, out_of_reach };

// A certificate for n > 2^64. composite when a witness search shows n
// is not prime; out_of_reach when n - 1 does not factor far enough.
nminus1_verdict nminus1_prove(nminus1_certificate &certificate, const mpz_t n);
