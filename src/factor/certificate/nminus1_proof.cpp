// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/nminus1_proof.h"

#include "engine/small_primes.h"
#include "factor/word/primality.h"
#include "report/number_text.h"

namespace {

// The bases tried for each prime of F before giving up: a prime n has
// plenty among the first few.
constexpr unsigned long max_witness = 1000;

// The least a with a^(n-1) = 1 and gcd(a^((n-1)/p) - 1, n) = 1; 0 when
// a^(n-1) != 1 for some a (n composite), 1 when none is found.
unsigned long pocklington_witness(const mpz_t n, const mpz_t p)
{
    mpz_t minus_one, e, x, base;
    mpz_inits(minus_one, e, x, base, nullptr);
    mpz_sub_ui(minus_one, n, 1);
    mpz_divexact(e, minus_one, p);
    unsigned long found = 1;
    for (unsigned long a = 2; a <= max_witness && found == 1; ++a) {
        mpz_set_ui(base, a);
        mpz_powm(x, base, e, n);
        mpz_sub_ui(x, x, 1);
        mpz_gcd(x, x, n);
        if (mpz_cmp_ui(x, 1) != 0)
            continue;
        mpz_powm(x, base, minus_one, n);
        found = mpz_cmp_ui(x, 1) == 0 ? a : 0;
    }
    mpz_clears(minus_one, e, x, base, nullptr);
    return found;
}

// Whether n = c2 F^2 + c1 F + 1 has c1^2 - 4 c2 no square (c1 < F).
bool bls_condition(const mpz_t n, const mpz_t f)
{
    mpz_t c1, c2, d;
    mpz_inits(c1, c2, d, nullptr);
    mpz_sub_ui(d, n, 1);
    mpz_tdiv_qr(c2, c1, d, f); // (n - 1) / F = c2 F + c1
    mpz_tdiv_qr(c2, c1, c2, f);
    mpz_mul(d, c1, c1);
    mpz_submul_ui(d, c2, 4);
    bool holds = mpz_sgn(d) < 0 || !mpz_perfect_square_p(d);
    mpz_clears(c1, c2, d, nullptr);
    return holds;
}

} // namespace

nminus1_verdict nminus1_prove(nminus1_certificate &certificate, const mpz_t n)
{
    certificate.n = decimal_text(n);
    certificate.factors.clear();
    mpz_t rest, f, p, cube;
    mpz_inits(rest, f, p, cube, nullptr);
    mpz_sub_ui(rest, n, 1);
    std::vector<unsigned long> primes;
    for (const small_prime &sp : small_prime_table) {
        if (mpz_cmp_ui(rest, 1) == 0)
            break;
        if (mpz_divisible_ui_p(rest, sp.p)) {
            primes.push_back(sp.p);
            while (mpz_divisible_ui_p(rest, sp.p))
                mpz_divexact_ui(rest, rest, sp.p);
        }
    }
    nminus1_verdict verdict = nminus1_verdict::proven;
    bool rest_is_prime = mpz_cmp_ui(rest, 1) > 0 && mpz_probab_prime_p(rest, 25) > 0;
    // F: all of n - 1 when the rest is a prime, else n - 1 without it.
    mpz_sub_ui(f, n, 1);
    if (!rest_is_prime)
        mpz_divexact(f, f, rest);
    // F^2 > n: Pocklington; else F^3 > n and the square test.
    mpz_mul(cube, f, f);
    if (mpz_cmp(cube, n) <= 0) {
        mpz_mul(cube, cube, f);
        if (mpz_cmp(cube, n) <= 0 || !bls_condition(n, f))
            verdict = nminus1_verdict::out_of_reach;
    }
    if (verdict == nminus1_verdict::proven && rest_is_prime) {
        nminus1_factor big;
        big.p = decimal_text(rest);
        if (!mpz_fits_ulong_p(rest)) {
            big.proof.emplace_back();
            // A rest that only seemed prime says nothing of n.
            if (nminus1_prove(big.proof.back(), rest) != nminus1_verdict::proven)
                verdict = nminus1_verdict::out_of_reach;
        } else if (!word_is_prime(mpz_get_ui(rest))) {
            verdict = nminus1_verdict::out_of_reach;
        }
        certificate.factors.push_back(std::move(big));
    }
    for (unsigned long q : primes)
        certificate.factors.push_back({std::to_string(q), "", {}});
    for (auto &factor : certificate.factors) {
        if (verdict != nminus1_verdict::proven)
            break;
        mpz_set_str(p, factor.p.c_str(), 10);
        unsigned long a = pocklington_witness(n, p);
        if (a == 0)
            verdict = nminus1_verdict::composite;
        else if (a == 1)
            verdict = nminus1_verdict::out_of_reach;
        factor.witness = std::to_string(a);
    }
    mpz_clears(rest, f, p, cube, nullptr);
    return verdict;
}
