// SPDX-License-Identifier: BSD-2-Clause
// --trial=B: trial division by the primes below B and nothing else, as
// PARI/GP's factor(N, B): the same factors with the same powers on every
// line. What trial division leaves is prime below B^2; a perfect power r^k
// there is taken as r, k times; past the primes below 2^14 it is checked
// for primality when the check costs less than the division still to
// come. Otherwise it is in parentheses, untested, or in brackets when the
// check found it composite. Known answers from factor(N, B).
#include "support/factor_harness.h"
#include "support/harness.h"

#include "factor/steps/trial_division.h"

#include <gtest/gtest.h>

#include <atomic>

#include <string>
#include <vector>

namespace {

struct trial_case {
    const char *name;
    const char *bound;
    const char *n;
    const char *out;
    int status;
};

const trial_case trial_cases[] = {
    // factor(561, 12): 17 is left, below 12^2, so prime.
    {"the last prime below the square", "12", "561", "561: 3 11 17\n", 0},
    // factor(561, 11) = [3; 187]: 11 is not below 11, and 187 > 11^2.
    {"the bound itself is not tried", "11", "561", "561: 3 (187)\n", 1},
    {"no prime below 2", "2", "561", "561: (561)\n", 1},
    // factor(1024, 2) = 2^10: no division, a perfect power of a prime.
    {"no prime below 2, a power of 2", "2", "1024", "1024: 2 2 2 2 2 2 2 2 2 2\n", 0},
    {"2 only", "3", "1024", "1024: 2 2 2 2 2 2 2 2 2 2\n", 0},
    // factor(9, 3) = 3^2: 3 is not tried, but 9 is its square.
    {"a square at the bound", "3", "9", "9: 3 3\n", 0},
    {"a square below the bound", "4", "9", "9: 3 3\n", 0},
    {"zero and one", "100", "0", "0:\n", 0},
    {"one", "100", "1", "1:\n", 0},
    // 2^64 + 1 = 274177 * 67280421310721; the cofactor is far above the
    // square of the bound and stays untested.
    {"a cofactor above the square", "274178", "18446744073709551617",
     "18446744073709551617: 274177 (67280421310721)\n", 1},
    // Past 2^14 a check of 2^64 + 1 costs less than the primes up to
    // 274177: it is found composite.
    {"a prime just below the bound", "274177", "18446744073709551617",
     "18446744073709551617: [18446744073709551617]\n", 1},
    // 2^10 * 3^5 * 97 * 65537^2: the powers are taken out whole.
    {"powers", "65538", "103669517983435776",
     "103669517983435776: 2 2 2 2 2 2 2 2 2 2 3 3 3 3 3 97 65537 65537\n", 0},
    // What trial division leaves is a perfect power: factor(N, B) gives
    // 3 * 1009^2, 2 * 101^2, 3 * 1013^3, 12^5, 3 * 1022117^2 and
    // 2^2 * 3 * 77^3; the roots 12, 1022117 and 77 are composite.
    {"the square of the bound", "1009", "3054243", "3054243: 3 1009 1009\n", 0},
    {"a square past the bound", "100", "20402", "20402: 2 101 101\n", 0},
    {"a cube past the bound", "1009", "3118527591", "3118527591: 3 1013 1013 1013\n", 0},
    {"a power of a composite, nothing divided", "2", "248832",
     "248832: (12) (12) (12) (12) (12)\n", 1},
    {"a square of a composite", "1009", "3134169485067",
     "3134169485067: 3 (1022117) (1022117)\n", 1},
    {"a cube of a composite", "5", "5478396", "5478396: 2 2 3 (77) (77) (77)\n", 1},
    // factor(3 * 1009 * 1013, 1009) = 3 * 1022117: no perfect power, left
    // whole.
    {"a composite left whole", "1009", "3066351", "3066351: 3 (1022117)\n", 1},
    // 2^64 * 3^40 with B = 3: 2 divides, and 3^40 is a power.
    {"a power left by the division", "3", "224269343257001716702690972139746492416",
     "224269343257001716702690972139746492416: "
     "2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 "
     "2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 2 "
     "3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3 3\n", 0},
    // nextprime(10^99) with B = 10^9: the check after the primes below
    // 2^14 finds it prime, at once, where the division would take seconds
    // and leave it untested.
    {"a prime found by its check", "1000000000",
     "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000289",
     "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000289: "
     "1000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000289\n", 0},
    // 3 * 10000019 * nextprime(10^24) with B = 10^8: the check after the
    // small primes finds the rest composite; once 10000019 is out the rest
    // is checked again and found prime.
    {"a prime left once a large prime is out", "100000000", "30000057000000000000000210000399",
     "30000057000000000000000210000399: 3 10000019 1000000000000000000000007\n", 0},
    // 16411 * 100003^2 * nextprime(10^24) with B = 200000: checked
    // composite after the primes below 2^14 and after 16411; prime once
    // 100003^2 is out.
    {"checked again after every prime taken out", "200000", "164119846747699000000001148838927233893",
     "164119846747699000000001148838927233893: 16411 100003 100003 1000000000000000000000007\n", 0},
    // 3 * nextprime(10^24)^2 with B = 10^8: the square of a prime, found
    // by the check; at the end of the division its root would be
    // untested.
    {"the square of a prime found by the check", "100000000",
     "3000000000000000000000042000000000000000000000147",
     "3000000000000000000000042000000000000000000000147: 3 1000000000000000000000007 1000000000000000000000007\n", 0},
};

void PrintTo(const trial_case &c, std::ostream *os)
{
    *os << c.name;
}

class trial_division : public ::testing::TestWithParam<trial_case> {};

TEST_P(trial_division, output_and_status)
{
    const trial_case &c = GetParam();
    cli_result r = run_factor({std::string("--trial=") + c.bound, c.n});
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.status, c.status);
    EXPECT_EQ(r.err, "");
}

