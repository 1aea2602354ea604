// SPDX-License-Identifier: BSD-2-Clause
#include "engine/small_primes.h"

#include "engine/prime_sieve.h"

namespace {

using u64 = std::uint64_t;

// The table, by the sieve of Eratosthenes, evaluated by the compiler.
constexpr std::array<small_prime, small_prime_count> build_table()
{
    // j starts at i * i since each smaller multiple of i has a smaller prime factor and is already
    // marked.
    std::array<bool, small_prime_bound> composite{};
    std::array<small_prime, small_prime_count> table{};
    std::size_t count = 0;
    for (u64 i = 2; i < small_prime_bound; ++i) {
        if (composite[i])
            continue;
        for (u64 j = i * i; j < small_prime_bound; j += i)
            composite[j] = true;
        u64 inverse = 0;
        if (i % 2 == 1) {
            // Newton's iteration doubles the bits right each time: 3 (from
            // i itself, i * i = 1 mod 8), 6, 12, 24, 48, 96.
            inverse = i;
            for (int k = 0; k < 5; ++k)
                inverse *= 2 - i * inverse;
        }
        // x * inverse mod 2^64 equals x / i exactly when i divides x, so it then stays at most
        // limit; the entry for 2 keeps inverse 0 and must not go through that test.
        table[count++] = {i, inverse, ~u64{0} / i};
    }
    return table;
}

} // namespace

constexpr std::array<small_prime, small_prime_count> small_prime_table = build_table();
// A wrong small_prime_count fails the build: too small overruns the array during constant
// evaluation, too large leaves a zero last entry.
static_assert(small_prime_table[small_prime_count - 1].p == 99991, "the last prime below 100000");

std::vector<unsigned long> primes_below(unsigned long bound)
{
    std::vector<unsigned long> primes;
    // prime_sieve yields odd primes only.
    if (bound > 2)
        primes.push_back(2);
    prime_sieve sieve;
    prime_sieve_init(sieve, bound);
    std::vector<std::uint32_t> segment;
    while (prime_sieve_next(sieve, segment))
        primes.insert(primes.end(), segment.begin(), segment.end());
    return primes;
}

const std::vector<unsigned long> &small_primes()
{
    static const std::vector<unsigned long> primes = [] {
        std::vector<unsigned long> list;
        for (const small_prime &t : small_prime_table)
            list.push_back(t.p);
        return list;
    }();
    return primes;
}

unsigned long next_small_prime_divisor(const mpz_t n, std::size_t &from)
{
    while (from < small_prime_count) {
        unsigned long p = small_prime_table[from++].p;
        if (mpz_divisible_ui_p(n, p))
            return p;
    }
    return 0;
}

unsigned long next_small_prime_divisor_below_root(const mpz_t n, std::size_t &from)
{
    if (!mpz_fits_ulong_p(n))
        return next_small_prime_divisor(n, from); // above 2^64 > every p^2
    const unsigned long value = mpz_get_ui(n);
    while (from < small_prime_count) {
        const small_prime &t = small_prime_table[from];
        // p > value / p is p^2 > value; for 11 it stops at p = 5 (11 / 5 = 2) with from still on
        // 5, and for 49 it still tries 7 (49 / 7 = 7).
        if (t.p > value / t.p)
            return 0;
        ++from;
        // 2 has no inverse, so it takes a plain remainder.
        if (t.p == 2 ? value % 2 == 0 : small_prime_divides(t, value))
            return t.p;
    }
    return 0;
}
