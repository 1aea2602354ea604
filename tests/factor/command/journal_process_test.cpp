// SPDX-License-Identifier: BSD-2-Clause
// The real brovanten-factor with a journal: killed with SIGKILL at random
// moments of a batch and resumed each time, it ends with the output of one
// whole run; a second run on a journal in use is refused; a run stopped by
// a signal leaves its journal unfinished; a journal that cannot be written
// is said, and the numbers are still printed.
#include "support/factor_harness.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <gmp.h>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// A batch of mostly quick numbers below 2^64, every tenth a number of 80
// to 125 bits, which rho, the curves or the sieve take milliseconds on.
std::string batch_of(std::size_t count)
{
    std::mt19937_64 random(2026);
    std::string text;
    mpz_t n;
    mpz_init(n);
    for (std::size_t i = 0; i < count; ++i) {
        mpz_set_ui(n, random());
        if (i % 10 == 9) {
            mpz_mul_2exp(n, n, 64);
            mpz_add_ui(n, n, random());
            mpz_fdiv_q_2exp(n, n, random() % 48 + 3);
        }
        char *digits = mpz_get_str(nullptr, 10, n);
        text += std::string(digits) + (i % 7 == 0 ? " " : "\n");
        std::free(digits);
    }
    mpz_clear(n);
    return text;
}

