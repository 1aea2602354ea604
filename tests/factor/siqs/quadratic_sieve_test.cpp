// SPDX-License-Identifier: BSD-2-Clause
// The quadratic sieve as a whole run: semiprimes with known factors (from
// PARI/GP), the same run on any number of threads, the watch and the stop,
// the figures of a run, and the inputs it must handle without sieving.
#include "support/harness.h"

#include "sieve_fixture.h"

#include "factor/siqs/params.h"
#include "factor/siqs/quadratic_sieve.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

namespace {

void expect_split(const semiprime &c, unsigned threads)
{
    big n(c.n), d;
    siqs_verdict v = siqs_find_divisor(d.v, n.v, threads, 1);
    ASSERT_EQ(v, siqs_verdict::found) << c.n;
    EXPECT_TRUE(d.str() == c.p || d.str() == c.q) << c.n << " gave " << d.str();
}

class siqs_quick : public ::testing::TestWithParam<semiprime> {};
TEST_P(siqs_quick, splits_the_semiprime) { expect_split(GetParam(), 1); }
INSTANTIATE_TEST_SUITE_P(digits, siqs_quick, ::testing::ValuesIn(quick),
                         [](const auto &info) { return std::to_string(std::string(info.param.n).size()); });

TEST(siqs, same_run_on_any_number_of_threads)
{
    big n(quick[4].n);
    siqs_figures one{};
    big d1;
    ASSERT_EQ(siqs_find_divisor(d1.v, n.v, 1, 42, {}, &one), siqs_verdict::found);
    for (unsigned threads : {2u, 3u}) {
        siqs_figures f{};
        big d;
        ASSERT_EQ(siqs_find_divisor(d.v, n.v, threads, 42, {}, &f), siqs_verdict::found);
        EXPECT_EQ(d.str(), d1.str()) << threads << " threads";
        EXPECT_EQ(f.polynomials, one.polynomials) << threads << " threads";
        EXPECT_EQ(f.fulls, one.fulls);
        EXPECT_EQ(f.partials, one.partials);
        EXPECT_EQ(f.cycles, one.cycles);
        EXPECT_EQ(f.columns, one.columns);
    }
    // Another seed takes other polynomials.
    siqs_figures other{};
    big d2;
    ASSERT_EQ(siqs_find_divisor(d2.v, n.v, 1, 43, {}, &other), siqs_verdict::found);
    EXPECT_NE(other.polynomials * 1000003 + other.partials, one.polynomials * 1000003 + one.partials);
}

TEST(siqs, inputs_handled_before_any_sieving)
{
    const struct {
        const char *n, *divisor;
    } cases[] = {
        // even
        {"1000000000000000000000000000000000012398", "2"},
        // the square of a prime of 25 digits
        {"1000000000000000000001602000000000000000000641601", "1000000000000000000000801"},
        // 1009, a prime of the factor base, times a prime of 40 digits
        {"1009000000000000000000000000000000012508573", "1009"},
    };
    for (const auto &c : cases) {
        big n(c.n), d;
        EXPECT_EQ(siqs_find_divisor(d.v, n.v, 1, 1), siqs_verdict::found) << c.n;
        EXPECT_EQ(d.str(), c.divisor) << c.n;
    }
}

TEST(siqs, small_numbers_end_either_way)
{
    // Too small for a sieve of this size: found or given up, never a wrong
    // divisor, never a hang.
    for (const char *text : {"1000036000099", "999985999949", "100000980001501", "4611686014132420609"}) {
        big n(text), d;
        siqs_verdict v = siqs_find_divisor(d.v, n.v, 1, 1);
        if (v == siqs_verdict::found) {
            EXPECT_TRUE(mpz_cmp_ui(d.v, 1) > 0 && mpz_cmp(d.v, n.v) < 0 && mpz_divisible_p(n.v, d.v))
                << text;
        } else {
            EXPECT_EQ(v, siqs_verdict::failed) << text;
        }
    }
}

TEST(siqs, the_watch_stops_it)
{
    big n(quick[5].n), d;
    int calls = 0;
    siqs_watch watch = [&calls](unsigned long found, unsigned long needed) {
        EXPECT_LT(found, needed);
        return ++calls < 3;
    };
    EXPECT_EQ(siqs_find_divisor(d.v, n.v, 2, 1, watch), siqs_verdict::stopped);
    EXPECT_EQ(calls, 3);
}

// A stop already asked when the sieve starts: on one thread the first
// batch is cut short at once, on two the merging thread finds the stop
// while it waits for a batch. Either way the verdict is "stopped", never
// "failed" or a divisor.
TEST(siqs, a_stop_asked_before_the_start_is_a_stop)
{
    big n("155940790056930336037017790805614902874589236180317416158379"), d;
    for (unsigned threads : {1u, 2u, 3u}) {
        std::atomic<bool> stop{true};
        EXPECT_EQ(siqs_find_divisor(d.v, n.v, threads, 1, {}, nullptr, nullptr, &stop),
                  siqs_verdict::stopped)
            << threads << " threads";
    }
}

TEST(siqs, a_stop_from_another_thread_ends_it_soon)
{
    // 60 digits take a second or more; the stop comes after a few
    // milliseconds, so a sieve that ignored it would end with a divisor.
    big n("155940790056930336037017790805614902874589236180317416158379"), d;
    for (unsigned threads : {1u, 2u}) {
        std::atomic<bool> stop{false};
        std::thread stopper([&stop] {
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
            stop = true;
        });
        siqs_verdict v = siqs_find_divisor(d.v, n.v, threads, 1, {}, nullptr, nullptr, &stop);
        stopper.join();
        EXPECT_EQ(v, siqs_verdict::stopped) << threads << " threads";
    }
}

// The whole sieve with two large primes a relation, where the table has
// them only from 85 digits.
TEST(siqs, splits_with_two_large_primes)
{
    siqs_params p = siqs_params_for(150);
    p.double_large = true;
    p.threshold_bits = 1.9;
    big n(quick[5].n), d;
    siqs_figures f{};
    ASSERT_EQ(siqs_find_divisor(d.v, n.v, 1, 1, {}, &f, &p), siqs_verdict::found);
    EXPECT_TRUE(d.str() == quick[5].p || d.str() == quick[5].q) << d.str();
    EXPECT_GT(f.cycles, 0u);
}

// The figures of a run (those -v shows) against facts of any sound run:
// each relation kept was a candidate; a cycle uses up partial relations, so
// there are never more cycles than partials; the sieve waits for more full
// relations and cycles than base primes, which the watch saw last; the
// matrix has at most a row per base prime and a column per full relation
// or cycle, and more columns than rows; and every A gives the same count
// of polynomials, at least two. With the large-prime bound at the largest
// base prime no partial relation can exist: the primes above the base are
// all above that bound.
TEST(siqs, figures_of_a_run_add_up)
{
    const semiprime &c = quick[2];
    big n(c.n), d;
    for (unsigned large_mult : {0u, 1u}) {
        siqs_params p = siqs_params_for(mpz_sizeinbase(n.v, 2));
        if (large_mult != 0)
            p.large_mult = large_mult;
        unsigned long calls = 0, last = 0;
        siqs_watch watch = [&](unsigned long found, unsigned long) {
            ++calls;
            last = found;
            return true;
        };
        siqs_figures f{};
        ASSERT_EQ(siqs_find_divisor(d.v, n.v, 1, 1, watch, &f, &p), siqs_verdict::found);
        EXPECT_TRUE(d.str() == c.p || d.str() == c.q) << d.str();
        const std::string at = "large-prime multiplier " + std::to_string(p.large_mult);
        EXPECT_GE(f.candidates, f.fulls + f.partials) << at;
        EXPECT_LE(f.cycles, f.partials) << at;
        EXPECT_EQ(f.fulls + f.cycles, last) << at;
        EXPECT_GT(f.fulls + f.cycles, f.base_size) << at;
        EXPECT_LE(f.rows, f.base_size) << at;
        EXPECT_GT(f.columns, f.rows) << at;
        EXPECT_LE(f.columns, f.fulls + f.cycles) << at;
        ASSERT_GT(calls, 0u);
        EXPECT_EQ(f.polynomials % calls, 0u) << f.polynomials << " polynomials, " << calls << " A";
        EXPECT_GE(f.polynomials / calls, 2u) << at;
        if (large_mult == 1) {
            EXPECT_EQ(f.partials, 0u);
            EXPECT_EQ(f.cycles, 0u);
        } else {
            EXPECT_GT(f.partials, 0u);
        }
    }
}

// A base of 20 primes for a 12-digit number leaves few choices of A, and
// they run out before there are relations enough: the sieve says so, on
// one thread as on several, and after the same polynomials.
TEST(siqs, ends_when_its_a_values_run_out_on_any_number_of_threads)
{
    big n("399242879549"), d; // 465917 * 856897
    siqs_params p = siqs_params_for(mpz_sizeinbase(n.v, 2));
    p.fb_size = 20;
    p.half_interval = 2048;
    siqs_figures one{};
    ASSERT_EQ(siqs_find_divisor(d.v, n.v, 1, 1, {}, &one, &p), siqs_verdict::failed);
    EXPECT_GT(one.polynomials, 0u);
    for (unsigned threads : {2u, 3u}) {
        siqs_figures f{};
        EXPECT_EQ(siqs_find_divisor(d.v, n.v, threads, 1, {}, &f, &p), siqs_verdict::failed)
            << threads << " threads";
        EXPECT_EQ(f.polynomials, one.polynomials) << threads << " threads";
    }
}

// On a base of 30 primes a 20-digit number has few smooth values, which
// polynomial after polynomial finds again: the first matrix often gives
// only trivial squares, and the relations sieved after it mend that.
TEST(siqs, a_small_base_sieves_on_when_the_first_matrix_gives_nothing)
{
    const semiprime &c = quick[0];
    big n(c.n), d;
    siqs_params p = siqs_params_for(mpz_sizeinbase(n.v, 2));
    p.fb_size = 30;
    p.half_interval = 2048;
    int found = 0;
    for (std::uint64_t seed = 1; seed <= 16; ++seed) {
        if (siqs_find_divisor(d.v, n.v, 1, seed, {}, nullptr, &p) != siqs_verdict::found)
            continue;
        EXPECT_TRUE(d.str() == c.p || d.str() == c.q) << d.str();
        ++found;
    }
    EXPECT_GE(found, 12);
}

// Numbers with no divisor strictly between 1 and themselves: the sieve
// says it found none, even for 1, 2 and a prime among those its factor
// base would hold.
TEST(siqs, inputs_without_a_proper_divisor_fail)
{
    for (const char *text : {"1", "2", "101", "1000003"}) {
        big n(text), d;
        EXPECT_EQ(siqs_find_divisor(d.v, n.v, 1, 1), siqs_verdict::failed) << text << " gave " << d.str();
    }
}

} // namespace
