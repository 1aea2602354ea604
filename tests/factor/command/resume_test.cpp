// SPDX-License-Identifier: BSD-2-Clause
// brovanten-factor with --journal, --shard and --merge, as a function: a
// run resumed from a journal cut anywhere prints what one whole run
// prints, the journal's records are what it prints, a journal of other
// input is refused, and the shares of an input merge back into one run.
#include "support/factor_harness.h"
#include "support/harness.h"

#include "factor/journal/journal_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Every kind of line: quick numbers, a bad token, an expression (2^64 + 1,
// Landry), a product of two 60-bit primes left whole with --effort=0
// (status 1), and a Chernick number above a word, (6k + 1)(12k + 1)(18k + 1)
// with k = 1000051 (PARI/GP's factor).
const std::string input =
    "561 x 2^64+1\n1105 665650228604324862376848104624370599\n"
    "8911 1296198694153288947529 1729\n";

cli_result run_with(std::vector<std::string> args, const std::string &in = input)
{
    args.insert(args.begin(), "--effort=0");
    return run_factor(args, in);
}

// The offsets where the journal's records and end line start.
std::vector<std::size_t> record_starts(const std::string &text)
{
    std::vector<std::size_t> starts;
    for (std::size_t at = text.find("\nR "); at != std::string::npos; at = text.find("\nR ", at + 1))
        starts.push_back(at + 1);
    starts.push_back(text.rfind("\nE ") + 1);
    return starts;
}

// Cut after any whole record, or inside one: a resumed run prints what
// one run prints, and the journal ends whole.
TEST(resume, a_cut_journal_gives_the_output_of_one_run)
{
    scratch_dir dir;
    for (const char *threads : {"-j1", "-j2"}) {
        cli_result whole = run_with({threads});
        ASSERT_EQ(whole.status, 2) << whole.err;
        cli_result first = run_with({threads, "--journal=j"});
        EXPECT_EQ(first.out, whole.out);
        EXPECT_EQ(first.err, whole.err);
        const std::string journaled = read_file("j");
        std::vector<std::size_t> starts = record_starts(journaled);
        ASSERT_EQ(starts.size(), 9u) << journaled;
        for (std::size_t i = 0; i < starts.size(); ++i) {
            for (std::size_t cut : {starts[i], starts[i] + 3}) {
                write_file("j", journaled.substr(0, cut));
                cli_result again = run_with({threads, "--journal=j"});
                EXPECT_EQ(again.out, whole.out) << threads << " cut at " << cut;
                EXPECT_EQ(again.err, whole.err) << threads << " cut at " << cut;
                EXPECT_EQ(again.status, whole.status);
                std::string after = read_file("j");
                EXPECT_EQ(after.substr(after.rfind("\nE ")), journaled.substr(starts.back() - 1))
                    << threads << " cut at " << cut;
            }
        }
        std::remove("j");
    }
}

// What the journal holds is printed, not worked out again.
TEST(resume, the_journal_s_lines_are_printed)
{
    scratch_dir dir;
    cli_result first = run_with({"--journal=j"}, "1105 561");
    ASSERT_EQ(first.out, "1105: 5 13 17\n561: 3 11 17\n");
    std::string text = read_file("j");
    text = text.substr(0, text.find("\nR ") + 1); // the header alone
    write_file("j", text);
    {
        journal j;
        journal_header h{1, "json=0 kind=0 bases=100 effort=0 prove=0 trial=0 shard=0/1", {0, 1}};
        std::string message;
        ASSERT_TRUE(journal_open(j, "j", journal_open_mode::run, h, false, message)) << message;
        std::uint64_t check = journal_input_check(journal_hash_start, "1105", 4);
        journal_add(j, {0, check, 1, "from the journal\n", "and its message\n"}, true);
    }
    cli_result again = run_with({"--journal=j", "-v"}, "1105 561");
    EXPECT_EQ(again.out, "from the journal\n561: 3 11 17\n");
    EXPECT_NE(again.err.find("journal 'j' holds 1 numbers done\n"), std::string::npos)
        << again.err;
    EXPECT_NE(again.err.find("and its message\n"), std::string::npos) << again.err;
    EXPECT_EQ(again.status, 1);
}