INSTANTIATE_TEST_SUITE_P(factor, trial_division, ::testing::ValuesIn(trial_cases),
                         [](const auto &info) { return test_name(info.param.name); });

// 10^100000 - 1, a hundred thousand digits, read, divided by every prime
// below 100000 and printed, in milliseconds: factor(10^100000 - 1, 100000)
// gives 3^2 and these primes, and a cofactor of 99894 digits.
TEST(trial_division, a_hundred_thousand_digits)
{
    const std::vector<std::string> primes = {
        "3",     "3",     "11",    "17",    "41",    "73",    "101",   "137",   "251",
        "271",   "353",   "401",   "449",   "641",   "751",   "1201",  "1409",  "1601",
        "3541",  "4001",  "4801",  "5051",  "9091",  "16001", "21001", "21401", "24001",
        "25601", "27961", "37501", "43201", "60101", "69857", "76001"};
    std::string n(100000, '9');
    big cofactor(n);
    for (const auto &p : primes) {
        big d(p);
        mpz_divexact(cofactor, cofactor, d);
    }
    ASSERT_EQ(cofactor.str().size(), 99894u);
    std::string expected = n + ":";
    for (const auto &p : primes)
        expected += " " + p;
    expected += " (" + cofactor.str() + ")\n";
    cli_result r = run_factor({"--trial=100000"}, n + "\n");
    EXPECT_TRUE(r.out == expected) << r.out.substr(100000, 400);
    EXPECT_EQ(r.status, 1);
}

// A stop: asked before the division begins, it leaves what is left
// untested, whole; asked at the first progress note (past the primes below
// 2^14, where the check found what is left composite) it keeps the primes
// divided out so far and says what is left is composite. N = 3 * 5 * p q,
// p q = 170141183460469469095166672173551951433 (PARI/GP: two 64-bit primes).
TEST(trial_division, a_stop_keeps_what_is_known)
{
    const std::string pq = "170141183460469469095166672173551951433";
    big n(product({"15", pq}));
    const struct {
        const char *name;
        bool stop_at_once;
        std::string parts;
    } rows[] = {
        {"a stop before the division", true, product({"15", pq}) + "^1? "},
        {"a stop at the first progress note", false, "3^1 5^1 " + pq + "^1? "},
    };
    for (const auto &row : rows) {
        std::vector<factor_part> parts;
        std::atomic<bool> stop{row.stop_at_once};
        factor_observer observer = [&stop](const factor_note &note) {
            if (note.event == factor_event::method_progress)
                stop = true;
        };
        EXPECT_FALSE(trial_divide(parts, n, 4294967295ul, observer, &stop)) << row.name;
        EXPECT_EQ(parts_text(parts), row.parts) << row.name;
        ASSERT_FALSE(parts.empty());
        EXPECT_EQ(parts.back().state, row.stop_at_once ? part_state::unknown : part_state::composite)
            << row.name;
        parts_clear(parts);
    }
}

} // namespace
