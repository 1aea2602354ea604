// SPDX-License-Identifier: BSD-2-Clause
// FLINT, opened when a proof first needs it (loader/shared_library.h):
// only Pocklington's test and APR-CL use it.
#pragma once

#include <flint/aprcl.h>
#include <flint/flint.h>
#include <flint/fmpz.h>
#include <flint/ulong_extras.h>

// The FLINT functions the proofs call, with FLINT's own prototypes.
struct flint_library {
    decltype(&::fmpz_init) fmpz_init;
    decltype(&::fmpz_clear) fmpz_clear;
    decltype(&::fmpz_set_mpz) fmpz_set_mpz;
    decltype(&::fmpz_is_even) fmpz_is_even;
    decltype(&::fmpz_mul) fmpz_mul;
    decltype(&::fmpz_cmp) fmpz_cmp;
    decltype(&::n_prime_pi) n_prime_pi;
    decltype(&::_fmpz_nm1_trial_factors) nm1_trial_factors;
    decltype(&::fmpz_is_prime_pocklington) is_prime_pocklington;
    decltype(&::aprcl_is_prime) aprcl_is_prime;
    decltype(&::flint_cleanup) flint_cleanup;
};

// The library, opened on the first call from any thread; null when it
// cannot be opened (the reason is then on standard error, once).
const flint_library *flint();
