// SPDX-License-Identifier: BSD-2-Clause
#include "factor/verdicts/miller_rabin.h"

// With twos at least 1 (n odd), the loop may square up to twos - 1 times, so the last power seen
// is base^((n - 1) / 2).
bool miller_rabin_passes(const mpz_t n, unsigned long base, const mpz_t n_minus_1,
                         const mpz_t odd, unsigned long twos, mpz_t x)
{
    // x starts at base^odd mod n, and 1 or n - 1 there passes at once.
    mpz_set_ui(x, base);
    mpz_powm(x, x, odd, n);
    if (mpz_cmp_ui(x, 1) == 0 || mpz_cmp(x, n_minus_1) == 0)
        return true;
    for (unsigned long j = 1; j < twos; ++j) {
        mpz_mul(x, x, x);
        mpz_mod(x, x, n);
        if (mpz_cmp(x, n_minus_1) == 0)
            return true;
        if (mpz_cmp_ui(x, 1) == 0)
            return false; // 1 squares to 1: -1 can no longer come
    }
    // No squaring reached n - 1, so n fails this base.
    return false;
}
