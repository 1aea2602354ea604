// SPDX-License-Identifier: BSD-2-Clause
// Work that other processes (the ranks of an MPI run) take on for the
// methods of one number: the sieve's A values (siqs/remote.h) and the
// curves of a level. How the work travels is the caller's business.
#pragma once

#include "factor/siqs/remote.h"

#include <atomic>
#include <cstdint>
#include <gmp.h>

class curve_remote {
public:
    virtual ~curve_remote() = default;
    // How many curves it runs at once.
    virtual unsigned slots() = 0;
    // Runs one curve of GMP-ECM (gmp_ecm_run's start) on m in a slot,
    // blocking: split and divisor say what it found. False when the slot
    // could not run it, or cancel was set first (its process then drops
    // the curve within a fraction of a second).
    virtual bool run_curve(unsigned slot, mpz_t divisor, bool &split, const mpz_t m, double b1,
                           std::uint64_t start, const std::atomic<bool> &cancel) = 0;
};

struct remote_help {
    siqs_remote *sieve;    // nullptr: the sieve stays here
    curve_remote *curves;  // nullptr: so do the curves
};
