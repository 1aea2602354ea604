// SPDX-License-Identifier: BSD-2-Clause
// A stop reaches into GMP-ECM: p - 1 and p + 1 with a stage 1 bound that
// would take minutes end soon after the stop flag is set from another
// thread, having found nothing (GMP-ECM's stop_asap); so does a level of
// a million curves, between two curves. On a prime part the methods can
// find nothing anyway, so a run that ignored the flag would run to the end
// and the test past its time limit. (The stage 1 of a batch curve, which
// GMP-ECM does not stop inside, takes a fraction of a second at the
// levels of the default effort.)
#include "support/factor_harness.h"
#include "support/harness.h"

#include "factor/methods/curves.h"
#include "factor/methods/smooth_orders.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

TEST(gmp_ecm, a_stop_ends_a_stage_or_the_curves_under_way)
{
    big p;
    prime_above_power_of_two(p, 500); // a 151-digit prime
    method_params curves = ecm_level_params(0);
    curves.curves = 1000000;
    const struct {
        const char *name;
        divisor_finder find;
        method_params params;
    } rows[] = {
        {"a million curves", ecm_find_divisor, curves},
        {"p - 1", smooth_order_find_divisor, pm1_params(1e10)},
        {"p + 1", smooth_order_find_divisor, pp1_params(1e10)},
    };
    for (const auto &row : rows) {
        std::atomic<bool> stop{false};
        std::thread stopper([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            stop = true;
        });
        big d;
        EXPECT_FALSE(method_divisor(d, row.find, p, row.params, {1, &stop, 1, nullptr, {}}))
            << row.name;
        stopper.join();
    }
}

// A run that finds every prime of the part at once gives back the part
// itself, which splits nothing: 100003 * 100019 with B1 = 10^6, above
// p - 1, p + 1 and every curve's order modulo either prime (at most
// p + 1 + 2 sqrt p), so every run reaches both. A find of the part counts
// as none.
TEST(gmp_ecm, finding_the_whole_part_is_no_divisor)
{
    big m(std::string("10002200057")), d;
    method_params curves = ecm_level_params(0);
    curves.b1 = 1e6;
    curves.curves = 3;
    const struct {
        const char *name;
        divisor_finder find;
        method_params params;
    } rows[] = {
        {"curves", ecm_find_divisor, curves},
        {"p - 1", smooth_order_find_divisor, pm1_params(1e6)},
        {"p + 1", smooth_order_find_divisor, pp1_params(1e6)},
    };
    for (const auto &row : rows)
        EXPECT_FALSE(method_divisor(d, row.find, m, row.params)) << row.name << " gave " << d.str();
}

} // namespace
