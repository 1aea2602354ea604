// SPDX-License-Identifier: BSD-2-Clause
// How a sieving thread lays out its memory: the block with its spare bytes,
// the bucket entries (a prime's index within its slice above the position
// in the block) and the candidates' hits (the candidate's index above the
// base index). The sieve, its buckets and its candidates read the same
// layout, and the short names of its word types.
#pragma once

#include "factor/siqs/params.h"

#include <cstdint>

namespace siqs_layout {

using u8 = std::uint8_t;
using u16 = std::uint16_t;
using u32 = std::uint32_t;
using u64 = std::uint64_t;

constexpr std::uint32_t block_mask = siqs_block_size - 1;
// The most blocks an interval has (see params.cpp).
constexpr std::uint32_t max_blocks = 64;
// A bucket entry keeps 17 bits for a prime's index within its slice.
constexpr std::uint32_t slice_max = 1u << 17;
// A block holds at most this many candidates: their marks are 0x80 | index.
constexpr std::uint32_t max_candidates = 127;
// A hit is candidate << 24 | base index.
constexpr std::uint32_t hit_index_mask = (1u << 24) - 1;
// Misses of the few-hit primes go to the spare bytes past the block.
constexpr std::uint32_t spare_bytes = 64, spare_mask = spare_bytes - 1;

} // namespace siqs_layout
