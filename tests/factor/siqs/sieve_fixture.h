// SPDX-License-Identifier: BSD-2-Clause
// What the quadratic sieve's tests share: semiprimes it splits quickly, the
// factor base of one of them, and a sieve set up and ready to take A's.
#pragma once

#include "support/harness.h"

#include "factor/siqs/factor_base.h"
#include "factor/siqs/polynomials.h"
#include "factor/siqs/sieve.h"

#include <cstdint>
#include <gmp.h>
#include <ostream>
#include <string>

struct semiprime {
    const char *n, *p, *q;
};

// How a test's parameter shows in its name: the number, not its bytes.
inline void PrintTo(const semiprime &c, std::ostream *os)
{
    *os << c.n;
}

// Balanced semiprimes from 20 to 45 digits, p < q, from PARI/GP
// (setrand(20261211); p = nextprime(random(10^(D\2)) + 10^(D\2-1)), q alike;
// known_answers_test.cpp has those of 50 to 60 digits).
inline const semiprime quick[] = {
    {"31971349162527327019", "5005207157", "6387617567"},
    {"4035451977212282625082781", "1088718082931", "3706608754351"},
    {"99909019379857327371192540241", "125481792591413", "796203316166957"},
    {"21801512764294842228891567026019923", "97225750205198149", "224235994253395127"},
    {"6448177380054401534582946557553639413513", "65988042416099921783", "97717361266670333311"},
    {"316193058191147567911026840738176209550277091", "6996193705443281001323",
     "45195011959880187130217"},
};

// The factor base of a quick number with `size` primes, cleared when it goes.
// `built` is what siqs_factor_base_build said.
struct quick_base {
    big n, d;
    siqs_factor_base fb;
    bool built;
    quick_base(const semiprime &c, unsigned size) : n(std::string(c.n))
    {
        siqs_factor_base_init(fb);
        built = siqs_factor_base_build(fb, d.v, n.v, size);
    }
    ~quick_base() { siqs_factor_base_clear(fb); }
    quick_base(const quick_base &) = delete;
    quick_base &operator=(const quick_base &) = delete;
};

// One thread's sieve over fb: the setup as siqs_sieve_setup_make makes it
// from the half interval and the large-prime settings, its space, cleared
// when it goes, and a chooser of A's for that half interval from `seed`.
// `chooser_ready` is what siqs_a_chooser_init said.
struct sieve_fixture {
    siqs_sieve_setup setup;
    siqs_sieve_space space;
    siqs_a_chooser chooser;
    bool chooser_ready;
    sieve_fixture(const siqs_factor_base &fb, mpz_srcptr n, std::uint32_t half_interval,
                  unsigned large_mult, bool double_large, double threshold_bits, std::uint64_t seed)
    {
        siqs_sieve_setup_make(setup, fb, n, half_interval, large_mult, double_large, threshold_bits);
        siqs_sieve_space_init(space, setup);
        chooser_ready = siqs_a_chooser_init(chooser, fb, half_interval, seed);
    }
    ~sieve_fixture() { siqs_sieve_space_clear(space); }
    sieve_fixture(const sieve_fixture &) = delete;
    sieve_fixture &operator=(const sieve_fixture &) = delete;
};
