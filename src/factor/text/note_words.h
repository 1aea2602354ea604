// SPDX-License-Identifier: BSD-2-Clause
// The words of the steps' notes (steps/notes.h), as --verbose and the
// progress line say them: a method's title as it starts ("Pollard-Brent
// rho"), its short name where it found something or is under way
// ("strong base 2", "matrix N+1", "ECM"), how word_factor found its primes,
// and what the sieve did.
#pragma once

#include "factor/steps/notes.h"

#include <string>

// A method's title as it starts: "Pollard-Brent rho", "quadratic sieve";
// nullptr for a method that starts without a word.
const char *method_title(const factor_note &note);

// "strong", "strong base 2", "matrix", "matrix N+1", "word-size rho",
// "trial division", "ECM", or the method's own short name ("rho", "p-1").
std::string method_short_name(const factor_note &note);

// How word_factor found its primes (found_by, its flags), in words:
// "trial division", "rho and strong tests".
std::string word_method_words(unsigned found_by);

// "sieve: 1200 primes (multiplier 3), ..., matrix 1230 x 1200".
std::string sieve_summary(const siqs_figures &figures);