// A run stopped with -j2 may leave a later number's record without an
// earlier one's: -v counts the records, and the gap is worked out.
TEST(resume, a_journal_with_a_gap_counts_its_records)
{
    scratch_dir dir;
    run_with({"--journal=j"}, "1105 561");
    std::string text = read_file("j");
    write_file("j", text.substr(0, text.find("\nR ") + 1)); // the header alone
    {
        journal j;
        journal_header h{1, "json=0 kind=0 bases=100 effort=0 prove=0 trial=0 shard=0/1", {0, 1}};
        std::string message;
        ASSERT_TRUE(journal_open(j, "j", journal_open_mode::run, h, false, message)) << message;
        std::uint64_t check = journal_input_check(journal_hash_start, "1105", 4);
        check = journal_input_check(check, "561", 3);
        journal_add(j, {1, check, 0, "561 from the journal\n", ""}, true);
    }
    cli_result again = run_with({"--journal=j", "-v"}, "1105 561");
    EXPECT_EQ(again.out, "1105: 5 13 17\n561 from the journal\n");
    EXPECT_NE(again.err.find("journal 'j' holds 1 numbers done\n"), std::string::npos)
        << again.err;
    EXPECT_EQ(again.status, 0);
}

// A rerun on a whole journal prints its lines and works nothing out again,
// with one thread or several: no step under -v, the journal unchanged.
TEST(resume, a_whole_journal_is_not_worked_out_again)
{
    for (const char *threads : {"-j1", "-j2"}) {
        SCOPED_TRACE(threads);
        scratch_dir dir;
        cli_result first = run_with({threads, "--journal=j"});
        std::string journal_text = read_file("j");
        cli_result again = run_with({threads, "--journal=j", "-v"});
        EXPECT_EQ(again.out, first.out);
        EXPECT_EQ(again.status, first.status);
        EXPECT_EQ(again.err.find("  part "), std::string::npos) << again.err;
        EXPECT_EQ(read_file("j"), journal_text);
    }
}

TEST(resume, a_journal_of_other_input_is_refused)
{
    scratch_dir dir;
    const struct {
        const char *name;
        std::vector<std::string> options; // of both runs
        std::string first, second;
        std::string out;     // of the second run
        std::string message; // after "journal 'j' was written for other input: "
    } cases[] = {
        {"another first number", {}, "561 1105", "1729 1105", "", "number 1 differs"},
        {"another later number", {}, "561 1105", "561 1729", "561: 3 11 17\n", "number 2 differs"},
        {"fewer numbers", {}, "561 1105 1729", "561 1105", "561: 3 11 17\n1105: 5 13 17\n",
         "that one has 3 numbers, this one 2"},
        {"more numbers", {}, "561 1105", "561 1105 1729", "561: 3 11 17\n1105: 5 13 17\n",
         "that one has 2 numbers, this one more"},
        // The share keeps no record of number 2: the end line tells.
        {"another number of another share", {"--shard=0/2"}, "561 1105 1729 2465",
         "561 1105 1729 2821", "561: 3 11 17\n1729: 7 13 19\n", "its last numbers differ"},
        {"another number before one of the share", {"--shard=0/2"}, "561 1105 1729",
         "561 2465 1729", "561: 3 11 17\n", "number 3 differs"},
    };
    for (const auto &c : cases) {
        std::remove("j");
        std::vector<std::string> args = c.options;
        args.push_back("--journal=j");
        cli_result first = run_with(args, c.first);
        ASSERT_EQ(first.status, 0) << c.name << ": " << first.err;
        const std::string journaled = read_file("j");
        cli_result second = run_with(args, c.second);
        EXPECT_EQ(second.out, c.out) << c.name;
        EXPECT_EQ(second.err, "brovanten-factor: journal 'j' was written for other input: " +
                                  c.message + "\n")
            << c.name;
        EXPECT_EQ(second.status, 2) << c.name;
        EXPECT_EQ(read_file("j"), journaled) << c.name;
    }
}

