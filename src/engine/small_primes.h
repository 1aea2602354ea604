// SPDX-License-Identifier: BSD-2-Clause
// The primes below 100000 (9592 of them), worked out when the program is
// compiled, each odd one with what a divisibility test by multiplication
// needs; and trial division by them: the screening of brovanten, the first
// step of brovanten-factor and its trial division of machine words walk
// the same table. For an odd p with inverse = p^-1 mod 2^64 and
// limit = (2^64 - 1) / p, a word x is divisible by p exactly when
// x * inverse mod 2^64 (which is then x / p) is at most limit: one
// multiplication in place of a division.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <gmp.h>
#include <vector>

inline constexpr unsigned long small_prime_bound = 100000;
inline constexpr std::size_t small_prime_count = 9592;

struct small_prime {
    std::uint64_t p;
    std::uint64_t inverse; // p^-1 mod 2^64 (0 for p = 2)
    std::uint64_t limit;   // (2^64 - 1) / p
};

// The primes below small_prime_bound, ascending.
extern const std::array<small_prime, small_prime_count> small_prime_table;

// Whether the odd prime of t divides x.
inline bool small_prime_divides(const small_prime &t, std::uint64_t x)
{
    return x * t.inverse <= t.limit;
}

// The primes below bound (at most 2^32 + 1), by the segmented sieve of
// prime_sieve.h.
std::vector<unsigned long> primes_below(unsigned long bound);

// The primes below small_prime_bound, ascending.
const std::vector<unsigned long> &small_primes();

// The first of small_primes()[from], small_primes()[from + 1], ... that
// divides n (of any sign; 0 is divisible by every one), or 0 if none does.
// from is left just past the prime returned, so that the next call goes on
// from there.
unsigned long next_small_prime_divisor(const mpz_t n, std::size_t &from);

// The same for n > 0, but it gives up (returning 0) as soon as the next
// prime's square exceeds n, which then has no prime factor below its root:
// it is 1 or a prime.
unsigned long next_small_prime_divisor_below_root(const mpz_t n, std::size_t &from);
