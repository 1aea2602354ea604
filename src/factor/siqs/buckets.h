// SPDX-License-Identifier: BSD-2-Clause
// The buckets of the large base primes: for each polynomial, every hit of
// a prime above the block size is sorted into the bucket of its block and
// slice, as an entry (index in the slice << block bits | position); each
// block then adds the slices' logarithms at its entries' positions.
#pragma once

#include "factor/siqs/sieve.h"

#include <cstdint>

// Sorts the hits of the large primes of space.poly into the buckets.
void siqs_fill_buckets(siqs_sieve_space &space, const siqs_sieve_setup &setup);

// Adds the large primes' logarithms at their hits in one block.
void siqs_apply_buckets(siqs_sieve_space &space, const siqs_sieve_setup &setup,
                        std::uint32_t block);

// The bucket of one slice of large primes for one block: its entries, and
// their count in `count`.
const std::uint32_t *siqs_bucket_of(const siqs_sieve_space &space, std::uint32_t slices,
                                    std::uint32_t block, std::uint32_t slice,
                                    std::uint32_t &count);
