// SPDX-License-Identifier: BSD-2-Clause
// SplitMix64 (Steele, Lea and Flood): one addition and two multiply-xor
// rounds a word. The seeds of the splitting attempts and curves, the
// sieve's choice of A and the start of block Lanczos all draw from it;
// good enough to spread seeds and draw words, and the same on every
// machine, so that a run replays.
#pragma once

#include <cstdint>

// The next word of the sequence that state is in; state moves on.
inline std::uint64_t splitmix_next(std::uint64_t &state)
{
    std::uint64_t z = (state += 0x9e3779b97f4a7c15u);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
    return z ^ (z >> 31);
}
