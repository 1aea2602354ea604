// SPDX-License-Identifier: BSD-2-Clause
// The quadratic sieve (siqs/quadratic_sieve.h) as a method of
// brovanten-factor: for composite parts small enough that it beats the
// elliptic curves (the budget's sieve_digits). It sieves on the calling
// thread and on the cores it may borrow for as long as it runs, reports
// the relations found of those needed, stops when the stop flag is set,
// and keeps everything in memory: no file is written.
#pragma once

#include "factor/methods/method.h"

method_params sieve_params();

// A proper divisor of m, an odd composite that is no perfect power; false
// if the sieve found none or was stopped. figures: the relations found of
// those needed as it goes, and figures.sieve what it did.
bool sieve_find_divisor(method_outcome &found, const mpz_t m, const method_params &params,
                        const method_call &call, method_figures &figures);
