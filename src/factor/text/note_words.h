// SPDX-License-Identifier: BSD-2-Clause
// The words of the steps' notes (steps/notes.h), as --verbose and the
// progress line say them: a method's title as it starts ("Pollard-Brent
// rho"), its short name where it found something or is under way
// ("strong base 2", "matrix N+1", "ECM"), how word_factor found its primes,
// and what the sieve did.
#pragma once

#include "factor/steps/notes.h"

#include <string>

// "Pollard-Brent rho", "Pollard p-1", "Williams p+1", "quadratic sieve",
// "Lehman's Fermat method"; "" for a method without one.
const char *method_title(method_id method);

// "strong", "strong base 2", "matrix", "matrix N+1", "rho", "p-1", "p+1",
// "ECM", "sieve", "word-size rho", "trial division", "Fermat".
std::string method_short_name(const factor_note &note);

// How word_factor found its primes (found_by, its flags), in words:
// "trial division", "rho and strong tests".
std::string word_method_words(unsigned found_by);

// "sieve: 1200 primes (multiplier 3), ..., matrix 1230 x 1200".
std::string sieve_summary(const siqs_figures &figures);
