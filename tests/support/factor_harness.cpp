// SPDX-License-Identifier: BSD-2-Clause
#include "support/factor_harness.h"

#include "factor/text/note_words.h"

#include "factor/command/cli.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gmp.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string memstream_text(char *buffer, std::size_t size)
{
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

} // namespace

cli_result run_factor(const std::vector<std::string> &args, const std::string &input,
                      bool err_is_terminal, unsigned long seed, double progress_after,
                      const factor_extension *extension)
{
    // argv[0] comes first and the caller's arguments follow it; the char pointers in argv point
    // into owned, so owned must outlive the factor_main call.
    std::vector<std::string> owned = {"brovanten-factor"};
    owned.insert(owned.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (auto &a : owned)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    // The input goes into a real temporary file and is rewound, so factor_main reads it from the
    // start as its standard input.
    std::FILE *in = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    std::rewind(in);
    char *out_buffer = nullptr, *err_buffer = nullptr;
    std::size_t out_size = 0, err_size = 0;
    // The memstream buffers and sizes are only up to date after fclose, so the output is read only
    // after all three streams are closed.
    std::FILE *out = open_memstream(&out_buffer, &out_size);
    std::FILE *err = open_memstream(&err_buffer, &err_size);
    int status = factor_main(static_cast<int>(owned.size()), argv.data(),
                             {in, out, err, err_is_terminal, progress_after}, seed,
                             extension);
    std::fclose(in);
    std::fclose(out);
    std::fclose(err);
    // memstream_text copies each buffer and frees it, because open_memstream leaves the buffer to
    // the caller.
    return {status, memstream_text(out_buffer, out_size), memstream_text(err_buffer, err_size)};
}

void exec_program(const std::string &program, const std::string &name,
                  const std::vector<std::string> &args)
{
    // execvp takes char pointers but does not change the strings, so the const_cast does not write
    // through them.
    std::vector<char *> argv = {const_cast<char *>(name.c_str())};
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    execvp(program.c_str(), argv.data());
    // _exit is reached only when execvp fails, and 127 is the shell's status for a command that
    // cannot be run; unlike exit, it does not flush stdio buffers copied from the parent.
    _exit(127);
}

cli_result run_program(const std::vector<std::string> &argv, const std::string &input)
{
    std::FILE *in = std::tmpfile();
    std::FILE *out = std::tmpfile();
    std::FILE *err = std::tmpfile();
    std::fwrite(input.data(), 1, input.size(), in);
    // The child reads the file descriptor, not this stdio buffer, so the input must reach the file
    // before the fork.
    std::fflush(in);
    std::rewind(in);
    pid_t child = fork();
    if (child == 0) {
        dup2(fileno(in), 0);
        dup2(fileno(out), 1);
        dup2(fileno(err), 2);
        exec_program(argv[0], argv[0], {argv.begin() + 1, argv.end()});
    }
    int status = -1;
    // When fork fails, child is negative, nothing is waited for, and the status becomes -1.
    if (child > 0)
        waitpid(child, &status, 0);
    auto text_of = [](std::FILE *f) {
        std::string text;
        // The child wrote through shared descriptors, so each file is rewound before it is read
        // whole.
        std::rewind(f);
        for (int c; (c = std::getc(f)) != EOF;)
            text += static_cast<char>(c);
        std::fclose(f);
        return text;
    };
    std::fclose(in);
    std::string out_text = text_of(out), err_text = text_of(err);
    // A child that is killed by a signal does not satisfy WIFEXITED and also reports -1.
    return {child > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1, out_text, err_text};
}

std::string factor_line(const std::string &n, std::vector<std::string> primes)
{
    // Sorting by length and then by text gives numeric order for decimals without leading zeros:
    // "101", "13", "7" become 7 13 101, where text order alone gives 101 13 7.
    std::sort(primes.begin(), primes.end(), [](const std::string &a, const std::string &b) {
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    });
    std::string line = n + ":";
    for (const auto &p : primes)
        line += " " + p;
    return line + "\n";
}

std::string note_words(const factor_note &note)
{
    switch (note.event) {
    case factor_event::step:
        return note.step != nullptr ? note.step : "";
    case factor_event::method:
        return note.title != nullptr ? note.title : "";
    case factor_event::method_summary:
        return note.sieve != nullptr ? sieve_summary(*note.sieve) : "";
    case factor_event::word_number:
        return word_method_words(note.found_by);
    default:
        return method_short_name(note);
    }
}

bool method_divisor(mpz_t divisor, divisor_finder find, const mpz_t m,
                    const method_params &params, const method_call &call)
{
    method_outcome found;
    method_outcome_init(found);
    method_figures figures{};
    // The figures the method fills in are thrown away; only its divisors are checked and kept.
    bool split = find(found, m, params, call, figures);
    // A method says it split the part exactly when it gives a divisor.
    EXPECT_EQ(split, found.found_count > 0) << "its answer and its divisors disagree";
    if (split)
        mpz_set(divisor, found.found[0]);
    method_outcome_clear(found);
    return split;
}

bool factor_into(parts_fixture &f, const mpz_t n, unsigned long seed, const factor_budget &budget,
                 const factor_observer &observer)
{
    return factorize(f.parts, n, seed, budget, observer, f.settings);
}

factor_budget attempts_only(int strong_tests, int matrix_tests)
{
    factor_budget b{};
    b.strong_tests = strong_tests;
    b.matrix_tests = matrix_tests;
    return b;
}

std::string parts_text(const std::vector<factor_part> &parts)
{
    std::string text;
    for (const auto &p : parts) {
        char *digits = mpz_get_str(nullptr, 10, p.value);
        // For example, value 3 with power 2 gives "3^2 " when prime and "3^2? " otherwise.
        text += std::string(digits) + "^" + std::to_string(p.power) +
                (p.state == part_state::prime ? " " : "? ");
        std::free(digits);
    }
    return text;
}

bool starts_with(const std::string &text, const std::string &start)
{
    return text.compare(0, start.size(), start) == 0;
}

std::string prime_above(unsigned long bits, unsigned long offset)
{
    big p;
    prime_above_power_of_two(p, bits, offset);
    return p.str();
}

std::string random_prime(unsigned long bits, unsigned long seed)
{
    seeded_random random(seed);
    big p;
    do {
        // Setting the top bit gives exactly bits bits, but the next prime may need one more bit.
        // With bits 2, the draw is 2 or 3; nextprime gives 3 or 5, and 5 is drawn again.
        random_of_bits(p, random.state, bits);
        mpz_nextprime(p, p);
    } while (mpz_sizeinbase(p, 2) != bits);
    return p.str();
}

std::string product(const std::vector<std::string> &factors)
{
    big n(1ul);
    for (const auto &f : factors) {
        big x(f);
        mpz_mul(n, n, x);
    }
    return n.str();
}

prime_proof nothing_above_a_word(const mpz_t p)
{
    // Values that fit an unsigned long get the word-bases proof; every larger value fails.
    return mpz_fits_ulong_p(p) ? prime_proof::word_bases : prime_proof::failed;
}
