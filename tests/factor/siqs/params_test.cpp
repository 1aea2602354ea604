// SPDX-License-Identifier: BSD-2-Clause
// The table of settings by the size of N.
#include "factor/siqs/params.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// A row serves N of up to its own size: a part of exactly a row's size takes
// that row whole, and a part one bit above it takes the next row's interval,
// large-prime switch and threshold, with the base and the large-prime
// multiplier a sixteenth or so of the way to the next row's (rounded down).
// Worked out by hand from the table.
TEST(siqs_params, a_size_of_exactly_a_row_takes_that_row)
{
    const struct {
        std::size_t bits;
        unsigned fb_size, half_interval, large_mult;
        bool double_large;
        double threshold_bits;
    } rows[] = {
        {40, 60, 8192, 30, false, 0.9},        // below the first row
        {64, 60, 8192, 30, false, 0.9},        // the first row
        {65, 61, 16384, 30, false, 1.0},       // 60 + 20/16
        {183, 3500, 65536, 80, false, 1.4},
        {184, 3718, 65536, 81, false, 1.4},    // 3500 + 3500/16, 80 + 20/16
        {199, 7000, 65536, 100, false, 1.4},
        {266, 55000, 196608, 120, false, 1.5},
        {267, 55882, 262144, 121, true, 1.9},  // 55000 + 15000/17, 120 + 30/17
        {320, 110000, 393216, 150, true, 1.9}, // the last row
        {400, 110000, 393216, 150, true, 1.9}, // past it
    };
    for (const auto &row : rows) {
        siqs_params p = siqs_params_for(row.bits);
        EXPECT_EQ(p.fb_size, row.fb_size) << row.bits << " bits";
        EXPECT_EQ(p.half_interval, row.half_interval) << row.bits << " bits";
        EXPECT_EQ(p.large_mult, row.large_mult) << row.bits << " bits";
        EXPECT_EQ(p.double_large, row.double_large) << row.bits << " bits";
        EXPECT_DOUBLE_EQ(p.threshold_bits, row.threshold_bits) << row.bits << " bits";
    }
}

} // namespace
