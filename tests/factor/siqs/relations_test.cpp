// SPDX-License-Identifier: BSD-2-Clause
// The relations of a run and the cycles of their large primes.
#include "factor/siqs/relation_batch.h"
#include "factor/siqs/relations.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>

namespace {

// Relations made by hand: the graph's cycles are counted as they come, and
// every column's large primes pair up.
TEST(siqs_relations, cycles_of_large_primes)
{
    siqs_relation_batch batch;
    std::uint64_t y = 100;
    auto add = [&](std::uint32_t l1, std::uint32_t l2) {
        siqs_relation_batch::entry e{static_cast<std::uint32_t>(batch.factors.size()), 0,
                                     static_cast<std::uint32_t>(batch.limbs.size()), 1, l1, l2};
        batch.limbs.push_back(y++);
        batch.relations.push_back(e);
    };
    add(1, 1);      // full
    add(1, 101);    // partial
    add(1, 103);    // partial
    add(101, 103);  // closes 1 - 101 - 103 - 1
    add(1, 101);    // closes 1 - 101 - 1
    add(107, 109);  // a component of its own
    add(109, 113);
    add(107, 113);  // closes 107 - 109 - 113 - 107
    add(127, 127);  // a square by itself
    siqs_relations r;
    siqs_relations_reset(r);
    siqs_relations_add(r, batch);
    EXPECT_EQ(r.fulls, 1u);
    EXPECT_EQ(r.cycles, 4u);
    // The same relations again (the same Y) are repeats.
    siqs_relations_add(r, batch);
    EXPECT_EQ(r.entries.size(), batch.relations.size());
    EXPECT_EQ(siqs_relations_usable(r), 5u);
    siqs_columns columns;
    siqs_relations_columns(columns, r);
    ASSERT_EQ(columns.count(), 5u);
    for (std::size_t c = 0; c < columns.count(); ++c) {
        std::map<std::uint32_t, int> seen;
        for (std::uint32_t k = columns.start[c]; k < columns.start[c + 1]; ++k) {
            ++seen[r.entries[columns.members[k]].large1];
            ++seen[r.entries[columns.members[k]].large2];
        }
        for (auto [prime, times] : seen) {
            if (prime != 1) {
                EXPECT_EQ(times % 2, 0) << "column " << c << ", large prime " << prime;
            }
        }
    }
}

} // namespace
