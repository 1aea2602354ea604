// SPDX-License-Identifier: BSD-2-Clause
// The relations a sieving thread found on one A, packed in three arrays so
// that a batch is handed from thread to thread without an allocation per
// relation.
#pragma once

#include <cstdint>
#include <gmp.h>
#include <vector>

// The relations found on one A, in the order found.
struct siqs_relation_batch {
    struct entry {
        std::uint32_t factor_start, factor_count; // into factors
        std::uint32_t limb_start, limb_count;     // Y mod N, into limbs
        std::uint32_t large1, large2;             // 1 where there is none; large1 <= large2
    };
    std::vector<entry> relations;
    std::vector<std::uint32_t> factors; // base indices, repeated for powers; 0 is the sign
    std::vector<mp_limb_t> limbs;
    unsigned long polynomials = 0;
    unsigned long candidates = 0;

    void clear()
    {
        relations.clear();
        factors.clear();
        limbs.clear();
        polynomials = candidates = 0;
    }
};
