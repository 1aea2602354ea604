// SPDX-License-Identifier: BSD-2-Clause
// factor_main with the extension of a run over several processes, here a
// stand-in that runs the dealt numbers itself: numbers from the arguments
// or from standard input are dealt out, the output is the command's, and a
// number the other side could not run is run here, once.
#include "support/factor_harness.h"
#include "support/harness.h"

#include "factor/command/batch.h"
#include "factor/command/cli.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

struct extension_run {
    cli_result result;
    unsigned dealt, refused;
};

// Every second dealt number is refused, as by a rank that went away.
extension_run run_with_extension(const std::vector<std::string> &args, const std::string &input)
{
    std::atomic<unsigned> dealt{0}, refused{0};
    remote_help help{nullptr, nullptr};
    factor_extension extension{&help, 2,
                               [&](number_job &job, unsigned, const job_settings &settings,
                                   bool verbose) {
                                   if (++dealt % 2 == 0) {
                                       ++refused;
                                       return false;
                                   }
                                   factor_worker w;
                                   factor_worker_init(w);
                                   run_job_keeping_steps(job, w, settings, verbose);
                                   factor_worker_clear(w);
                                   return true;
                               }};
    cli_result result = run_factor(args, input, false, 1, 0, &extension);
    return {result, dealt.load(), refused.load()};
}

// Numbers above a word, which are dealt: a Chernick number (k = 1000051),
// 2^64 + 1, and two 60-bit primes' product left whole with --effort=0.
const std::vector<std::string> numbers = {"1296198694153288947529", "2^64+1",
                                          "665650228604324862376848104624370599",
                                          "1296198694153288947529"};

TEST(extension, numbers_are_dealt_from_arguments_and_from_input)
{
    std::string input;
    for (const auto &n : numbers)
        input += n + "\n";
    std::vector<std::string> args = {"--effort=0"};
    cli_result plain = run_factor(args, input);
    std::vector<std::string> with_numbers = args;
    with_numbers.insert(with_numbers.end(), numbers.begin(), numbers.end());
    for (bool from_input : {false, true}) {
        extension_run r = from_input ? run_with_extension(args, input)
                                     : run_with_extension(with_numbers, "");
        EXPECT_EQ(r.result.out, plain.out) << from_input;
        EXPECT_EQ(r.result.err, plain.err) << from_input;
        EXPECT_EQ(r.result.status, plain.status) << from_input;
        EXPECT_EQ(r.dealt, numbers.size()) << from_input;
        EXPECT_EQ(r.refused, numbers.size() / 2) << from_input;
    }
}

// One number alone is not dealt: the other side helps with its methods.
TEST(extension, a_lone_number_is_not_dealt)
{
    extension_run r = run_with_extension({"--effort=0", numbers[0]}, "");
    EXPECT_EQ(r.result.out, "1296198694153288947529: 6000307 12000613 18000919\n");
    EXPECT_EQ(r.dealt, 0u);
}

} // namespace
