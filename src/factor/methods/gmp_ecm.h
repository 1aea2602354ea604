// SPDX-License-Identifier: BSD-2-Clause
// One call of GMP-ECM's ecm_factor, shared by the elliptic curves, p - 1
// and p + 1: the method, stage 1 to B1 from scratch, GMP-ECM's default
// stage 2, the start drawn from our seed (a curve's sigma, the x of p +- 1)
// so that a run replays, and GMP-ECM's stop_asap hook on the caller's stop
// flag, so that a stop ends a curve or a stage within a fraction of a
// second.
#pragma once

#include <atomic>
#include <cstdint>
#include <gmp.h>

enum class gmp_ecm_method { curve, pm1, pp1 };

// divisor = a proper divisor of the odd composite m that one run of the
// method found; false if it found none or was stopped.
bool gmp_ecm_run(mpz_t divisor, const mpz_t m, gmp_ecm_method method, double b1,
                 std::uint64_t start, const std::atomic<bool> *stop);
