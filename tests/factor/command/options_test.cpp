// SPDX-License-Identifier: BSD-2-Clause
// The options as getopt_long reads them: joined letters, values after an
// equals sign or in the next argument, the bounds of each value from both
// sides, and the message for each mistake.
#include "support/harness.h"

#include "factor/steps/budget.h"
#include "factor/command/options.h"
#include "factor/verdicts/kind.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Each options_case holds the arguments after the program name, the verdict that
// parse_factor_options must give, and, for a run, the values it must leave in factor_options. The
// one parameterised test puts "brovanten-factor" in front of the arguments, builds a null-ended
// argv, and parses with a seed of 1 already set. An error is checked by its message alone, help
// and version by the verdict alone, and a run by seed, threads, bound of bases, the kind flag,
// effort and where the numbers start. Members keep their defaults, so error, help and version
// cases only give name, arguments, verdict and message.
struct options_case {
    const char *name;
    std::vector<std::string> args;
    options_verdict verdict;
    std::string message = "";   // on error
    unsigned long seed = 1;      // the caller's 1 unless --seed
    unsigned threads = 1;
    unsigned long kind_bases = default_kind_base_bound;
    int effort = default_effort;
    // Arguments left after the options. For {"-s", "7", "561"} argv holds 4 entries and 1 number,
    // so first_number must be 3.
    int numbers = 0;             // arguments left for the numbers
};

// Fields are filled in declaration order: name, args, verdict, message, seed, threads, kind_bases,
// effort, numbers. A case that gives fewer keeps the member defaults for the rest.
const options_case cases[] = {
    {"no options", {"561"}, options_verdict::run, "", 1, 1, default_kind_base_bound, default_effort, 1},
    {"seed joined to its letter", {"-s5", "561"}, options_verdict::run, "", 5, 1, 100, default_effort, 1},
    {"seed after an equals sign", {"--seed=5", "561"}, options_verdict::run, "", 5, 1, 100, default_effort, 1},
    {"seed in the next argument", {"-s", "7", "561"}, options_verdict::run, "", 7, 1, 100, default_effort, 1},
    {"the largest seed", {"--seed=18446744073709551615", "561"}, options_verdict::run, "",
     18446744073709551615ul, 1, 100, default_effort, 1},
    {"an empty seed", {"--seed=", "561"}, options_verdict::error, "invalid seed ''"},
    {"a seed that takes a negative number", {"-s", "-3", "561"}, options_verdict::error,
     "invalid seed '-3'"},
    {"a seed beyond 64 bits", {"--seed=18446744073709551616", "561"}, options_verdict::error,
     "invalid seed '18446744073709551616'"},
    {"a seed without its value", {"561", "--seed"}, options_verdict::error,
     "option '--seed' requires an argument"},
    {"a letter without its value", {"-s"}, options_verdict::error, "option requires an argument -- 's'"},
    {"an option after the numbers", {"561", "-j", "3"}, options_verdict::run, "", 1, 3, 100, default_effort, 1},
    {"every core", {"-j0"}, options_verdict::run, "", 1, 0, 100, default_effort, 0},
    {"the most threads", {"--threads=1024"}, options_verdict::run, "", 1, 1024, 100, default_effort, 0},
    {"threads that are no number", {"-j", "x", "561"}, options_verdict::error,
     "invalid number of threads 'x' (0 to 1024)"},
    {"too many threads", {"--threads=1025", "561"}, options_verdict::error,
     "invalid number of threads '1025' (0 to 1024)"},
    {"the smallest bound of bases", {"--bases=3"}, options_verdict::run, "", 1, 1, 3, default_effort, 0},
    {"the largest bound of bases", {"--bases=100000"}, options_verdict::run, "", 1, 1, 100000, default_effort, 0},
    {"a bound of bases too small", {"--bases=2", "561"}, options_verdict::error,
     "invalid bound of bases '2' (3 to 100000)"},
    {"a bound of bases too large", {"--bases=100001", "561"}, options_verdict::error,
     "invalid bound of bases '100001' (3 to 100000)"},
    {"no effort", {"--effort=0"}, options_verdict::run, "", 1, 1, 100, 0, 0},
    {"the highest effort", {"--effort=60"}, options_verdict::run, "", 1, 1, 100, 60, 0},
    {"an effort too high", {"--effort=61", "561"}, options_verdict::error,
     "invalid effort '61' (0 to 60 digits)"},
    {"an effort that is no number", {"--effort=x", "561"}, options_verdict::error,
     "invalid effort 'x' (0 to 60 digits)"},
    {"the smallest bound of trial division", {"--trial=2"}, options_verdict::run, "", 1, 1, 100,
     default_effort, 0},
    {"a bound of trial division too small", {"--trial=1", "561"}, options_verdict::error,
     "invalid bound of trial division '1' (2 to 4294967296)"},
    {"a bound of trial division too large", {"--trial=4294967297", "561"}, options_verdict::error,
     "invalid bound of trial division '4294967297' (2 to 4294967296)"},
    {"trial division with --kind", {"--trial=100", "--kind", "561"}, options_verdict::error,
     "--trial cannot be used with --kind or --bases"},
    {"trial division with --bases", {"--bases=50", "--trial=100", "561"}, options_verdict::error,
     "--trial cannot be used with --kind or --bases"},
    {"the last share", {"--shard=1/2"}, options_verdict::run, "", 1, 1, 100, default_effort, 0},
    {"the most shares", {"--shard=999999/1000000"}, options_verdict::run, "", 1, 1, 100,
     default_effort, 0},
    {"a share past the last", {"--shard=2/2"}, options_verdict::error,
     "invalid share '2/2' (K/M, 0 <= K < M <= 1000000)"},
    {"a share of no shares", {"--shard=0/0"}, options_verdict::error,
     "invalid share '0/0' (K/M, 0 <= K < M <= 1000000)"},
    {"too many shares", {"--shard=0/1000001"}, options_verdict::error,
     "invalid share '0/1000001' (K/M, 0 <= K < M <= 1000000)"},
    {"a share without its index", {"--shard=/2"}, options_verdict::error,
     "invalid share '/2' (K/M, 0 <= K < M <= 1000000)"},
    {"a share without its count", {"--shard=1/"}, options_verdict::error,
     "invalid share '1/' (K/M, 0 <= K < M <= 1000000)"},
    {"a share without its slash", {"--shard=1"}, options_verdict::error,
     "invalid share '1' (K/M, 0 <= K < M <= 1000000)"},
    {"an empty journal name", {"--journal="}, options_verdict::error, "invalid journal ''"},
    {"a merge told", {"--merge", "-v", "j0"}, options_verdict::run, "", 1, 1, 100, default_effort, 1},
    {"a merge with threads", {"--merge", "-j2", "j0"}, options_verdict::error,
     "--merge takes no other option but --verbose"},
    {"a merge with a seed", {"--merge", "-s1", "j0"}, options_verdict::error,
     "--merge takes no other option but --verbose"},
    {"a merge with JSON", {"--merge", "--json", "j0"}, options_verdict::error,
     "--merge takes no other option but --verbose"},
    {"a merge with --kind", {"--kind", "--merge", "j0"}, options_verdict::error,
     "--merge takes no other option but --verbose"},
    {"a merge with an effort", {"--merge", "--effort=5", "j0"}, options_verdict::error,
     "--merge takes no other option but --verbose"},
    {"a merge with --prove", {"--merge", "--prove", "j0"}, options_verdict::error,
     "--merge takes no other option but --verbose"},
    {"a merge with trial division", {"--merge", "--trial=100", "j0"}, options_verdict::error,
     "--merge takes no other option but --verbose"},
    {"a merge with a journal", {"--merge", "--journal=j", "j0"}, options_verdict::error,
     "--merge takes no other option but --verbose"},
    {"a merge with a share", {"--merge", "--shard=0/2", "j0"}, options_verdict::error,
     "--merge takes no other option but --verbose"},
    {"help", {"-h", "561"}, options_verdict::help},
    {"version", {"--version"}, options_verdict::version},
};

