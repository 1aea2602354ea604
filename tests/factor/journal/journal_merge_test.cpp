// SPDX-License-Identifier: BSD-2-Clause
// Merging the journals of the shares of one input: input order whatever
// the order given, the exit status of one run, and the refusals of a set
// that is not one whole input.
#include "support/harness.h"

#include "factor/journal/journal_file.h"
#include "factor/journal/journal_merge.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fcntl.h>
#include <unistd.h>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

struct share {
    std::string path;
    std::uint64_t index, count;
    std::uint64_t numbers;   // in the whole input
    bool ended;
    std::uint64_t end_check;
    const char *options;
};

// Number p's record: "p\n" on standard output, and on standard error for
// every third; status 1 for p = 4.
journal_record record_of(std::uint64_t p)
{
    return {p, p, p == 4 ? 1 : 0, std::to_string(p) + "\n",
            p % 3 == 0 ? "message " + std::to_string(p) + "\n" : std::string()};
}

void write_share(const share &s)
{
    journal j;
    journal_header h{1, std::string(s.options) + " shard=" + std::to_string(s.index) + "/" +
                            std::to_string(s.count),
                     {s.index, s.count}};
    std::string message;
    ASSERT_TRUE(journal_open(j, s.path.c_str(), journal_open_mode::run, h, true, message))
        << message;
    // Backwards, as threads may finish them.
    for (std::uint64_t p = s.numbers; p-- > 0;)
        if (p % s.count == s.index)
            journal_add(j, record_of(p), false);
    if (s.ended)
        journal_end(j, s.numbers, s.end_check);
    journal_close(j);
}

struct merged {
    int status;
    std::string out, err;
};

merged merge(const std::vector<std::string> &paths)
{
    char *out = nullptr, *err = nullptr;
    std::size_t out_size = 0, err_size = 0;
    std::FILE *o = open_memstream(&out, &out_size);
    std::FILE *e = open_memstream(&err, &err_size);
    int status = journal_merge(paths, o, e);
    std::fclose(o);
    std::fclose(e);
    merged m{status, std::string(out, out_size), std::string(err, err_size)};
    std::free(out);
    std::free(err);
    return m;
}

TEST(journal_merge, shares_come_back_in_input_order)
{
    scratch_dir dir;
    for (std::uint64_t count : {1, 2, 3, 7}) {
        std::vector<std::string> paths;
        for (std::uint64_t k = count; k-- > 0;) {
            paths.push_back("s" + std::to_string(count) + "_" + std::to_string(k));
            write_share({paths.back(), k, count, 10, true, 5, "json=0"});
        }
        merged m = merge(paths);
        std::string out, err;
        for (std::uint64_t p = 0; p < 10; ++p) {
            out += std::to_string(p) + "\n";
            err += record_of(p).err;
        }
        EXPECT_EQ(m.out, out) << count;
        EXPECT_EQ(m.err, err) << count;
        EXPECT_EQ(m.status, 1) << count;
    }
}

// Standard output and error on one file, error unbuffered as a terminal's
// is: each record's messages come right before its line, as one run
// prints them.
TEST(journal_merge, messages_keep_their_place_among_the_lines)
{
    scratch_dir dir;
    write_share({"m0", 0, 2, 7, true, 5, "json=0"});
    write_share({"m1", 1, 2, 7, true, 5, "json=0"});
    int fd = ::open("both", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    std::FILE *out = fdopen(dup(fd), "w");
    std::FILE *err = fdopen(dup(fd), "w");
    ::close(fd);
    std::setvbuf(err, nullptr, _IONBF, 0);
    EXPECT_EQ(journal_merge({"m0", "m1"}, out, err), 1);
    std::fclose(out);
    std::fclose(err);
    EXPECT_EQ(read_file("both"), "message 0\n0\n1\n2\nmessage 3\n3\n4\n5\nmessage 6\n6\n");
}

TEST(journal_merge, a_set_that_is_not_one_whole_input_is_refused)
{
    scratch_dir dir;
    write_share({"a0", 0, 2, 10, true, 5, "json=0"});
    write_share({"a1", 1, 2, 10, true, 5, "json=0"});
    write_share({"unfinished", 1, 2, 10, false, 5, "json=0"});
    write_share({"shorter", 1, 2, 9, true, 5, "json=0"});
    write_share({"other", 1, 2, 10, true, 6, "json=0"});
    write_share({"json", 1, 2, 10, true, 5, "json=1"});
    write_share({"thirds", 1, 3, 10, true, 5, "json=0"});
    const struct {
        std::vector<std::string> paths;
        std::string message;
    } cases[] = {
        {{}, "--merge needs the journals of every share"},
        {{"a0"}, "journal 'a0' is share 0/2: 2 journals are needed, 1 were given"},
        {{"a0", "a1", "a1"}, "journal 'a0' is share 0/2: 2 journals are needed, 3 were given"},
        {{"a1", "a1"}, "journal 'a1' and journal 'a1' are the same share 1/2"},
        {{"a0", "unfinished"}, "journal 'unfinished' is not finished: resume its run first"},
        {{"a0", "shorter"}, "journal 'shorter' and journal 'a0' were written for other inputs"},
        {{"a0", "other"}, "journal 'other' and journal 'a0' were written for other inputs"},
        {{"a0", "json"}, "journal 'json' was written with other options than journal 'a0'"},
        {{"a0", "thirds"}, "journal 'thirds' was written with other options than journal 'a0'"},
        {{"a0", "missing"}, "journal 'missing': No such file or directory"},
    };
    for (const auto &c : cases) {
        merged m = merge(c.paths);
        EXPECT_EQ(m.status, 2) << c.message;
        EXPECT_EQ(m.out, "") << c.message;
        EXPECT_EQ(m.err, "brovanten-factor: " + c.message + "\n");
    }
}

// A share whose E record is there but not every number: only damage or
// a hand-made file can do that, and the merge names the number.
TEST(journal_merge, a_missing_number_is_named)
{
    scratch_dir dir;
    write_share({"b0", 0, 2, 6, true, 5, "json=0"});
    journal j;
    journal_header h{1, "json=0 shard=1/2", {1, 2}};
    std::string message;
    ASSERT_TRUE(journal_open(j, "b1", journal_open_mode::run, h, true, message)) << message;
    journal_add(j, record_of(1), false);
    journal_add(j, record_of(5), false);
    journal_end(j, 6, 5);
    journal_close(j);
    merged m = merge({"b0", "b1"});
    EXPECT_EQ(m.status, 2);
    EXPECT_EQ(m.out, "0\n1\n2\n");
    EXPECT_EQ(m.err, "message 0\nbrovanten-factor: journal 'b1' lacks number 4\n");
}

} // namespace
