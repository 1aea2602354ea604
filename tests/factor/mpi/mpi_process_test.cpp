// SPDX-License-Identifier: BSD-2-Clause
// brovanten-factor-mpi under mpirun with 1, 2 and 3 ranks on this machine:
// the output and the -v steps of the single-process command, whether the
// ranks help with one number's sieve or curves or take the numbers of a
// batch; and a rank killed with SIGKILL ends the whole run within seconds.
#include "support/factor_harness.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <cctype>
#include <chrono>
#include <ostream>
#include <csignal>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <random>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

// Inside a Slurm job (a CI runner may be one), mpirun would start its
// daemons with srun on the job's nodes; these runs are of this machine
// alone, so the job's variables are dropped before mpirun starts.
void forget_the_batch_system()
{
    std::vector<std::string> names;
    for (char **entry = environ; *entry != nullptr; ++entry) {
        std::string variable = *entry;
        if (variable.rfind("SLURM_", 0) == 0)
            names.push_back(variable.substr(0, variable.find('=')));
    }
    for (const std::string &name : names)
        unsetenv(name.c_str());
}

std::vector<std::string> mpirun(int ranks)
{
    forget_the_batch_system();
    // Root must say so; two cores hold three ranks; every rank starts
    // here, whatever resource manager mpirun finds.
    return {BROVANTEN_MPIEXEC, "--allow-run-as-root", "--oversubscribe",
            "--mca", "plm", "isolated", "-np", std::to_string(ranks),
            BROVANTEN_FACTOR_MPI_BINARY};
}

cli_result run_mpi(int ranks, const std::vector<std::string> &args, const std::string &input)
{
    std::vector<std::string> argv = mpirun(ranks);
    argv.insert(argv.end(), args.begin(), args.end());
    return run_program(argv, input);
}

// Standard error without what mpirun adds when a process ends with a
// status other than 0: a notice between lines of dashes.
std::string command_messages(const std::string &err)
{
    std::size_t banner = err.find("-----------------------------------------------------------"
                                  "---------------\n");
    return banner == std::string::npos ? err : err.substr(0, banner);
}

struct mpi_case {
    const char *name;
    std::vector<std::string> args;
    std::string input;
};

// 200 numbers: quick ones, every tenth above a word, and an expression
// that is no number (2^64 + 1 is not a multiple of 3), which a rank other
// than 0 takes: the run's status 2 comes back with it, and its message.
std::string mixed_batch()
{
    std::mt19937_64 random(40);
    std::string text = "(2^64+1)/3 ";
    for (int i = 0; i < 200; ++i)
        text += std::to_string(random() >> (i % 10 == 0 ? 0 : 20)) +
                (i % 10 == 5 ? "123456789012345 " : "\n");
    return text;
}

std::vector<mpi_case> cases()
{
    // Balanced semiprimes (PARI/GP: setrand(D), the product of two
    // randomprime([10^(D/2-1), 10^(D/2)])), which the sieve splits.
    return {
        {"40 digits", {"-v", "-s", "1", "3987454395949425650502062497408061660881"}, ""},
        {"50 digits", {"-v", "-s", "1", "30996023918026286571387652966641673344565601881349"}, ""},
        {"60 digits",
         {"-v", "-s", "1", "19668001718030915780293869182311311761422894541729616032093"},
         ""},
        // 1614373238780097191634703 (25 digits) times a prime of 75 digits
        // (PARI/GP: setrand(9)): the curves of 25 digits find it with seed 2.
        {"100 digits, a factor of 25",
         {"-v", "-s", "2",
          "828923351817591469687428259691118922209472440442488085072386409751719458497184057689539737014506583"},
         ""},
        // p - 1 takes a factor of 20 digits, then the sieve runs twice on
        // what is left, on 129 and then 157 bits: the other ranks must set
        // up afresh for the larger second sieve (the factors checked with
        // PARI/GP: their product and isprime).
        {"two sieves, the second larger",
         {"-v", "-s", "1", "--effort=15",
          "47638003224313783592845143692269556916541907674487355441274353727757542064779981630651"},
         ""},
        {"a batch of 200", {"-s", "3"}, mixed_batch()},
        {"a batch of 200, -j2 in each rank", {"-s", "3", "-j2"}, mixed_batch()},
    };
}

void PrintTo(const mpi_case &c, std::ostream *os)
{
    *os << c.name;
}

class same_output : public ::testing::TestWithParam<mpi_case> {};

TEST_P(same_output, for_any_rank_count)
{
    const mpi_case &c = GetParam();
    std::vector<std::string> alone = {BROVANTEN_FACTOR_BINARY};
    alone.insert(alone.end(), c.args.begin(), c.args.end());
    cli_result expected = run_program(alone, c.input);
    for (int ranks = 1; ranks <= 3; ++ranks) {
        cli_result r = run_mpi(ranks, c.args, c.input);
        EXPECT_EQ(r.out, expected.out) << ranks << " ranks";
        EXPECT_EQ(command_messages(r.err), expected.err) << ranks << " ranks";
        EXPECT_EQ(r.status, expected.status) << ranks << " ranks";
    }
}

INSTANTIATE_TEST_SUITE_P(mpi_process, same_output, ::testing::ValuesIn(cases()),
                         [](const auto &info) {
                             std::string name;
                             for (char ch : std::string(info.param.name))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The process of the rank given, among mpirun's children.
pid_t rank_process(pid_t mpirun_pid, int rank)
{
    DIR *proc = opendir("/proc");
    pid_t found = -1;
    while (const dirent *e = proc != nullptr ? readdir(proc) : nullptr) {
        pid_t pid = std::atoi(e->d_name);
        if (pid <= 0)
            continue;
        std::ifstream stat("/proc/" + std::string(e->d_name) + "/stat");
        std::string pid_text, name, state;
        pid_t parent = 0;
        stat >> pid_text >> name >> state >> parent;
        if (parent != mpirun_pid)
            continue;
        std::ifstream environ("/proc/" + std::string(e->d_name) + "/environ");
        std::string entry;
        while (std::getline(environ, entry, '\0'))
            if (entry == "OMPI_COMM_WORLD_RANK=" + std::to_string(rank))
                found = pid;
    }
    if (proc != nullptr)
        closedir(proc);
    return found;
}

TEST(mpi_process, a_killed_rank_ends_the_run)
{
    scratch_dir dir;
    std::vector<std::string> argv = mpirun(3);
    // 70 digits (PARI/GP: setrand(70)): the sieve takes seconds.
    argv.push_back("806343008195934548505592531965931673742396666919084176700757411327219");
    pid_t child = fork();
    if (child == 0) {
        std::freopen("out", "w", stdout);
        std::freopen("err", "w", stderr);
        exec_program(argv[0], argv[0], {argv.begin() + 1, argv.end()});
    }
    pid_t victim = -1;
    for (int i = 0; i < 300 && victim < 0; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        victim = rank_process(child, 1);
    }
    ASSERT_GT(victim, 0);
    // Well into the sieve.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    auto killed = std::chrono::steady_clock::now();
    kill(victim, SIGKILL);
    int status = 0;
    pid_t ended = 0;
    while ((ended = waitpid(child, &status, WNOHANG)) == 0 &&
           std::chrono::steady_clock::now() - killed < std::chrono::seconds(30))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    if (ended == 0) {
        kill(child, SIGKILL);
        waitpid(child, &status, 0);
        FAIL() << "the run went on after a rank was killed";
    }
    EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(10));
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(read_file("err").find("exited on signal 9"), std::string::npos) << read_file("err");
    EXPECT_EQ(read_file("out"), "");
}

} // namespace
