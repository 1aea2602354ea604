// SPDX-License-Identifier: BSD-2-Clause
// MPFR, opened when a certificate first needs a class polynomial
// (loader/shared_library.h): no other step uses floating point this wide.
#pragma once

#include <mpfr.h>

// The MPFR functions the class polynomials call, with MPFR's own
// prototypes.
struct mpfr_library {
    decltype(&::mpfr_init2) init2;
    decltype(&::mpfr_clear) clear;
    decltype(&::mpfr_set) set;
    decltype(&::mpfr_set_ui) set_ui;
    decltype(&::mpfr_add) add;
    decltype(&::mpfr_add_ui) add_ui;
    decltype(&::mpfr_sub) sub;
    decltype(&::mpfr_mul) mul;
    decltype(&::mpfr_mul_ui) mul_ui;
    decltype(&::mpfr_div) div;
    decltype(&::mpfr_div_ui) div_ui;
    decltype(&::mpfr_sqrt_ui) sqrt_ui;
    decltype(&::mpfr_const_pi) const_pi;
    decltype(&::mpfr_exp) exp;
    decltype(&::mpfr_sin_cos) sin_cos;
    decltype(&::mpfr_get_z) get_z;
    decltype(&::mpfr_sub_z) sub_z;
    decltype(&::mpfr_get_d) get_d;
};

// The library, opened on the first call from any thread; null when it
// cannot be opened (the reason is then on standard error, once).
const mpfr_library *mpfr();
