// SPDX-License-Identifier: BSD-2-Clause
// Running brovanten-factor as a function, and its expected output lines.
#pragma once

#include "factor/steps/factorize.h"
#include "factor/verdicts/prime_proof.h"

#include <atomic>
#include <string>
#include <vector>

// The parts of one test's factorisations and the settings of their runs,
// cleared however the test ends (a failed ASSERT included). The settings
// carry the fixture's stop flag and its report of the helpers' work.
struct parts_fixture {
    std::vector<factor_part> parts;
    std::atomic<bool> stop{false};
    pool_counts pool{};
    parts_checkpoint checkpoint;
    run_settings settings;
    parts_fixture()
    {
        settings.stop = &stop;
        settings.pool_report = &pool;
        settings.checkpoint = &checkpoint;
    }
    ~parts_fixture() { parts_clear(parts); }
    parts_fixture(const parts_fixture &) = delete;
    parts_fixture &operator=(const parts_fixture &) = delete;
};

// factorize() into the fixture's parts, with its settings.
bool factor_into(parts_fixture &f, const mpz_t n, unsigned long seed,
                 const factor_budget &budget = default_budget,
                 const factor_observer &observer = {});

// What a note names, in the words --verbose gives it: a step's name, a
// method's title as it starts ("Pollard-Brent rho"), the sieve's summary,
// how a word-size number was factored, else the method's short name
// ("strong base 2", "rho").
std::string note_words(const factor_note &note);

// A method run alone: divisor = the first divisor it found; false if it
// found none. Without a call, the run's seed 1, no stop, one thread.
bool method_divisor(mpz_t divisor, divisor_finder find, const mpz_t m,
                    const method_params &params, const method_call &call = {1, nullptr, 1, nullptr, {}});

// A budget with only the splitting attempts named, every other method off.
factor_budget attempts_only(int strong_tests, int matrix_tests);

// The parts of the last factorisation as "p^k " for primes and "m^k? " for
// the others, ascending.
std::string parts_text(const std::vector<factor_part> &parts);

struct cli_result {
    int status;
    std::string out, err;
};

struct factor_extension;

// factor_main with these arguments, standard input holding input, and the
// given seed unless the arguments set one. On a terminal the progress line
// shows after progress_after seconds of work on a number: at once unless
// told. extension, when given, stands for the other processes of a run.
cli_result run_factor(const std::vector<std::string> &args, const std::string &input = "",
                      bool err_is_terminal = false, unsigned long seed = 1,
                      double progress_after = 0,
                      const factor_extension *extension = nullptr);

// Another program, found on PATH, with these arguments (argv[0] first) and
// standard input holding input; status is its exit status, or -1 if it
// could not be started or did not exit.
cli_result run_program(const std::vector<std::string> &argv, const std::string &input);

// In a forked child: replaces it with program (a path, or a name looked up
// in PATH), argv[0] set to name, then the args; exits 127 if it cannot.
[[noreturn]] void exec_program(const std::string &program, const std::string &name,
                               const std::vector<std::string> &args);

bool starts_with(const std::string &text, const std::string &start);

// The first prime above 2^bits + offset, in decimal.
std::string prime_above(unsigned long bits, unsigned long offset = 0);

// A prime of exactly `bits` bits (at least 2) drawn from a stream seeded
// with `seed`: two of them, unlike primes just above powers of two, stand
// at no small ratio, so that Fermat's step cannot split their product.
std::string random_prime(unsigned long bits, unsigned long seed);

// The product of decimal factors, in decimal.
std::string product(const std::vector<std::string> &factors);

// "N: p1 p2 ...\n" with the primes sorted by value.
std::string factor_line(const std::string &n, std::vector<std::string> primes);

// A prover whose proofs fail above a word: a prime part that passed its
// tests is then left in brackets with a message.
prime_proof nothing_above_a_word(const mpz_t p);
