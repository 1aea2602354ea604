// SPDX-License-Identifier: BSD-2-Clause
// brovanten-factor --trial=B, with the factors and powers of PARI/GP's
// factor(n, B): trial division by every prime below B and nothing else, a
// run of its own beside factorize(). The primes come from the segmented
// sieve of engine/prime_sieve.h, and are taken a machine word's worth at a
// time: one remainder of n by their product, then one per prime of that
// word, so that a number of 100,000 digits costs about 2 microseconds per
// word of primes (some 10 ms for the primes below 100000). The division
// stops early once the next prime's square passes what is left, which is
// then 1 or a prime, and, past the primes below 2^14, once a primality
// check finds what is left prime (or a prime's power), where that check
// costs less than the division still to come. A perfect power left at the
// end is taken as its root.
#pragma once

#include "factor/result/parts.h"
#include "factor/steps/notes.h"

#include <atomic>
#include <gmp.h>
#include <vector>

// parts = the primes below bound that divide n (n > 1), with their powers,
// and what is left: prime if trial division or a check proved it (it is
// below bound^2, the division stopped early, or Baillie-PSW passed), a
// prime's root with its power, composite if a check found it so, else
// untested (part_state::unknown). Progress goes to observer as the primes
// pass (count: the last prime tried, of: the bound). Stops when *stop is
// set, leaving what is left untested. Returns whether every part is prime.
bool trial_divide(std::vector<factor_part> &parts, const mpz_t n, unsigned long bound,
                  const factor_observer &observer = {}, const std::atomic<bool> *stop = nullptr);