// Starts the binary with standard input from "in", standard output to
// out_file and standard error appended to "err".
pid_t start_binary(const std::vector<std::string> &args, const char *out_file)
{
    pid_t child = fork();
    if (child == 0) {
        int in = open("in", O_RDONLY);
        int out = open(out_file, O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open("err", O_WRONLY | O_CREAT | O_APPEND, 0644);
        if (in < 0 || out < 0 || err < 0)
            _exit(127);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        exec_program(BROVANTEN_FACTOR_BINARY, "brovanten-factor", args);
    }
    return child;
}

// The binary started, then waited for unless kill_after is given, when it
// is killed then with SIGKILL. Returns its wait status.
int run_binary(const std::vector<std::string> &args, const char *out_file,
               std::chrono::microseconds kill_after = std::chrono::microseconds(-1))
{
    pid_t child = start_binary(args, out_file);
    if (kill_after.count() >= 0) {
        std::this_thread::sleep_for(kill_after);
        kill(child, SIGKILL);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return status;
}

TEST(journal_process, killed_at_random_moments_and_resumed)
{
    scratch_dir dir;
    write_file("in", batch_of(2000));
    auto start = std::chrono::steady_clock::now();
    int whole = run_binary({"-j2"}, "whole");
    auto took = std::chrono::duration_cast<std::chrono::microseconds>(
        std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(WIFEXITED(whole));
    const std::string expected = read_file("whole");
    ASSERT_GT(expected.size(), 0u);
    // Killed runs until 20 kills; a run that finished before its kill
    // must have printed the whole output, and the next cycle starts
    // afresh.
    std::mt19937 random(7);
    std::uniform_int_distribution<long> moment(0, took.count());
    int kills = 0, finished = 0;
    while (kills < 20 && finished < 40) {
        const char *threads = (kills + finished) % 2 == 0 ? "-j1" : "-j2";
        int status = run_binary({threads, "--journal=j"}, "out",
                                std::chrono::microseconds(moment(random)));
        if (WIFSIGNALED(status)) {
            ++kills;
            continue;
        }
        ++finished;
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == WEXITSTATUS(whole));
        ASSERT_EQ(read_file("out"), expected) << kills << " runs killed";
        std::remove("j");
    }
    EXPECT_EQ(kills, 20);
    int last = run_binary({"--journal=j"}, "out");
    EXPECT_TRUE(WIFEXITED(last) && WEXITSTATUS(last) == WEXITSTATUS(whole));
    EXPECT_EQ(read_file("out"), expected);
    EXPECT_EQ(read_file("err"), "");
    // The whole input is in the journal once: a merge of it alone is the run.
    cli_result merged = run_program({BROVANTEN_FACTOR_BINARY, "--merge", "j"}, "");
    EXPECT_EQ(merged.out, expected);
}

// The first run holds the journal while it waits for input.
TEST(journal_process, a_journal_in_use_is_refused)
{
    scratch_dir dir;
    int feed[2];
    ASSERT_EQ(pipe(feed), 0);
    pid_t first = fork();
    if (first == 0) {
        dup2(feed[0], 0);
        close(feed[1]);
        int out = open("first", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(out, 1);
        exec_program(BROVANTEN_FACTOR_BINARY, "brovanten-factor", {"--journal=j"});
    }
    close(feed[0]);
    ASSERT_EQ(write(feed[1], "561\n", 4), 4);
    // Its line is out once it waits for more, and the lock is held by then.
    for (int i = 0; i < 1000 && read_file("first") != "561: 3 11 17\n"; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    cli_result second = run_program({BROVANTEN_FACTOR_BINARY, "--journal=j", "1105"}, "");
    EXPECT_EQ(second.status, 2);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, "brovanten-factor: journal 'j' is in use by another run\n");
    ASSERT_EQ(write(feed[1], "1729\n", 5), 5);
    close(feed[1]);
    int status = 0;
    waitpid(first, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(read_file("first"), "561: 3 11 17\n1729: 7 13 19\n");
    cli_result merged = run_program({BROVANTEN_FACTOR_BINARY, "--merge", "j"}, "");
    EXPECT_EQ(merged.out, "561: 3 11 17\n1729: 7 13 19\n");
}

// A stop leaves the journal without its end: a merge refuses it until a
// rerun has finished it.
TEST(journal_process, a_stopped_run_leaves_its_journal_unfinished)
{
    scratch_dir dir;
    // 55 digits, two 27- and 28-digit primes (PARI/GP): seconds of sieve.
    const std::string slow = "6066896984636360860116365558926496151981171324505805539";
    write_file("in", "561 " + slow + " 1105\n");
    // One worker, then a batch's: a number cut short is never journaled.
    for (const char *threads : {"-j1", "-j2"}) {
        std::remove("j");
        std::remove("out");
        pid_t child = start_binary({threads, "--journal=j"}, "out");
        // 561's line is out before the large number starts, and its record
        // with it.
        for (int i = 0; i < 1000 && read_file("out") != "561: 3 11 17\n"; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_NE(read_file("j").find("R 0 "), std::string::npos) << threads;
        kill(child, SIGTERM);
        int status = 0;
        waitpid(child, &status, 0);
        cli_result merged = run_program({BROVANTEN_FACTOR_BINARY, "--merge", "j"}, "");
        EXPECT_EQ(merged.status, 2) << threads;
        EXPECT_EQ(merged.err,
                  "brovanten-factor: journal 'j' is not finished: resume its run first\n")
            << threads;
        EXPECT_EQ(read_file("j").find("R 1 "), std::string::npos) << threads;
    }
}

// A file size limit makes the journal's writes fail; the numbers are
// still printed, the failure is said once and the status is 2.
TEST(journal_process, a_journal_that_cannot_be_written_is_said)
{
    scratch_dir dir;
    std::string numbers;
    std::string lines;
    for (int i = 0; i < 300; ++i) {
        numbers += "1105 ";
        lines += "1105: 5 13 17\n";
    }
    write_file("in", numbers);
    // The limit is the command's own: its output goes through a pipe.
    write_file("run", std::string("trap '' XFSZ\n(ulimit -f 2; exec ") + BROVANTEN_FACTOR_BINARY +
                          " --journal=j < in 2> err) | cat > out\nexit ${PIPESTATUS[0]}\n");
    int status = std::system("bash run");
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(read_file("out"), lines);
    EXPECT_EQ(read_file("err"), "brovanten-factor: journal 'j': write error: File too large\n");
    EXPECT_EQ(read_file("j").find("\nE "), std::string::npos);
}

// Output that cannot be written stops the run before its end: the journal
// must not say the input was done, or a rerun would stop short of it. The
// second number is above a word, so the output is flushed before its work
// (its factors from PARI/GP).
TEST(journal_process, output_that_cannot_be_written_leaves_the_journal_unfinished)
{
    scratch_dir dir;
    const std::string command =
        std::string(BROVANTEN_FACTOR_BINARY) + " --journal=j 6 123456789012345678901 10";
    int status = std::system((command + " > /dev/full 2> err").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 2);
    EXPECT_EQ(read_file("err"), "brovanten-factor: write error: No space left on device\n");
    EXPECT_EQ(read_file("j").find("\nE "), std::string::npos);
    status = std::system((command + " > out 2> err").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(read_file("out"), "6: 2 3\n123456789012345678901: 11 5471 10000799 205126079\n10: 2 5\n");
    EXPECT_EQ(read_file("err"), "");
}

} // namespace
