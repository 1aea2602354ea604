// SPDX-License-Identifier: BSD-2-Clause
// A level of curves raced over remote slots: whichever curve ends first,
// the divisor is that of the lowest-numbered curve that splits, as the
// curves run in turn find it; a slot that cannot run its curve hands it
// back; a stop ends the race with nothing.
#include "support/factor_harness.h"
#include "support/harness.h"

#include "factor/methods/curves.h"
#include "factor/methods/gmp_ecm.h"
#include "factor/methods/seeds.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <set>
#include <thread>

namespace {

// Slots run by the calling thread. Curves numbered below `slow_below`
// first wait, so that later curves end first; with `refuse`, the slot
// runs nothing.
class threads_as_curves : public curve_remote {
public:
    threads_as_curves(unsigned slots, bool refuse) : slots_(slots), refuse_(refuse) {}
    unsigned slots() override { return slots_; }
    bool run_curve(unsigned, mpz_t divisor, bool &split, const mpz_t m, double b1,
                   std::uint64_t start, const std::atomic<bool> &cancel) override
    {
        if (refuse_)
            return false;
        ++runs;
        if (slow_starts.count(start) != 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
        split = gmp_ecm_run(divisor, m, gmp_ecm_method::curve, b1, start, &cancel);
        if (split && stop_on_split != nullptr)
            *stop_on_split = true;
        return !cancel.load();
    }
    std::set<std::uint64_t> slow_starts;
    // Set as a split comes back: a stop that comes with the find.
    std::atomic<bool> *stop_on_split = nullptr;
    std::atomic<unsigned> runs{0};

private:
    unsigned slots_;
    bool refuse_;
};

TEST(curves, a_race_finds_what_the_curves_in_turn_find)
{
    // Three primes of 10, 11 and 12 digits (PARI/GP: setrand(4) and
    // randomprime): the curves of 15 digits find one or another, and often
    // more than one curve splits.
    big m(product({"5144026031", "71850775541", "425733502511"}));
    method_params params = ecm_level_params(0);
    // Curves the remote slots ran, over the seeds: a split by this
    // process's first curve may end a race before a slot starts one.
    unsigned remote_runs = 0;
    for (unsigned long seed = 1; seed <= 4; ++seed) {
        method_outcome alone;
        method_outcome_init(alone);
        method_figures figures{};
        method_call call{seed, nullptr, 1, nullptr, {}};
        bool split = ecm_find_divisor(alone, m.v, params, call, figures);
        for (unsigned slots : {1u, 3u}) {
            for (bool refuse : {false, true}) {
                threads_as_curves remote(slots, refuse);
                // The first three curves are slow where they run remotely.
                for (int k = 1; k <= 3; ++k)
                    remote.slow_starts.insert(part_seed(seed, m.v, params.seed_index + k));
                remote_help help{nullptr, &remote};
                method_call raced{seed, nullptr, 1, nullptr, {}, &help};
                method_outcome found;
                method_outcome_init(found);
                method_figures f{};
                std::string which = "seed " + std::to_string(seed) + ", " +
                                    std::to_string(slots) + " slots" +
                                    (refuse ? ", refusing" : "");
                ASSERT_EQ(ecm_find_divisor(found, m.v, params, raced, f), split) << which;
                if (split) {
                    ASSERT_EQ(found.found_count, alone.found_count) << which;
                    EXPECT_EQ(mpz_cmp(found.found[0], alone.found[0]), 0) << which;
                }
                if (refuse) {
                    EXPECT_EQ(remote.runs.load(), 0u) << which;
                }
                remote_runs += remote.runs.load();
                method_outcome_clear(found);
            }
        }
        method_outcome_clear(alone);
    }
    EXPECT_GT(remote_runs, 0u);
}

// A level that finds nothing counts every curve once, whatever the slots.
TEST(curves, a_race_that_finds_nothing_counts_each_curve)
{
    // Two primes of 40 digits (the harness's): no curve of 15 digits splits it.
    big m(product({random_prime(133, 3), random_prime(133, 4)}));
    for (unsigned slots : {1u, 3u}) {
        threads_as_curves remote(slots, false);
        remote_help help{nullptr, &remote};
        unsigned long most = 0;
        method_call call{1, nullptr, 1, nullptr, {}, &help};
        call.watch = [&](const method_figures &f) { most = std::max(most, f.done); };
        method_outcome found;
        method_outcome_init(found);
        method_figures f{};
        EXPECT_FALSE(ecm_find_divisor(found, m.v, ecm_level_params(0), call, f)) << slots;
        EXPECT_EQ(f.done, 25u) << slots;
        EXPECT_EQ(f.needed, 25u) << slots;
        EXPECT_EQ(most, 25u) << slots;
        method_outcome_clear(found);
    }
}

// A stop is a stop even when it comes with a split: the race finds nothing.
TEST(curves, a_stop_that_comes_with_a_split_finds_nothing)
{
    big m(product({"5144026031", "71850775541", "425733502511"}));
    int stopped = 0;
    for (unsigned long seed = 1; seed <= 6; ++seed) {
        threads_as_curves remote(3, false);
        std::atomic<bool> stop{false};
        remote.stop_on_split = &stop;
        remote_help help{nullptr, &remote};
        method_call call{seed, &stop, 1, nullptr, {}, &help};
        method_outcome found;
        method_outcome_init(found);
        method_figures f{};
        bool split = ecm_find_divisor(found, m.v, ecm_level_params(0), call, f);
        if (stop.load()) {
            ++stopped;
            EXPECT_FALSE(split) << seed;
            EXPECT_EQ(found.found_count, 0) << seed;
        }
        method_outcome_clear(found);
    }
    EXPECT_GT(stopped, 0);
}

TEST(curves, a_stop_ends_the_race_with_nothing)
{
    // Two primes of 40 digits (PARI/GP): no curve of 15 digits splits it.
    big m(product({random_prime(133, 3), random_prime(133, 4)}));
    threads_as_curves remote(2, false);
    remote_help help{nullptr, &remote};
    std::atomic<bool> stop{false};
    method_call call{1, &stop, 1, nullptr, {}, &help};
    call.watch = [&](const method_figures &f) {
        if (f.done >= 3)
            stop = true;
    };
    method_outcome found;
    method_outcome_init(found);
    method_figures f{};
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(ecm_find_divisor(found, m.v, ecm_level_params(2), call, f));
    EXPECT_EQ(found.found_count, 0);
    EXPECT_LT(f.done, 240u);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
    method_outcome_clear(found);
}

} // namespace
