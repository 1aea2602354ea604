// SPDX-License-Identifier: BSD-2-Clause
// What the steps of brovanten-factor's method say while they work, for a
// caller that shows progress: one note per event, with the part it is about
// among the parts of the moment, the method by its id and the raw figures.
// The words are the text layer's (text/note_words.h).
#pragma once

#include "factor/methods/method.h"

#include <cstddef>
#include <functional>

enum class factor_event {
    small_primes,    // trial division is over; count = prime factors found
    test,            // a splitting attempt starts on a part
    power,           // share `done` of a matrix test's power is done
    split,           // a step split its part; count = divisors it found
    prime,           // a part is a probable prime
    perfect_power,   // a part was a perfect power; count = the exponent
    method,          // a method of one round starts on a part
    method_summary,  // what the method did: sieve = its figures
    ecm,             // a level of elliptic curves starts; round = its digits,
                     // count = its curves
    curve,           // curve `count` of that level starts
    method_progress, // a long method's own progress: count = what it has done,
                     // of = what it needs, done = the share
    unsplit,         // a part stays composite
    word_number,     // a number below 2^64 was factored at once: count = its
                     // prime factors, found_by = how they were found
    step,            // a step of the table starts on a part: step = its name
};

struct factor_note {
    factor_event event;
    int part;          // 1-based among the parts of the moment
    int parts;
    std::size_t bits;  // of the part (for perfect_power, before its root was taken)
    method_id method;  // none for a step's own events
    const char *name;  // a method's names (method_params)
    const char *title;
    // A splitting attempt: a strong test's fixed base (0: a random one),
    // whether a matrix test raises to N + 1.
    unsigned long base;
    bool plus_one;
    int round;         // an attempt: its number among its method's tests;
                       // curves: the level's digits
    unsigned long count;
    double done;
    unsigned long of;  // for test: the part's attempts in all (count: this
                       // one's place, from 1); for curve: the level's curves
    unsigned found_by;           // word_number: word_factor's flags
    const siqs_figures *sieve;   // method_summary of the sieve
    const char *step;            // step: the table's name for it
};

// Called from the thread that called factorize(), never from a helper.
using factor_observer = std::function<void(const factor_note &note)>;
