// SPDX-License-Identifier: BSD-2-Clause
// What brovanten-factor says on standard error: the verbose steps, and on a
// terminal the progress line of large numbers.
#include "support/factor_harness.h"
#include "support/harness.h"

#include "factor/command/progress_display.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// A prime part below 2^64 is said to be prime, one above it probable:
// 3 times the largest prime below 2^64, and 3 times the first above.
TEST(progress, primes_below_2_64_are_said_prime)
{
    cli_result below = run_factor({"-v", "55340232221128654671"});
    EXPECT_NE(below.err.find("  part 2 of 2 (64 bits) is prime\n"), std::string::npos) << below.err;
    cli_result above = run_factor({"-v", "55340232221128654887"});
    EXPECT_EQ(above.out, "55340232221128654887: 3 18446744073709551629\n");
    EXPECT_NE(above.err.find("  part 2 of 2 (65 bits) is a probable prime\n"), std::string::npos)
        << above.err;
    // One prime factor in the singular.
    EXPECT_NE(above.err.find("brovanten-factor: 66 bits, 1 prime factor below 100000\n"),
              std::string::npos)
        << above.err;
}

// On a terminal a long number gets a progress line, cleared before the
// result; elsewhere standard error stays quiet.
TEST(progress, progress_line_only_on_a_terminal)
{
    big p, q, n;
    prime_above_power_of_two(p, 600);
    prime_above_power_of_two(q, 500);
    mpz_mul(n, p, q);
    cli_result quiet = run_factor({n.str()});
    EXPECT_EQ(quiet.err, "");
    cli_result shown = run_factor({n.str()}, "", true);
    EXPECT_EQ(shown.out, quiet.out);
    std::string start = "\rbrovanten-factor: part 1 of 1 (" +
                        std::to_string(mpz_sizeinbase(n, 2)) + " bits), ";
    EXPECT_TRUE(starts_with(shown.err, start)) << shown.err;
    // A part above 700 bits gets the curves of 15 digits by default, and
    // the line counts them against the level's 25.
    EXPECT_NE(shown.err.find("ECM 15 digits, curve "), std::string::npos) << shown.err;
    EXPECT_NE(shown.err.find(" of 25"), std::string::npos) << shown.err;
    EXPECT_EQ(shown.err.substr(shown.err.size() - 4), "\r\033[K");
}

// The count of small prime factors is with their powers, and the bits are N's.
TEST(progress, verbose_counts)
{
    // 2^13 brings N above 2^64, past the word-size path.
    std::vector<std::string> primes(13, "2");
    primes.insert(primes.end(), {"3", "100981", "201961", "302941"});
    std::string n = product(primes);
    big b(n);
    cli_result r = run_factor({"-v", "-s", "3", n});
    std::string start = "brovanten-factor: seed 3\nbrovanten-factor: " +
                        std::to_string(mpz_sizeinbase(b, 2)) + " bits, 14 prime factors below 100000\n";
    EXPECT_TRUE(starts_with(r.err, start)) << r.err;
    // 2^13, 3 and the Carmichael number are the parts after trial division.
    EXPECT_NE(r.err.find("  part 3 of 3 (53 bits)"), std::string::npos) << r.err;
    EXPECT_EQ(r.out, factor_line(n, primes));
}

// Each split says the test that found it by its own number and the count
// of divisors of that step alone.
TEST(progress, verbose_names_the_test_that_split)
{
    const struct {
        const char *n, *seed, *said;
    } rows[] = {
        // The Carmichael number 64919443 * 74193649 * 102016267: the second
        // strong test of part 1 splits off one prime, then rho finds the
        // two primes of the 53-bit rest.
        {"491372609257029241186369", "1",
         "  part 1 of 1 (79 bits): strong test 2 found 1 divisor\n"
         "  part 1 of 2 (53 bits): word-size rho found 2 divisors\n"},
        // psi_13, a strong pseudoprime to every prime base up to 37: with
        // this seed the random bases of attempts 2 and 4 miss, and the first
        // matrix test, which has every fifth attempt, splits it.
        {"3317044064679887385961981", "27",
         "  part 1 of 1 (82 bits): matrix test 1 found 1 divisor\n"},
        // The Carmichael number 1300037411 * 11700336691 * 16900486331
        // (gp: each p - 1 divides N - 1): base 3, the third strong test,
        // splits off one prime; the composite piece goes on with the fourth
        // strong test, not past the strong tests to a matrix test.
        {"257071192111425191833400943331", "2",
         "  part 1 of 1 (98 bits): strong base 3 test 3 found 1 divisor\n"
         "  part 1 of 2 (34 bits) is prime\n"
         "  part 2 of 2 (65 bits): strong test 4 found 1 divisor\n"},
    };
    for (const auto &row : rows) {
        cli_result r = run_factor({"-v", "-s", row.seed, row.n});
        EXPECT_NE(r.err.find(row.said), std::string::npos) << r.err;
    }
}

// A count of none is plural: 2^128 + 51 is prime (PARI/GP), so no prime
// below 100000 divides it.
TEST(progress, verbose_counts_none_as_plural)
{
    cli_result r = run_factor({"-v", "-s", "3", "340282366920938463463374607431768211507"});
    EXPECT_TRUE(starts_with(r.err, "brovanten-factor: seed 3\nbrovanten-factor: 129 bits, 0 prime "
                                   "factors below 100000\n"))
        << r.err;
}

