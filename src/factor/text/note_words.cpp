// SPDX-License-Identifier: BSD-2-Clause
#include "factor/text/note_words.h"

#include "factor/word/factoring.h"

#include <cstdio>
#include <vector>

const char *method_title(const factor_note &note)
{
    // A method that starts without a word has a null title, which passes through unchanged.
    return note.title;
}

std::string method_short_name(const factor_note &note)
{
    switch (note.method) {
    case method_id::strong_test:
        // Base 0 names no particular base, so the bare "strong" is shown.
        return note.base != 0 ? "strong base " + std::to_string(note.base) : "strong";
    case method_id::matrix_test:
        return note.plus_one ? "matrix N+1" : "matrix";
    case method_id::trial_division:
        return "trial division";
    case method_id::word_factoring:
        return "word-size rho";
    case method_id::ecm:
        return "ECM";
    default:
        // Other methods carry their own name; a null name gives an empty string instead of
        // building a std::string from null.
        return note.name != nullptr ? note.name : "";
    }
}

std::string word_method_words(unsigned found_by)
{
    static const struct {
        unsigned flag;
        const char *name;
    } methods[] = {{by_trial_division, "trial division"},
                   {by_square_root, "a square root"},
                   {by_rho, "rho"},
                   {by_strong_tests, "strong tests"}};
    // Names follow the table's order, not the order of the bits: the flags for rho and trial
    // division give "trial division and rho".
    std::vector<const char *> used;
    for (const auto &m : methods)
        if (found_by & m.flag)
            used.push_back(m.name);
    std::string text;
    for (std::size_t k = 0; k < used.size(); ++k)
        text += std::string(k == 0 ? "" : k + 1 == used.size() ? " and " : ", ") + used[k];
    return text;
}

std::string sieve_summary(const siqs_figures &f)
{
    // snprintf cuts a summary longer than 199 characters to fit the 200-byte buffer.
    char summary[200];
    std::snprintf(summary, sizeof summary,
                  "sieve: %lu primes (multiplier %lu), %lu polynomials, %lu full and %lu "
                  "partial relations, %lu cycles, matrix %lu x %lu",
                  f.base_size, f.multiplier, f.polynomials, f.fulls, f.partials, f.cycles, f.rows,
                  f.columns);
    return summary;
}
