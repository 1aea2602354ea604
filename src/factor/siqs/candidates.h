// SPDX-License-Identifier: BSD-2-Clause
// The candidates of a sieved block and the relations they give: the
// positions whose sum reached the threshold, the large primes at them from
// the buckets, and g(x) divided by every base prime found there. What is
// left must be 1 (a full relation), one large prime below the large-prime
// bound, or, where allowed, two of them. Every relation is checked before
// it is kept.
#pragma once

#include "factor/siqs/relation_batch.h"
#include "factor/siqs/sieve.h"

#include <cstdint>
#include <gmp.h>

// Positions of the block at or above the threshold, from `from` on, marked
// 0x80 | their index among them in space.block, up to a block's most
// candidates, listed in space.candidates. Returns where the scan stopped:
// the block's end, or the position after the last candidate taken when
// there were more.
std::uint32_t siqs_find_candidates(siqs_sieve_space &space, std::uint32_t from);

// The large primes that divide the candidates' values, from the buckets:
// an entry whose position is marked, into space.hits.
void siqs_collect_hits(siqs_sieve_space &space, const siqs_sieve_setup &setup,
                       std::uint32_t block);

// g(x) at one candidate, divided by every base prime, and the relation
// appended to batch when what is left allows.
void siqs_examine(siqs_relation_batch &batch, siqs_sieve_space &space,
                  const siqs_sieve_setup &setup, std::uint32_t block, std::uint32_t candidate);

// Whether y^2 = -1^e0 * product of the relation's primes (mod n): the check
// every relation passes before it is kept.
bool siqs_relation_holds(const siqs_factor_base &fb, mpz_srcptr n, const mpz_t y,
                         const std::uint32_t *factors, std::uint32_t count, std::uint32_t large1,
                         std::uint32_t large2, mpz_t scratch1, mpz_t scratch2);
