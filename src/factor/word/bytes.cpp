// SPDX-License-Identifier: BSD-2-Clause
#include "factor/word/bytes.h"

void byte_writer::integer(const mpz_t n)
{
    // Hexadecimal: GMP reads it back exactly, and it is cheap both ways.
    char *digits = mpz_get_str(nullptr, 16, n);
    text(digits);
    void (*release)(void *, std::size_t);
    mp_get_memory_functions(nullptr, nullptr, &release);
    release(digits, std::strlen(digits) + 1);
}

void byte_reader::integer(mpz_t n)
{
    std::string digits = text();
    if (!ok || digits.empty() || mpz_set_str(n, digits.c_str(), 16) != 0) {
        ok = false;
        mpz_set_ui(n, 0);
    }
}