// Below 2^64 the word-size path does it all at once, and -v names the
// methods that found the primes, in one line.
TEST(progress, word_size_numbers_at_once)
{
    const struct {
        const char *n, *out, *said;
    } rows[] = {
        // Two primes of 32 bits: beyond trial division, split by rho.
        {"9223372116311670949", "9223372116311670949: 2147483659 4294967311\n",
         "64 bits, below 2^64: 2 prime factors by rho and strong tests"},
        // 2^63: one prime factor, 63 times.
        {"9223372036854775808", nullptr, "64 bits, below 2^64: 63 prime factors by trial division"},
        // The largest prime below 2^64: one prime factor, proven by the tests.
        {"18446744073709551557", "18446744073709551557: 18446744073709551557\n",
         "64 bits, below 2^64: 1 prime factor by strong tests"},
        // The square of the largest prime below 2^32.
        {"18446744030759878681", "18446744030759878681: 4294967291 4294967291\n",
         "64 bits, below 2^64: 2 prime factors by a square root and strong tests"},
        // Three methods: 3 by trial division, then p q with p and q the
        // first primes above 2^30, split by rho and each proven by the
        // tests.
        {"3458764546032795711", "3458764546032795711: 3 1073741827 1073741831\n",
         "62 bits, below 2^64: 3 prime factors by trial division, rho and strong tests"},
        // 3 (p q)^2 with p = 40009 and q = 40013: 3 by trial division, then
        // p q as a square root, split by rho into primes below 2^20.
        {"7688451447017801067", "7688451447017801067: 3 40009 40009 40013 40013\n",
         "63 bits, below 2^64: 5 prime factors by trial division, a square root and rho"},
    };
    for (const auto &r : rows) {
        cli_result got = run_factor({"-v", "-s", "4", r.n});
        if (r.out != nullptr) {
            EXPECT_EQ(got.out, r.out);
        }
        EXPECT_EQ(got.err, std::string("brovanten-factor: seed 4\nbrovanten-factor: ") + r.said +
                               "\n");
    }
}

// On a terminal the progress line shows once a number has worked past
// the threshold (a second by default), whatever its size; a number done
// before it leaves standard error clean.
TEST(progress, progress_line_after_the_threshold)
{
    std::string p1024 = prime_above(1023), p200 = prime_above(199);
    cli_result quick = run_factor({p1024}, "", true, 1, 1.0);
    EXPECT_EQ(quick.out, p1024 + ": " + p1024 + "\n");
    EXPECT_EQ(quick.err, "");
    cli_result at_once = run_factor({p200}, "", true, 1, 0);
    EXPECT_EQ(at_once.out, p200 + ": " + p200 + "\n");
    EXPECT_TRUE(starts_with(at_once.err, "\rbrovanten-factor: part 1 of 1 (200 bits), "))
        << at_once.err;
    EXPECT_EQ(at_once.err.substr(at_once.err.size() - 4), "\r\033[K");
}

// What a view on a terminal of `width` columns (0: unknown) writes for
// 2^4095, a 4096-bit number of 1234 digits whose line shows at once;
// `during` runs between the number's start and its end.
std::string written_for_4096_bits(int width,
                                  const std::function<void(progress_view &, const factor_observer &)> &during)
{
    std::FILE *err = std::tmpfile();
    if (err == nullptr)
        return "no temporary file";
    progress_view view;
    progress_start(view, err, false, true, 0);
    view.width = width;
    big n;
    mpz_ui_pow_ui(n, 2, 4095);
    factor_observer observe = progress_for_number(view, n);
    during(view, observe);
    progress_number_done(view);
    progress_finish(view);
    std::rewind(err);
    std::string written;
    for (int c; (c = std::fgetc(err)) != EOF;)
        written += static_cast<char>(c);
    std::fclose(err);
    return written;
}

// The line is cut to one column less than the terminal's width, so that it
// never reaches the last column (where a terminal may wrap at once and the
// next redraw lands on a new line). The first strong test of a 4096-bit
// part makes a line of exactly 80 characters.
TEST(progress, progress_line_cut_short_of_the_last_column)
{
    const std::string text =
        "brovanten-factor: part 1 of 1 (4096 bits), strong base 2 test 1, attempt 1 of 22";
    ASSERT_EQ(text.size(), 80u);
    const struct {
        int width;
        std::size_t shown;
    } rows[] = {{79, 78}, {80, 79}, {81, 80}, {0, 80}};
    for (const auto &row : rows) {
        std::string written =
            written_for_4096_bits(row.width, [](progress_view &, const factor_observer &observe) {
                factor_note first{};
                first.event = factor_event::test;
                first.part = first.parts = 1;
                first.bits = 4096;
                first.method = method_id::strong_test;
                first.base = 2;
                first.round = 1;
                first.count = 1;
                first.of = 22;
                observe(first);
            });
        // Every drawing shows the same text, then the line is cleared.
        std::string drawn = "\r" + text.substr(0, row.shown) + "\033[K";
        EXPECT_TRUE(starts_with(written, drawn)) << row.width << ": " << written;
        for (std::size_t at = 0; at < written.size();) {
            if (written.compare(at, 4, "\r\033[K") == 0) {
                at += 4;
                continue;
            }
            ASSERT_EQ(written.compare(at, drawn.size(), drawn), 0) << row.width << ": " << written;
            at += drawn.size();
        }
    }
}

// Before its first note a number's line says its size in bits, drawn by
// the ticker while no step has spoken yet.
TEST(progress, progress_line_before_the_first_note)
{
    std::string written = written_for_4096_bits(0, [](progress_view &view, const factor_observer &) {
        auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (bool shown = false; !shown && std::chrono::steady_clock::now() < give_up;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            std::lock_guard<std::mutex> hold(view.lock);
            shown = view.line_shown;
        }
    });
    EXPECT_TRUE(starts_with(written, "\rbrovanten-factor: part 1 of 1 (4096 bits), starting\033[K"))
        << written;
}

} // namespace
