// SPDX-License-Identifier: BSD-2-Clause
// Fermat's method with small multipliers on the shapes it is for, with
// their factors from PARI/GP (nextprime and isprime): p (2p + 3), found by
// the multiplier 8; p (3p - 2), by 12; the Chernick cofactor
// (12k + 1)(18k + 1), by 24; q near 250 p, by 1000; a part with a square
// factor. A product of
// primes of 100 and 110 bits stands near no small ratio: nothing is found
// within the multipliers, and nothing false. Then the whole command: such
// a number comes apart with the attempts and rho turned off.
#include "support/factor_harness.h"
#include "support/harness.h"

#include "factor/methods/fermat.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <utility>

namespace {

// p = nextprime(10^40), q = nextprime(250 p) = 250 p + 9: the multiplier
// 4 * 250 = 1000 finds it, near the top of the default's 1024.
const std::string far_p = "10000000000000000000000000000000000000121",
                  far_q = "2500000000000000000000000000000000000030259";

TEST(fermat, near_a_small_ratio)
{
    const struct {
        const char *name;
        std::vector<std::string> factors;
        unsigned long multipliers;
        bool splits;
    } rows[] = {
        {"p (2p + 3)",
         {"100000000000000000000000000000000000000000000000000000000000000000000000000001879",
          "200000000000000000000000000000000000000000000000000000000000000000000000000003761"},
         8, true},
        {"p (2p + 3), one multiplier short",
         {"100000000000000000000000000000000000000000000000000000000000000000000000000001879",
          "200000000000000000000000000000000000000000000000000000000000000000000000000003761"},
         7, false},
        {"p (3p - 2)",
         {"30000000000000000000000000000000000000000000000000000000000000000018281",
          "90000000000000000000000000000000000000000000000000000000000000000054841"},
         12, true},
        {"a Chernick cofactor (12k + 1)(18k + 1)",
         {"120000000000000000000000000000000000390721", "180000000000000000000000000000000000586081"},
         24, true},
        {"q near 250 p, by 1000", {far_p, far_q}, 1000, true},
        {"q near 250 p, one multiplier short", {far_p, far_q}, 999, false},
        {"p^2 q", {"1267650600228229401496703205653", "1267650600228229401496703205653", "3"}, 3, true},
        {"no small ratio", {"1267650600228229401496703205653", "1298074214633706907132624082305051"},
         1024, false},
    };
    for (const auto &row : rows) {
        big m(product(row.factors)), d;
        bool split = method_divisor(d, fermat_find_divisor, m, fermat_params(row.multipliers));
        EXPECT_EQ(split, row.splits) << row.name;
        if (split) {
            EXPECT_GT(mpz_cmp_ui(d.v, 1), 0) << row.name;
            EXPECT_LT(mpz_cmp(d, m), 0) << row.name;
            EXPECT_TRUE(mpz_divisible_p(m, d)) << row.name;
        }
    }
}

// A stop asked before the call ends it at the first look at the stop
// flag, multiplier 256, before the 1000 that q near 250 p needs.
TEST(fermat, a_stop_ends_it)
{
    big m(product({far_p, far_q})), d;
    std::atomic<bool> stop{true};
    method_call call{1, &stop, 1, nullptr, {}};
    EXPECT_FALSE(method_divisor(d, fermat_find_divisor, m, fermat_params(1024), call));
    stop = false;
    EXPECT_TRUE(method_divisor(d, fermat_find_divisor, m, fermat_params(1024), call));
}

// A stop raised while the multipliers run ends them at the next look at the
// flag: a hundred million of them on a 60-digit number near no small
// ratio (PARI/GP) would take half a minute.
TEST(fermat, a_stop_during_the_call_ends_it)
{
    // 340983958786144583280410717369 * 457325883047571611228815516291
    big m(std::string("155940790056930336037017790805614902874589236180317416158379")), d;
    std::atomic<bool> stop{false};
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        stop = true;
    });
    auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(method_divisor(d, fermat_find_divisor, m, fermat_params(100000000),
                                {1, &stop, 1, nullptr, {}}));
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

// With the default's multipliers and every other method off, both shapes
// come apart, in the step's own words.
TEST(fermat, a_step_of_the_command)
{
    const std::string p = "100000000000000000000000000000000000000000000000000000000000000000000000000001879",
                      q = "200000000000000000000000000000000000000000000000000000000000000000000000000003761";
    factor_budget only_fermat{};
    only_fermat.fermat_multipliers = default_budget.fermat_multipliers;
    parts_fixture f;
    for (const auto &[small, large] : {std::pair{p, q}, std::pair{far_p, far_q}}) {
        std::string steps;
        big n(product({small, large}));
        EXPECT_TRUE(factor_into(f, n, 1, only_fermat, [&steps](const factor_note &note) {
            if (note.event == factor_event::split)
                steps += note_words(note) + " split; ";
        }));
        EXPECT_EQ(parts_text(f.parts), small + "^1 " + large + "^1 ");
        EXPECT_EQ(steps, "Fermat split; ");
    }
}

} // namespace
