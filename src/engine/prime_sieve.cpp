// SPDX-License-Identifier: BSD-2-Clause
#include "engine/prime_sieve.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

using u64 = std::uint64_t;

namespace {

// Odd numbers per segment: 64 KiB of flags.
constexpr u64 segment_odds = 1u << 16;
constexpr unsigned presieved[] = {3, 5, 7, 11, 13};
constexpr u64 pattern_period = 3 * 5 * 7 * 11 * 13;
constexpr std::uint32_t first_sieving = 17;

// Appends low + 2i for every i in [from, to) whose flag is 0.
void collect(const unsigned char *flags, u64 from, u64 to, u64 low,
             std::vector<std::uint32_t> &primes)
{
    u64 i = from;
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    for (; i + 16 <= to; i += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i *>(flags + i));
        unsigned mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, zero)));
        while (mask != 0) {
            unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
            primes.push_back(static_cast<std::uint32_t>(low + 2 * (i + k)));
            mask &= mask - 1;
        }
    }
#endif
    for (; i < to; ++i)
        if (flags[i] == 0)
            primes.push_back(static_cast<std::uint32_t>(low + 2 * i));
}

} // namespace

void prime_sieve_init(prime_sieve &s, u64 bound, u64 from)
{
    s.bound = bound;
    s.low = from <= 3 ? 1 : from | 1;
    s.sieving.clear();
    s.next_multiple.clear();
    u64 root = 1;
    while ((root + 1) * (root + 1) < bound)
        ++root;
    // The sieving primes, by a plain sieve up to the root (at most 2^16).
    std::vector<char> composite(root + 1, 0);
    for (u64 p = 3; p <= root; p += 2) {
        if (composite[p])
            continue;
        for (u64 q = p * p; q <= root; q += 2 * p)
            composite[q] = 1;
        if (p >= first_sieving) {
            // Its first odd multiple to mark: p^2, or the first past low.
            u64 first = std::max(p * p, (s.low + p - 1) / p * p);
            if (first % 2 == 0)
                first += p;
            s.sieving.push_back(static_cast<std::uint32_t>(p));
            s.next_multiple.push_back(first);
        }
    }
    s.flags.assign(segment_odds, 0);
    // pattern[j] flags the odd number 2j + 1, over a period and a segment,
    // so that any segment start can copy from within it: the odd multiples
    // of p are 2j + 1 for j = (p - 1) / 2 + kp.
    s.pattern.assign(pattern_period + segment_odds, 0);
    for (unsigned p : presieved)
        for (u64 j = (p - 1) / 2; j < s.pattern.size(); j += p)
            s.pattern[j] = 1;
}

bool prime_sieve_next(prime_sieve &s, std::vector<std::uint32_t> &primes)
{
    primes.clear();
    if (s.low >= s.bound)
        return false;
    const u64 low = s.low;
    const u64 high = std::min<u64>(s.bound, low + 2 * segment_odds);
    const u64 odds = (high - low + 1) / 2;
    unsigned char *flags = s.flags.data();
    std::memcpy(flags, s.pattern.data() + (low / 2) % pattern_period, odds);
    if (low == 1) {
        flags[0] = 1; // 1
        for (unsigned p : presieved)
            if (p < high)
                flags[p / 2] = 0;
    }
    for (std::size_t k = 0; k < s.sieving.size(); ++k) {
        const u64 p = s.sieving[k];
        if (p * p >= high)
            break; // neither it nor a larger one has a multiple to mark yet
        u64 q = s.next_multiple[k];
        for (; q < high; q += 2 * p)
            flags[(q - low) / 2] = 1;
        s.next_multiple[k] = q;
    }
    collect(flags, 0, odds, low, primes);
    s.low = high;
    return true;
}