TEST(resume, a_journal_of_other_options_is_refused_before_any_number)
{
    scratch_dir dir;
    ASSERT_EQ(run_with({"--journal=j"}, "561").status, 0);
    for (std::vector<std::string> options :
         {std::vector<std::string>{"--json"}, {"--kind"}, {"--effort=5"}, {"--shard=0/2"},
          {"--trial=100"}, {"--prove"}, {"--seed=2"}, {"--certify=."}}) {
        options.push_back("--journal=j");
        cli_result r = run_factor(options, "561");
        EXPECT_EQ(r.out, "") << options[0];
        EXPECT_EQ(r.status, 2) << options[0];
        EXPECT_TRUE(starts_with(r.err, "brovanten-factor: journal 'j' was written with "))
            << options[0] << ": " << r.err;
    }
    // Certificates in one format, then in the other; or in another folder.
    ASSERT_EQ(run_with({"--certify=.", "--journal=k"}, "561").status, 0);
    for (std::vector<std::string> options :
         {std::vector<std::string>{"--certify=.", "--primo"}, {"--certify=/tmp"}}) {
        options.push_back("--journal=k");
        cli_result r = run_with(options, "561"); // the same effort as the journal's
        EXPECT_EQ(r.status, 2) << options.back();
        EXPECT_TRUE(starts_with(r.err, "brovanten-factor: journal 'k' was written with ")) << r.err;
    }
}

// The seed of a journal's run is the seed of its resumption, as --json
// and -v show it.
TEST(resume, a_resumed_run_keeps_the_journal_s_seed)
{
    scratch_dir dir;
    ASSERT_EQ(run_factor({"--json", "--journal=j", "--seed=77"}, "561").status, 0);
    std::string text = read_file("j");
    write_file("j", text.substr(0, text.rfind("E ")));
    cli_result r = run_factor({"--json", "--journal=j", "-v"}, "561 1105", false, 5);
    EXPECT_TRUE(starts_with(r.err, "brovanten-factor: seed 77\n")) << r.err;
    EXPECT_NE(r.out.find("\"number\":\"1105\""), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("\"seed\":5"), std::string::npos) << r.out;
}

TEST(resume, shares_merge_into_one_run)
{
    scratch_dir dir;
    cli_result whole = run_with({});
    for (int count : {1, 2, 3, 8}) {
        std::vector<std::string> merge_args = {"--merge"};
        std::string outs;
        for (int k = 0; k < count; ++k) {
            std::string name = "share" + std::to_string(k) + "of" + std::to_string(count);
            cli_result share = run_with({"--shard=" + std::to_string(k) + "/" + std::to_string(count),
                                         "--journal=" + name, count > 2 ? "-j2" : "-j1"});
            outs += share.out;
            merge_args.push_back(name);
        }
        EXPECT_EQ(outs.size(), whole.out.size()) << count;
        cli_result merged = run_factor(merge_args);
        EXPECT_EQ(merged.out, whole.out) << count;
        EXPECT_EQ(merged.err, whole.err) << count;
        EXPECT_EQ(merged.status, whole.status) << count;
    }
}

// A share alone, without a journal: its numbers' lines, in input order.
TEST(resume, a_share_prints_its_numbers)
{
    cli_result r = run_factor({"--shard=1/3"}, "4 6 8 9 10 12 14");
    EXPECT_EQ(r.out, "6: 2 3\n10: 2 5\n");
    EXPECT_EQ(r.status, 0);
}

} // namespace
