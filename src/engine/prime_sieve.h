// SPDX-License-Identifier: BSD-2-Clause
// The odd primes of a range, segment by segment: a sieve of Eratosthenes
// on the odd numbers, one byte each, in segments that stay in the L1 and
// L2 caches. The multiples of 3, 5, 7, 11 and 13 are copied in from a
// pattern of 15015 bytes (their product), which saves about two fifths of
// the marking below 2^32; the primes are read sixteen bytes at a time.
// Cost: about n log log n / 2 byte stores for the primes below n, some
// 0.3 s for those below 10^9 here.
#pragma once

#include <cstdint>
#include <vector>

struct prime_sieve {
    std::uint64_t bound; // primes below it
    std::uint64_t low;   // the next segment starts here (odd)
    std::vector<std::uint32_t> sieving; // the odd primes up to sqrt(bound), from 17
    std::vector<std::uint64_t> next_multiple; // of each, past the segments done
    std::vector<unsigned char> flags;  // 1: composite
    std::vector<unsigned char> pattern; // the multiples of 3 .. 13, twice over
};

// Ready for the odd primes from `from` (at least 3) to below bound (at
// most 2^32 + 1).
void prime_sieve_init(prime_sieve &s, std::uint64_t bound, std::uint64_t from = 3);

// The odd primes of the next segment, ascending, into primes (emptied
// first); false when the range is done.
bool prime_sieve_next(prime_sieve &s, std::vector<std::uint32_t> &primes);
