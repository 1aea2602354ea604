// SPDX-License-Identifier: BSD-2-Clause
// What the divisor finders of brovanten-factor have in common, as GMP-ECM
// has one ecm_factor for ECM, p - 1 and p + 1: a method takes a composite
// part m, its parameters (method_params: which method, its bounds) and what
// the caller lends it (method_call: a seed, a stop flag, threads, a route
// for its progress), puts the proper divisors of m it finds into a
// method_outcome and its raw figures into method_figures, and returns
// whether it found any. Each method keeps its own scratch.
#pragma once

#include "factor/methods/remote.h"
#include "factor/methods/spare_cores.h"
#include "factor/siqs/quadratic_sieve.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <gmp.h>

// The methods and steps whose notes need words of their own (an
// attempt's base, the curves' level, the sieve's relations); the others
// are known by the names in their parameters.
enum class method_id {
    none,           // a step's own event, or a method known by its names
    trial_division,
    word_factoring, // a number or part below 2^64, at once in machine words
    strong_test,    // a splitting attempt: a strong test
    matrix_test,    // a splitting attempt: the tool's matrix test
    rho,            // Pollard-Brent rho
    pm1,            // Pollard p - 1
    pp1,            // Williams p + 1
    ecm,            // one level of elliptic curves
    sieve,          // the quadratic sieve
};

// The proper divisors a method found (at most max_found), and for a strong
// test whether m passed it as a Miller-Rabin test.
inline constexpr int max_found = 64;
struct method_outcome {
    mpz_t found[max_found];
    int found_count;
    bool passed;
};

void method_outcome_init(method_outcome &o);
void method_outcome_clear(method_outcome &o);
void method_outcome_copy(method_outcome &to, const method_outcome &from);
// Keeps d if it is a proper divisor of m (and there is room).
void method_outcome_keep(method_outcome &o, const mpz_t d, const mpz_t m);

// N - 1 = 2^s * odd_part, and N + 1: the exponents of the splitting
// attempts on every part of N, shared read-only.
struct attempt_exponent {
    mpz_t n_minus_1, odd_part, n_plus_1;
    unsigned long s;
};

void attempt_exponent_init(attempt_exponent &e);
void attempt_exponent_clear(attempt_exponent &e);
void attempt_exponent_set(attempt_exponent &e, const mpz_t n);

struct method_params {
    method_id method;
    // The method's names for the notes: a short one ("rho", "p-1") where
    // it found something or is under way, and its title as it starts
    // ("Pollard-Brent rho"; nullptr: it starts without a word).
    const char *name;
    const char *title;
    // The index of the method's first random choice among those on its
    // part (seeds.h): a level of curves draws curve k's from seed_index + k.
    int seed_index;
    double b1;           // p - 1, p + 1 and a level of curves: stage 1's bound
    int curves;          // a level of curves: how many
    int digits;          // a level of curves: the size of factor it aims at
    unsigned long steps; // rho and the Fermat method: at most this many
    // The splitting attempts: a strong test's base (0: drawn from the seed),
    // whether a matrix test raises to N + 1, and N's exponents.
    unsigned long base;
    bool plus_one;
    const attempt_exponent *exponent;
};

// How far a method is, as it goes: `done` of `needed` (curves of the
// level, relations of those needed, primes tried up to a bound), the share
// of one long power done (a matrix test), and what the sieve did.
struct method_figures {
    unsigned long done, needed;
    double share;
    siqs_figures sieve;
};

struct method_call {
    unsigned long run_seed; // every choice's seed comes from it (seeds.h)
    // Set (from any thread): stop at the next chance and find nothing.
    const std::atomic<bool> *stop;
    // Threads a method may run at once, itself included; it borrows the
    // others from cores for as long as it runs them.
    unsigned max_threads;
    spare_cores *cores;
    // The figures as the method goes; empty to hear nothing.
    std::function<void(const method_figures &figures)> watch;
    // Other processes that take on curves and A values (nullptr: none).
    const remote_help *remote = nullptr;
};

bool method_stopped(const method_call &call);

// The one signature of a divisor finder.
using divisor_finder = bool (*)(method_outcome &found, const mpz_t m, const method_params &params,
                                const method_call &call, method_figures &figures);
