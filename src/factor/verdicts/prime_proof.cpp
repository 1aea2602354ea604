// SPDX-License-Identifier: BSD-2-Clause
#include "factor/verdicts/prime_proof.h"

#include "factor/verdicts/flint_library.h"
#include "factor/verdicts/miller_rabin.h"
#include "factor/word/primality.h"

#include <vector>

namespace {

// No composite below it passes strong tests to all of 2, 3, ..., 41.
const char first_primes_bound[] = "3317044064679887385961981";
// The bases of passes_first_primes; p there is above unsigned long's range, so every base is below
// p, as miller_rabin_passes requires.
const unsigned long first_primes[] = {2, 3, 5, 7, 11, 13, 17, 19, 23, 29, 31, 37, 41};

constexpr unsigned long pocklington_trial_limit = 100000;

// Whether the odd p > 41 passes the strong tests to the primes up to 41.
bool passes_first_primes(const mpz_t p)
{
    mpz_t minus_one, odd, x;
    mpz_inits(minus_one, odd, x, nullptr);
    mpz_sub_ui(minus_one, p, 1);
    // twos is the lowest set bit of p - 1, so p - 1 = 2^twos * odd.
    mp_bitcnt_t twos = mpz_scan1(minus_one, 0);
    mpz_tdiv_q_2exp(odd, minus_one, twos);
    bool passed = true;
    // Once one base fails, && skips the remaining tests, so most composites cost a single power.
    for (unsigned long a : first_primes)
        passed = passed && miller_rabin_passes(p, a, minus_one, odd, twos, x);
    mpz_clears(minus_one, odd, x, nullptr);
    return passed;
}

// 1: proven prime; 0: composite; -1: too little of p - 1 factored.
int pocklington(const flint_library &fl, const fmpz_t p)
{
    // One slot for each prime below the trial limit, plus one spare.
    std::vector<mp_limb_t> primes(fl.n_prime_pi(pocklington_trial_limit) + 1);
    slong count = 0;
    fl.nm1_trial_factors(p, primes.data(), &count, pocklington_trial_limit);
    fmpz_t factored, rest, square;
    fl.fmpz_init(factored);
    fl.fmpz_init(rest);
    fl.fmpz_init(square);
    // It says 1 when every prime factor of p is 1 mod F, the factored
    // part of p - 1: a proof only once F^2 > p.
    int verdict = fl.is_prime_pocklington(factored, rest, p, primes.data(), count);
    fl.fmpz_mul(square, factored, factored);
    // A verdict of 1 without F^2 > p proves nothing, so it becomes -1 and prove_prime goes on to
    // APR-CL.
    if (verdict == 1 && fl.fmpz_cmp(square, p) <= 0)
        verdict = -1;
    fl.fmpz_clear(square);
    fl.fmpz_clear(rest);
    fl.fmpz_clear(factored);
    return verdict;
}

} // namespace

const char *prime_proof_name(prime_proof how)
{
    switch (how) {
    case prime_proof::word_bases:
        return "strong tests to bases with no liar below 2^64";
    case prime_proof::first_primes:
        return "strong tests to the primes up to 41, with no common liar below 3.3e24";
    case prime_proof::pocklington:
        return "Pocklington's test on p - 1";
    case prime_proof::aprcl:
        return "APR-CL";
    case prime_proof::failed:
        break;
    }
    return "no proof";
}

prime_proof prove_prime(const mpz_t p)
{
    // A p that fits in unsigned long is settled by word_is_prime alone, and every later path sees
    // only larger p.
    if (mpz_fits_ulong_p(p))
        return word_is_prime(mpz_get_ui(p)) ? prime_proof::word_bases : prime_proof::failed;
    mpz_t bound;
    mpz_init_set_str(bound, first_primes_bound, 10);
    // Below the bound, thirteen strong tests decide without opening FLINT.
    bool small = mpz_cmp(p, bound) < 0;
    mpz_clear(bound);
    if (small) {
        if (mpz_even_p(p) || !passes_first_primes(p))
            return prime_proof::failed;
        return prime_proof::first_primes;
    }
    const flint_library *fl = flint();
    // With FLINT unavailable, a p at or above the bound gets failed even when it is prime.
    if (fl == nullptr)
        return prime_proof::failed;
    fmpz_t f;
    fl->fmpz_init(f);
    fl->fmpz_set_mpz(f, p);
    prime_proof how = prime_proof::failed;
    // An even p this large cannot be prime.
    if (fl->fmpz_is_even(f)) {
        how = prime_proof::failed;
    } else if (int verdict = pocklington(*fl, f); verdict >= 0) {
        how = verdict == 1 ? prime_proof::pocklington : prime_proof::failed;
    } else {
        how = fl->aprcl_is_prime(f) ? prime_proof::aprcl : prime_proof::failed;
    }
    fl->fmpz_clear(f);
    return how;
}
