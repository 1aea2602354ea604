// SPDX-License-Identifier: BSD-2-Clause
// The splitting attempts on one composite part m of N: strong tests and
// matrix tests, each a pure function of m, the exponents N - 1 and N + 1
// and its own seed (seeds.h, from the run's seed, m and the attempt's
// index among m's attempts), so that the step order and the helper threads
// run an attempt by the same call and the factorisation does not depend
// on which thread ran it. Cost: one power of m's size each (a matrix test
// about three). Each thread keeps its own scratch for them.
#pragma once

#include "factor/methods/method.h"

// The parameters of a strong test to `base` (0: drawn from the seed) and
// of a matrix test to N - 1 or N + 1, with N's exponents, as the part's
// attempt `index` (from 1), which picks its seed.
method_params strong_test_params(unsigned long base, int index, const attempt_exponent &e);
method_params matrix_test_params(bool plus_one, int index, const attempt_exponent &e);

// A strong test with base a (fixed, or drawn from the seed):
// gcd(a^(t*2^j) - 1, m) for every j until the power reaches 1, where
// N - 1 = 2^s * t; found.passed says whether m passed it as a
// Miller-Rabin test.
bool strong_test_find_divisor(method_outcome &found, const mpz_t m, const method_params &params,
                              const method_call &call, method_figures &figures);

// A matrix drawn from the seed (its discriminant's Jacobi symbol -1 modulo
// m) raised to N - 1 or N + 1 modulo m, and the gcds of its entries with m.
// With N + 1, a prime p with p + 1 | N + 1 that sees a non-square
// discriminant gets a scalar matrix (M^(p+1) = det M), which the gcds tell
// from the others. The power's share done goes to call.watch; a stop ends
// it with nothing found.
bool matrix_test_find_divisor(method_outcome &found, const mpz_t m, const method_params &params,
                              const method_call &call, method_figures &figures);

// The primality check every new part gets: GMP's mpz_probab_prime_p with
// 25 rounds, that is Baillie-PSW and one Miller-Rabin test.
bool is_probable_prime(const mpz_t m);
