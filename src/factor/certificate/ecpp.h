// SPDX-License-Identifier: BSD-2-Clause
// Elliptic-curve primality proofs (Atkin and Morain): for each link n of
// the chain, a discriminant d with 4n = t^2 + |d| v^2, an order
// m = n + 1 -+ t (more for d = -3 and -4) that is s q with s made of
// primes below 100000 and q a probable prime above (n^(1/4) + 1)^2, a
// curve of that order from a root of d's class polynomial modulo n, and a
// point that shows it; then on with q until it is below 2^64.
#pragma once

#include "factor/certificate/certificate.h"

#include <atomic>
#include <functional>
#include <gmp.h>
#include <string>

enum class ecpp_verdict { proven, composite, out_of_reach, stopped };

// What a chain prints as it grows, for -v: one line a link.
using ecpp_note = std::function<void(const std::string &)>;

// bound = a number at least (n^(1/4) + 1)^2, and close to it: a q above it
// may be the next link of n's chain.
void ecpp_q_bound(mpz_t bound, const mpz_t n);

// The chain for n > 2^64, a probable prime. composite when a link shows n
// (or a q taken for prime) is not; out_of_reach when no discriminant of
// the table serves a link; stopped when *stop was set (checked between
// discriminants). seed draws the shifts and points.
ecpp_verdict ecpp_prove(std::vector<ecpp_step> &chain, const mpz_t n, unsigned long seed,
                        const std::atomic<bool> *stop, const ecpp_note &note);
