// SPDX-License-Identifier: BSD-2-Clause
// Several workers print exactly what one prints, in input order.
#include "support/factor_harness.h"
#include "support/harness.h"

#include "factor/command/batch.h"
#include "factor/text/input_tokens.h"
#include "factor/command/progress_display.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <unistd.h>

#include <regex>
#include <thread>
#include <chrono>

namespace {

// Several workers print exactly what one prints, in input order: lines,
// messages, the verbose steps of each number beside it, and the status.
TEST(batch, threads_keep_the_output_of_one)
{
    // A product of two 64-bit primes (PARI/GP's factor): beyond rho's
    // steps, so without the curves and the sieve it is left in brackets
    // after its tests, quickly (the twenty runs stay well inside the time
    // limit on a loaded machine).
    const std::string rsa_like = "170141183460469469095166672173551951433";
    std::string input = "561 12x 1105 " + rsa_like + " 6178246534322281\n1729 +8911 0 1\n" +
                        "3317044064679887385961981 " + std::string(1000001, '9') + " 2047\n";
    for (const std::vector<std::string> &options :
         {std::vector<std::string>{"--effort=0"}, {"-v", "--effort=0"}, {"--kind", "--effort=0"},
          {"--json", "--kind", "--effort=0"}}) {
        std::vector<std::string> one = options;
        one.push_back("-j1");
        cli_result first = run_factor(one, input, false, 5);
        EXPECT_EQ(first.status, 2);
        for (const char *threads : {"-j2", "-j4", "-j0", "--threads=3"}) {
            std::vector<std::string> many = options;
            many.push_back(threads);
            cli_result r = run_factor(many, input, false, 5);
            std::string which = std::string(threads) + (options.empty() ? "" : " " + options[0]);
            EXPECT_EQ(r.status, first.status) << which;
            if (options.size() > 0 && options[0] == "--json") {
                // Lines differ only in the time each number took.
                std::regex seconds("\"seconds\":[^,}]*");
                EXPECT_EQ(std::regex_replace(r.out, seconds, ""),
                          std::regex_replace(first.out, seconds, ""))
                    << which;
            } else {
                EXPECT_EQ(r.out, first.out) << which;
            }
            EXPECT_EQ(r.err, first.err) << which;
        }
    }
}

// The same with the default effort: two numbers that only the sieve
// splits quickly (a 40-digit semiprime of two 20-digit primes, and a
// 17-digit prime times a 22-digit one) among small ones.
TEST(batch, threads_keep_the_output_of_one_by_default)
{
    std::string input = "561 3326429951365771001824860308669226908717 1105\n"
                        "322580645161290322580645161290322654733 6178246534322281\n";
    for (const std::vector<std::string> &options : {std::vector<std::string>{}, {"-v"}}) {
        std::vector<std::string> one = options;
        one.push_back("-j1");
        cli_result first = run_factor(one, input, false, 5);
        EXPECT_EQ(first.status, 0);
        EXPECT_NE(first.out.find(factor_line("3326429951365771001824860308669226908717",
                                             {"31442245108790888903", "105794924626286930539"})),
                  std::string::npos)
            << first.out;
        for (const char *threads : {"-j2", "-j4"}) {
            std::vector<std::string> many = options;
            many.push_back(threads);
            cli_result r = run_factor(many, input, false, 5);
            EXPECT_EQ(r.out, first.out) << threads;
            EXPECT_EQ(r.err, first.err) << threads;
            EXPECT_EQ(r.status, 0) << threads;
        }
    }
}

// With -v a batch keeps each number's steps and messages together, in the
// order one number alone prints them: the steps as they happen, then the
// message of a prime whose proof failed (3 (2^127 - 1), with a prover that
// proves nothing above a word).
TEST(batch, verbose_steps_come_before_the_messages_of_their_number)
{
    const char *n = "510423550381407695195061911147652317181";
    job_settings settings{1, false, false, 100, 1, nullptr, default_budget, nothing_above_a_word, 0};

    char *steps = nullptr;
    std::size_t size = 0;
    std::FILE *stream = open_memstream(&steps, &size);
    factor_worker w;
    factor_worker_init(w);
    progress_view view;
    progress_start(view, stream, true, false);
    number_job alone;
    token_from_argument(alone.token, n);
    run_number_job(alone, w, settings, view);
    progress_finish(view);
    std::fclose(stream);
    factor_worker_clear(w);
    std::string expected = std::string(steps, size) + alone.err;
    std::free(steps);
    ASSERT_NE(alone.err.find("failed its primality proof"), std::string::npos) << alone.err;
    ASSERT_GT(size, 0u);

    for (unsigned threads : {1u, 2u}) {
        std::vector<std::string> tokens = {"561", n, "1105"};
        std::size_t next = 0;
        std::vector<std::string> errs;
        run_batch(
            threads, settings, true,
            [&](number_job &job, const wait_hook &) {
                if (next == tokens.size())
                    return false;
                token_from_argument(job.token, tokens[next++].c_str());
                job.replayed = false;
                return true;
            },
            [&](const number_job &job) {
                errs.push_back(job_stderr_text(job));
                return true;
            },
            [] { return true; });
        ASSERT_EQ(errs.size(), 3u) << threads;
        EXPECT_EQ(errs[1], expected) << threads;
    }
}

// Threads of this process now.
std::size_t thread_count()
{
    std::size_t count = 0;
    DIR *tasks = opendir("/proc/self/task");
    if (tasks == nullptr)
        return 0;
    while (const dirent *entry = readdir(tasks))
        if (entry->d_name[0] != '.')
            ++count;
    closedir(tasks);
    return count;
}

// A large -j starts no more workers than there are numbers to hand out:
// 1024 threads that only waited once starved the reader for seconds. The
// count is taken at each print, while every worker started is still there.
TEST(batch, workers_start_only_for_numbers_in_flight)
{
    // Products of two 64-bit primes (PARI/GP's factor), left in brackets
    // after their tests with --effort=0: numbers that a worker takes.
    const std::vector<std::string> slow = {"170141183460469469095166672173551951433",
                                           "340282366920938463463374607431768211457"};
    job_settings settings{1, false, false, 100, 1, nullptr, budget_for_effort(0), nullptr, 0};
    // "wait": the input waits there, so every number before it is finished
    // first, and the worker that did it is free for the next.
    const struct {
        std::vector<std::string> tokens;
        std::size_t most_workers;
    } cases[] = {
        {{"561", "1105", "1729"}, 0}, // quick numbers: the reader does them
        {{slow[0]}, 1},
        {{"561", slow[0], "1105", slow[1], slow[0]}, 3},
        {{slow[0], "wait", slow[1], "wait", "561", slow[0]}, 1},
    };
    // A runtime may start a thread of its own with the first thread made
    // (ThreadSanitizer does): one made and joined here first keeps it out
    // of the counts.
    std::thread([] {}).join();
    for (const auto &c : cases) {
        std::size_t before = thread_count(), most = before, next = 0, printed = 0, numbers = 0;
        run_batch(
            1024, settings, false,
            [&](number_job &job, const wait_hook &before_wait) {
                for (; next < c.tokens.size() && c.tokens[next] == "wait"; ++next) {
                    before_wait();
                    // Long enough that the free worker is asleep on the
                    // queue: the next number must wake it.
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                }
                if (next == c.tokens.size())
                    return false;
                token_from_argument(job.token, c.tokens[next++].c_str());
                job.replayed = false;
                ++numbers;
                return true;
            },
            [&](const number_job &) {
                most = std::max(most, thread_count());
                ++printed;
                return true;
            },
            [] { return true; });
        EXPECT_EQ(printed, numbers);
        EXPECT_LE(most - before, c.most_workers) << numbers << " numbers";
        // A joined thread may stay listed a moment while the kernel reaps it.
        for (int wait = 0; wait < 100 && thread_count() != before; ++wait)
            usleep(10 * 1000);
        EXPECT_EQ(thread_count(), before) << "workers left running";
    }
}

} // namespace
