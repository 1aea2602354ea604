// SPDX-License-Identifier: BSD-2-Clause
#include "factor/methods/seeds.h"

std::uint64_t part_seed(unsigned long run_seed, const mpz_t m, int index)
{
    std::uint64_t state = run_seed;
    std::uint64_t h = splitmix_next(state);
    // The limb count and the two lowest limbs feed the state, so parts that agree in all three
    // share every seed.
    state ^= static_cast<std::uint64_t>(mpz_getlimbn(m, 0)) ^ mpz_size(m) << 32;
    h ^= splitmix_next(state);
    state ^= static_cast<std::uint64_t>(mpz_getlimbn(m, 1));
    h ^= splitmix_next(state);
    // The index enters last, giving each choice its own seed from the same part hash.
    state = h ^ static_cast<std::uint64_t>(index);
    return splitmix_next(state);
}
