// SPDX-License-Identifier: BSD-2-Clause
// The journal file: records read back as written, a record cut by a kill
// dropped and nothing else, damage and foreign files refused and left
// alone, the header's options and seed, the lock, and when records reach
// the disk.
#include "support/harness.h"

#include "factor/journal/journal_file.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

namespace {

journal_header header_of(unsigned long seed, const char *options = "json=0 shard=0/1")
{
    return {seed, options, {0, 1}};
}

const std::vector<journal_record> records = {
    {0, 11, 0, "561: 3 11 17\n", ""},
    {2, 33, 2, "", "brovanten-factor: 'x' is not a non-negative decimal integer\n"},
    // Bytes that a line-based reader would trip on: none of them ends a record.
    {1, 22, 1, "R 9 0 0 0 0 0\nE 1\n\0zz", "two\nlines\n"},
};

std::uint64_t file_size(const char *path)
{
    struct stat st;
    return ::stat(path, &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

// A journal "j" with the records above, ended after 3 numbers.
void write_journal(unsigned long seed = 7)
{
    journal j;
    journal_header h = header_of(seed);
    std::string message;
    ASSERT_TRUE(journal_open(j, "j", journal_open_mode::run, h, true, message)) << message;
    for (const auto &r : records)
        ASSERT_TRUE(journal_add(j, r, false));
    ASSERT_TRUE(journal_end(j, 3, 99));
    journal_close(j);
}

bool open_for(journal &j, journal_open_mode mode, std::string &message, unsigned long seed = 7,
              bool seed_given = true, const char *options = "json=0 shard=0/1")
{
    journal_header h = header_of(seed, options);
    return journal_open(j, "j", mode, h, seed_given, message);
}

TEST(journal_file, records_read_back_as_written)
{
    scratch_dir dir;
    write_journal();
    journal j;
    std::string message;
    ASSERT_TRUE(open_for(j, journal_open_mode::read, message)) << message;
    EXPECT_EQ(j.records, 3u);
    EXPECT_TRUE(j.ended);
    EXPECT_EQ(j.end_count, 3u);
    EXPECT_EQ(j.end_check, 99u);
    for (const auto &r : records) {
        journal_record got;
        ASSERT_TRUE(journal_find(j, r.position, got)) << r.position;
        EXPECT_EQ(got.input_check, r.input_check);
        EXPECT_EQ(got.status, r.status);
        EXPECT_EQ(got.out, r.out);
        EXPECT_EQ(got.err, r.err);
    }
    journal_record none;
    EXPECT_FALSE(journal_find(j, 3, none));
    journal_close(j);
}

TEST(journal_file, input_check_tells_tokens_apart)
{
    auto check = [](std::vector<std::string> tokens) {
        std::uint64_t h = journal_hash_start;
        for (const auto &t : tokens)
            h = journal_input_check(h, t, t.size());
        return h;
    };
    EXPECT_EQ(check({"12", "3"}), check({"12", "3"}));
    EXPECT_NE(check({"12", "3"}), check({"1", "23"}));
    EXPECT_NE(check({"12", "3"}), check({"123"}));
    EXPECT_NE(check({"3", "12"}), check({"12", "3"}));
    // A token cut at the size limit keeps its length apart.
    std::uint64_t a = journal_input_check(journal_hash_start, "99", 5);
    EXPECT_NE(a, journal_input_check(journal_hash_start, "99", 6));
}

// Cut anywhere inside its last line or record, a journal loses only that:
// a run takes the rest and cuts the file there, a merge refuses it.
TEST(journal_file, a_cut_last_record_is_dropped)
{
    scratch_dir dir;
    write_journal();
    const std::string whole = read_file("j");
    const std::size_t end_line = whole.rfind("E 3 ");
    const std::size_t last_record = whole.rfind("R 1 ");
    ASSERT_NE(end_line, std::string::npos);
    ASSERT_NE(last_record, std::string::npos);
    for (std::size_t cut = last_record + 1; cut < whole.size(); ++cut) {
        if (cut == end_line)
            continue; // whole records, not yet ended: nothing cut
        write_file("j", whole.substr(0, cut));
        bool in_end_line = cut > end_line;
        journal j;
        std::string message;
        ASSERT_FALSE(open_for(j, journal_open_mode::read, message)) << cut;
        EXPECT_NE(message.find("ends in a cut record at byte " +
                               std::to_string(in_end_line ? end_line : last_record)),
                  std::string::npos)
            << message;
        ASSERT_TRUE(open_for(j, journal_open_mode::run, message)) << cut << ": " << message;
        EXPECT_EQ(j.records, in_end_line ? 3u : 2u) << cut;
        EXPECT_FALSE(j.ended) << cut;
        journal_close(j);
        EXPECT_EQ(file_size("j"), in_end_line ? end_line : last_record) << cut;
    }
}

TEST(journal_file, damage_before_the_end_is_refused)
{
    scratch_dir dir;
    write_journal();
    const std::string whole = read_file("j");
    const std::size_t first = whole.find("R 0 ");
    const std::size_t second = whole.find("R 2 ");
    struct damage {
        const char *what;
        std::size_t at;   // the byte changed
        std::size_t said; // the record named
    } cases[] = {
        {"a byte of the output", whole.find("561: 3") + 5, first},
        {"the record's sum", whole.find('\n', first) - 1, first},
        {"its status", first + 2 + std::string("0 000000000000000b ").size(), first},
        {"the letter of a record", second, second},
    };
    for (const auto &c : cases) {
        std::string damaged = whole;
        damaged[c.at] = damaged[c.at] == '7' ? '8' : '7';
        write_file("j", damaged);
        for (auto mode : {journal_open_mode::read, journal_open_mode::run}) {
            journal j;
            std::string message;
            EXPECT_FALSE(open_for(j, mode, message)) << c.what;
            EXPECT_EQ(message, "journal 'j' is damaged at byte " + std::to_string(c.said))
                << c.what;
        }
        EXPECT_EQ(read_file("j"), damaged) << c.what;
    }
}

// A record whose sum holds but that no run writes (made by hand, or by
// damage that kept the sum): a position past any input, which would
// reserve room for a billion numbers, or a status no number ends with.
TEST(journal_file, a_record_no_run_writes_is_damage)
{
    scratch_dir dir;
    write_journal();
    std::string whole = read_file("j");
    std::size_t end_line = whole.rfind("E 3 ");
    for (const journal_record &odd : {journal_record{1000000000000000ull, 1, 0, "5: 5\n", ""},
                                      journal_record{3, 1, 3, "5: 5\n", ""}}) {
        write_file("j", whole.substr(0, end_line) + journal_record_text(odd) +
                            whole.substr(end_line));
        journal j;
        std::string message;
        EXPECT_FALSE(open_for(j, journal_open_mode::read, message)) << odd.status;
        EXPECT_EQ(message, "journal 'j' is damaged at byte " + std::to_string(end_line));
    }
}

TEST(journal_file, headers_that_do_not_fit_are_refused)
{
    scratch_dir dir;
    write_journal(7);
    const std::string whole = read_file("j");
    struct refusal {
        const char *what;
        unsigned long seed;
        bool seed_given;
        const char *options;
        const char *message;
    } cases[] = {
        {"another seed", 8, true, "json=0 shard=0/1", "journal 'j' was written with seed 7, not 8"},
        {"other options", 7, true, "json=1 shard=0/1",
         "journal 'j' was written with other options (json=0 shard=0/1; this run: json=1 shard=0/1)"},
    };
    for (const auto &c : cases) {
        journal j;
        std::string message;
        EXPECT_FALSE(open_for(j, journal_open_mode::run, message, c.seed, c.seed_given, c.options))
            << c.what;
        EXPECT_EQ(message, c.message) << c.what;
    }
    // No seed given: the journal's is taken, so its numbers and the rest
    // come from one seed.
    journal j;
    journal_header h = header_of(8);
    std::string message;
    ASSERT_TRUE(journal_open(j, "j", journal_open_mode::run, h, false, message)) << message;
    EXPECT_EQ(h.seed, 7u);
    journal_close(j);
    EXPECT_EQ(read_file("j"), whole);
}

TEST(journal_file, a_file_that_is_no_journal_is_left_alone)
{
    scratch_dir dir;
    for (const char *text : {"561\n1105\n", "brovanten-factor journal 2\nseed 1\n",
                             "brovanten-factor journal 1\nseed 1\noptions json=0\n"}) {
        write_file("j", text);
        journal j;
        std::string message;
        EXPECT_FALSE(open_for(j, journal_open_mode::run, message)) << text;
        EXPECT_EQ(message, "'j' is not a journal of brovanten-factor") << text;
        EXPECT_EQ(read_file("j"), text);
    }
    journal j;
    journal_header h{};
    std::string message;
    EXPECT_FALSE(journal_open(j, "missing", journal_open_mode::read, h, false, message));
    EXPECT_EQ(message, "journal 'missing': No such file or directory");
}

// The header is written by one write: a kill can cut it only before any
// record, and the file then starts afresh.
TEST(journal_file, a_cut_header_is_written_again)
{
    scratch_dir dir;
    const std::string header = journal_header_text(header_of(7));
    for (std::size_t cut = 0; cut < header.size(); ++cut) {
        write_file("j", header.substr(0, cut));
        journal j;
        std::string message;
        ASSERT_TRUE(open_for(j, journal_open_mode::run, message)) << cut << ": " << message;
        EXPECT_EQ(j.records, 0u);
        journal_close(j);
        EXPECT_EQ(read_file("j"), header) << cut;
    }
}

TEST(journal_file, two_runs_cannot_share_one)
{
    scratch_dir dir;
    write_journal();
    journal first, second;
    std::string message;
    ASSERT_TRUE(open_for(first, journal_open_mode::run, message)) << message;
    EXPECT_FALSE(open_for(second, journal_open_mode::run, message));
    EXPECT_EQ(message, "journal 'j' is in use by another run");
    EXPECT_FALSE(open_for(second, journal_open_mode::read, message));
    journal_close(first);
    // Readers share it.
    journal a, b;
    EXPECT_TRUE(open_for(a, journal_open_mode::read, message));
    EXPECT_TRUE(open_for(b, journal_open_mode::read, message)) << message;
    journal_close(a);
    journal_close(b);
}

// A number that took long is on disk at once; quick ones wait for their
// group, and every one is out by the close.
TEST(journal_file, records_reach_the_file_in_groups)
{
    scratch_dir dir;
    journal j;
    std::string message;
    ASSERT_TRUE(open_for(j, journal_open_mode::run, message)) << message;
    const std::uint64_t start = file_size("j");
    ASSERT_TRUE(journal_add(j, records[0], false));
    EXPECT_EQ(file_size("j"), start);
    ASSERT_TRUE(journal_add(j, records[1], true));
    EXPECT_EQ(file_size("j"), start + journal_record_text(records[0]).size() +
                                  journal_record_text(records[1]).size());
    // A group 10 ms old goes out with the next record; a write starts the
    // next group afresh. The sleeps only make the groups old enough.
    ASSERT_TRUE(journal_flush(j));
    const std::uint64_t flushed = file_size("j");
    ASSERT_TRUE(journal_add(j, records[2], false));
    EXPECT_EQ(file_size("j"), flushed);
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(journal_add(j, records[0], false));
    const std::uint64_t both = flushed + journal_record_text(records[2]).size() +
                               journal_record_text(records[0]).size();
    EXPECT_EQ(file_size("j"), both);
    ASSERT_TRUE(journal_add(j, records[1], false));
    EXPECT_EQ(file_size("j"), both);
    journal_close(j);
    journal again;
    ASSERT_TRUE(open_for(again, journal_open_mode::read, message)) << message;
    EXPECT_EQ(again.records, 3u);
    EXPECT_FALSE(again.ended);
    EXPECT_EQ(file_size("j"), both + journal_record_text(records[1]).size());
    journal_close(again);
}

} // namespace