// Lets gtest name a failing case by its name rather than dumping the struct's bytes.
void PrintTo(const options_case &c, std::ostream *os)
{
    *os << c.name;
}

// The fixture adds nothing: each instance gets one options_case through GetParam.
class factor_options_table : public ::testing::TestWithParam<options_case> {};

TEST_P(factor_options_table, verdict_values_and_message)
{
    const options_case &c = GetParam();
    // argv[0] is the program name, which getopt_long skips, and it is also how owned.size() counts
    // as argc.
    std::vector<std::string> owned = {"brovanten-factor"};
    owned.insert(owned.end(), c.args.begin(), c.args.end());
    // argv points into owned's strings through data(), so owned must outlive the parse.
    std::vector<char *> argv;
    for (auto &a : owned)
        argv.push_back(a.data());
    // A trailing null pointer, as in the argv that main receives.
    argv.push_back(nullptr);
    factor_options options{};
    // The caller's seed of 1, which is why cases without --seed expect seed 1.
    options.seed = 1;
    std::string message;
    options_verdict verdict =
        parse_factor_options(options, static_cast<int>(owned.size()), argv.data(), message);
    // ASSERT ends the test on a wrong verdict, so no value is compared for a parse that went
    // another way.
    ASSERT_EQ(verdict, c.verdict);
    if (verdict == options_verdict::error) {
        EXPECT_EQ(message, c.message);
        return;
    }
    // Help and version carry no values to check.
    if (verdict != options_verdict::run)
        return;
    EXPECT_EQ(options.seed, c.seed);
    EXPECT_EQ(options.threads, c.threads);
    EXPECT_EQ(options.kind_bases, c.kind_bases);
    // The kind flag must be set exactly when the bound of bases differs from the default:
    // --bases=3 expects kind set.
    EXPECT_EQ(options.kind, c.kind_bases != default_kind_base_bound);
    EXPECT_EQ(options.effort, c.effort);
    // getopt puts the options first: what is left are the numbers.
    EXPECT_EQ(options.first_number + c.numbers, static_cast<int>(owned.size()));
}

// Each instance takes its name from the case's name through test_name, so two cases with the same
// name would collide.
INSTANTIATE_TEST_SUITE_P(factor_options, factor_options_table, ::testing::ValuesIn(cases),
                         [](const auto &info) { return test_name(info.param.name); });

} // namespace
