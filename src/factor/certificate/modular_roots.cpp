// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/modular_roots.h"

bool sqrt_mod(mpz_t root, const mpz_t a, const mpz_t n)
{
    mpz_t x, b, g, t, z, e;
    mpz_inits(x, b, g, t, z, e, nullptr);
    mpz_mod(x, a, n);
    bool found = true;
    if (mpz_sgn(x) == 0) {
        mpz_set_ui(root, 0);
    } else if (mpz_jacobi(x, n) != 1) {
        found = false;
    } else {
        // n - 1 = q 2^s, q odd. y = x^((q-1)/2) gives both the first
        // guess x^((q+1)/2) = x y and b = x^q = x y^2 in one power.
        mpz_sub_ui(e, n, 1);
        mp_bitcnt_t s = mpz_scan1(e, 0);
        mpz_tdiv_q_2exp(e, e, s + 1);
        mpz_powm(t, x, e, n);
        mpz_mul(root, x, t);
        mpz_mod(root, root, n);
        mpz_mul(b, root, t);
        mpz_mod(b, b, n);
        // z a non-square, g = z^q of order 2^s: only when b != 1.
        if (mpz_cmp_ui(b, 1) != 0) {
            mpz_set_ui(z, 2);
            while (mpz_jacobi(z, n) != -1)
                mpz_add_ui(z, z, 1);
            mpz_mul_2exp(e, e, 1);
            mpz_add_ui(e, e, 1);
            mpz_powm(g, z, e, n);
        }
        mp_bitcnt_t r = s;
        while (found && mpz_cmp_ui(b, 1) != 0) {
            // the least m with b^(2^m) = 1
            mp_bitcnt_t m = 0;
            mpz_set(t, b);
            while (m < r && mpz_cmp_ui(t, 1) != 0) {
                mpz_mul(t, t, t);
                mpz_mod(t, t, n);
                ++m;
            }
            if (m == r) { // no root of unity of that order: n is no prime
                found = false;
                break;
            }
            mpz_set(t, g);
            for (mp_bitcnt_t i = 0; i + m + 1 < r; ++i) {
                mpz_mul(t, t, t);
                mpz_mod(t, t, n);
            }
            mpz_mul(root, root, t);
            mpz_mod(root, root, n);
            mpz_mul(g, t, t);
            mpz_mod(g, g, n);
            mpz_mul(b, b, g);
            mpz_mod(b, b, n);
            r = m;
        }
    }
    if (found) { // checked, since n is only a probable prime
        mpz_mul(t, root, root);
        mpz_mod(t, t, n);
        found = mpz_cmp(t, x) == 0;
    }
    mpz_clears(x, b, g, t, z, e, nullptr);
    return found;
}

bool cornacchia_4n(mpz_t t, mpz_t v, const mpz_t n, long d, const mpz_t root_of_d)
{
    mpz_t a, b, r, limit;
    mpz_inits(a, b, r, limit, nullptr);
    // b = the root of the parity of d, a = 2n; Euclid until b < 2 sqrt(n).
    mpz_mod(b, root_of_d, n);
    if (mpz_odd_p(b) != (d & 1))
        mpz_sub(b, n, b);
    mpz_mul_2exp(a, n, 1);
    mpz_mul_2exp(limit, n, 2);
    mpz_sqrt(limit, limit);
    while (mpz_cmp(b, limit) > 0) {
        mpz_mod(r, a, b);
        mpz_swap(a, b);
        mpz_swap(b, r);
    }
    // v^2 = (4n - b^2) / |d|
    mpz_mul_2exp(r, n, 2);
    mpz_submul(r, b, b);
    bool found = mpz_sgn(r) > 0 && mpz_divisible_ui_p(r, static_cast<unsigned long>(-d));
    if (found) {
        mpz_divexact_ui(r, r, static_cast<unsigned long>(-d));
        found = mpz_perfect_square_p(r);
    }
    if (found) {
        mpz_set(t, b);
        mpz_sqrt(v, r);
    }
    mpz_clears(a, b, r, limit, nullptr);
    return found;
}
