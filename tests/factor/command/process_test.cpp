// SPDX-License-Identifier: BSD-2-Clause
// The real brovanten-factor binary in a shell pipeline: standard input,
// standard output and the exit status as a script sees them.
#include "support/factor_harness.h"
#include "support/harness.h"

#include <gtest/gtest.h>

#include <dirent.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct shell_case {
    const char *name;
    const char *command; // {} stands for the binary
    const char *out;
    int status;
};

const shell_case shell_cases[] = {
    {"numbers on standard input", "printf '561\\n\\n1105\\r\\n' | {}", "561: 3 11 17\n1105: 5 13 17\n", 0},
    {"arguments", "{} 1729 8911 </dev/null", "1729: 7 13 19\n8911: 7 19 67\n", 0},
    {"a bad argument among good ones", "{} 561 12x 1105 2>/dev/null", "561: 3 11 17\n1105: 5 13 17\n", 2},
    // Lines wait in a buffer, but never behind a later message.
    {"messages in their place", "printf '4 x 6' | {} 2>&1", "4: 2 2\nbrovanten-factor: 'x' is not a non-negative decimal integer\n6: 2 3\n", 2},
    {"messages in their place with two workers", "printf '4 x 6' | {} -j2 2>&1", "4: 2 2\nbrovanten-factor: 'x' is not a non-negative decimal integer\n6: 2 3\n", 2},
    // Two 60-bit primes: beyond the tests and beyond rho's steps.
    {"a semiprime left whole", "{} --effort=0 665650228604324862376848104624370599", "665650228604324862376848104624370599: [665650228604324862376848104624370599]\n", 1},
    {"standard input closed", "{} 0<&-", "", 0},
    {"help", "{} --help | head -n 1", "Usage: brovanten-factor [OPTION]... [N]...\n", 0},
    // One message on standard error, then the command stops with status 2.
    {"a full disk", "{} 561 1105 x 2>&1 >/dev/full", "brovanten-factor: write error: No space left on device\n", 2},
    // Only the last flush, at the end, meets the error.
    {"a full disk after a few lines", "{} 561 1105 2>&1 >/dev/full", "brovanten-factor: write error: No space left on device\n", 2},
    {"a full disk after a few lines, two workers", "{} -j2 561 1105 2>&1 >/dev/full", "brovanten-factor: write error: No space left on device\n", 2},
    {"standard output closed", "{} 561 2>&1 >&-", "brovanten-factor: write error: Bad file descriptor\n", 2},
    // A reader that goes away ends the command silently, as it ends factor:
    // the input never ends, so only SIGPIPE can stop it.
    {"a reader that goes away", "( yes 561 | {} 2>err | head -n 1 ); cat err", "561: 3 11 17\n", 0},
};

void PrintTo(const shell_case &c, std::ostream *os)
{
    *os << c.name;
}

class factor_shell : public ::testing::TestWithParam<shell_case> {};

TEST_P(factor_shell, output_and_status)
{
    const shell_case &c = GetParam();
    scratch_dir dir;
    std::string command = c.command;
    command.replace(command.find("{}"), 2, BROVANTEN_FACTOR_BINARY);
    int status = std::system(("{ " + command + "; } > out").c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(read_file("out"), c.out);
    EXPECT_EQ(WEXITSTATUS(status), c.status);
}

INSTANTIATE_TEST_SUITE_P(process, factor_shell, ::testing::ValuesIn(shell_cases),
                         [](const auto &info) { return test_name(info.param.name); });

// Starts the binary with options, writes input to it and returns the
// first line it prints within ten seconds, with standard input still open;
// then kills it.
std::string first_line_while_running(const char *option, const char *threads, const std::string &input)
{
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0)
        return "<no pipe>";
    pid_t child = fork();
    if (child == -1)
        return "<no child>";
    if (child == 0) {
        dup2(to_child[0], 0);
        dup2(from_child[1], 1);
        close(to_child[1]);
        close(from_child[0]);
        execl(BROVANTEN_FACTOR_BINARY, "brovanten-factor", option, threads,
              static_cast<char *>(nullptr));
        _exit(127);
    }
    close(to_child[0]);
    close(from_child[1]);
    std::string seen;
    if (write(to_child[1], input.data(), input.size()) == static_cast<ssize_t>(input.size())) {
        pollfd ready{from_child[0], POLLIN, 0};
        while (seen.find('\n') == std::string::npos && poll(&ready, 1, 10000) == 1) {
            char buffer[256];
            ssize_t got = read(from_child[0], buffer, sizeof buffer);
            if (got <= 0)
                break;
            seen.append(buffer, static_cast<std::size_t>(got));
        }
    }
    kill(child, SIGKILL);
    close(to_child[1]);
    waitpid(child, nullptr, 0);
    close(from_child[0]);
    return seen;
}

// Lines wait in the buffer only while more input is at hand and the next
// number is small: the answer is on the pipe when the reader would wait
// for more input, and before a number that may take long (two 80-digit
// primes, beyond any curve's reach in ten seconds).
TEST(process, lines_are_out_before_any_wait)
{
    for (const char *threads : {"-j1", "-j2"})
        EXPECT_EQ(first_line_while_running("--effort=25", threads, "561\n"), "561: 3 11 17\n") << threads;
    // Two random 80-digit primes (PARI/GP: randomprime).
    std::string product = "7860347947384670651522400799987382744835395871690174096892728800665011836380503"
                          "41137716038619594683044569697313701120421802129051187996543206275258005764040223";
    for (const char *threads : {"-j1", "-j2"})
        EXPECT_EQ(first_line_while_running("--effort=60", threads, "561 " + product + "\n"),
                  "561: 3 11 17\n")
            << threads;
}

std::string output_of(const std::string &command)
{
    std::system((command + " > out").c_str());
    return read_file("out");
}

// The start costs the dynamic loader little: GMP-ECM and FLINT are opened
// by the steps that use them, the C++ library is linked in. Numbers that
// need neither leave them unopened (LD_DEBUG names each file the loader
// opens).
TEST(process, libraries_opened_when_first_needed)
{
    scratch_dir dir;
    const std::string binary = BROVANTEN_FACTOR_BINARY;
    std::string needed = output_of("ldd " + binary);
    for (const char *library : {"libecm", "libflint"})
        EXPECT_EQ(needed.find(library), std::string::npos) << library << " in\n" << needed;
    auto opened = [&](const std::string &args) {
        return output_of("(LD_DEBUG=files " + binary + " " + args + " 2>&1 >/dev/null)");
    };
    std::string quick = opened("561 2^64+1");
    EXPECT_EQ(quick.find("libecm"), std::string::npos) << quick;
    EXPECT_EQ(quick.find("libflint"), std::string::npos) << quick;
    // A 54-digit semiprime (of the step bounds' table) gets p - 1 from
    // GMP-ECM; a proof of 2^127 - 1, above the strong tests' reach, FLINT.
    std::string curves = opened("202201730424786432428909524464381469531018274860100261");
    EXPECT_NE(curves.find("libecm"), std::string::npos) << curves;
    std::string proof = opened("--prove 2^127-1");
    EXPECT_NE(proof.find("libflint"), std::string::npos) << proof;
}

// Without --seed every run draws its own seed.
TEST(process, runs_draw_their_own_seeds)
{
    scratch_dir dir;
    std::string command = std::string(BROVANTEN_FACTOR_BINARY) + " -v 561 2>&1 >/dev/null | head -n 1";
    std::string first = output_of(command), second = output_of(command);
    EXPECT_EQ(first.compare(0, 23, "brovanten-factor: seed "), 0) << first;
    EXPECT_NE(first, second);
}

// The progress line is for a terminal only: with standard error in a file,
// a number of 1024 bits leaves it empty.
TEST(process, no_progress_line_off_a_terminal)
{
    scratch_dir dir;
    big p;
    prime_above_power_of_two(p, 1023);
    std::string out = output_of(std::string(BROVANTEN_FACTOR_BINARY) + " " + p.str() + " 2>err");
    EXPECT_EQ(out, p.str() + ": " + p.str() + "\n");
    EXPECT_EQ(read_file("err"), "");
}


// Before the reader waits for more input, a number that a worker has in
// hand is finished and printed: a 40-digit semiprime that takes the sieve
// a moment, alone on standard input with two workers.
TEST(process, a_number_in_a_worker_is_out_before_the_input_waits)
{
    const std::string n = "3326429951365771001824860308669226908717";
    EXPECT_EQ(first_line_while_running("--seed=1", "-j2", n + "\n"),
              n + ": 31442245108790888903 105794924626286930539\n");
}

struct terminal_run {
    std::string terminal; // what the terminal received
    std::string file;     // what the other stream wrote to its file
};

// Runs the binary with one of standard output and standard error on a
// pseudo-terminal and the other in a file, standard input empty. The
// terminal is `columns` wide, or has no size at all for 0.
terminal_run run_on_terminal(bool err_on_terminal, const std::vector<std::string> &args,
                             unsigned short columns = 0)
{
    terminal_run got;
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0)
        return {"<no pseudo-terminal>", ""};
    winsize size{};
    size.ws_row = columns == 0 ? 0 : 24;
    size.ws_col = columns;
    if (ioctl(master, TIOCSWINSZ, &size) != 0)
        return {"<no window size>", ""};
    std::string slave_name = ptsname(master);
    pid_t child = fork();
    if (child == 0) {
        int slave = open(slave_name.c_str(), O_RDWR | O_NOCTTY);
        int file = open("stream", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int none = open("/dev/null", O_RDONLY);
        dup2(none, 0);
        dup2(err_on_terminal ? file : slave, 1);
        dup2(err_on_terminal ? slave : file, 2);
        exec_program(BROVANTEN_FACTOR_BINARY, "brovanten-factor", args);
    }
    // The terminal is read as it is written, so that the child never waits
    // on a full one; once the child is gone, what is left is read.
    for (bool running = true;;) {
        pollfd ready{master, POLLIN, 0};
        if (poll(&ready, 1, 100) == 1) {
            char buffer[4096];
            ssize_t n = read(master, buffer, sizeof buffer);
            if (n <= 0 && !running)
                break;
            if (n > 0)
                got.terminal.append(buffer, static_cast<std::size_t>(n));
        } else if (!running) {
            break;
        }
        if (running && waitpid(child, nullptr, WNOHANG) == child)
            running = false;
    }
    close(master);
    got.file = read_file("stream");
    return got;
}

// Standard error decides whether the progress line is shown, not standard
// output: a number whose curves take a few seconds, with standard error on
// a terminal, gets something there beside its line in the file; with
// standard output on the terminal, standard error stays empty.
TEST(process, the_progress_line_follows_standard_error)
{
    scratch_dir dir;
    big p(random_prime(1101, 1)), q(random_prime(1101, 2)), n;
    mpz_mul(n, p, q);
    // The default effort: the curves of 15 digits on this part above 700
    // bits, a few seconds, past the second after which the line shows.
    std::vector<std::string> args = {n.str()};
    std::string line = n.str() + ": [" + n.str() + "]";

    terminal_run err_on_terminal = run_on_terminal(true, args);
    EXPECT_EQ(err_on_terminal.file, line + "\n");
    EXPECT_NE(err_on_terminal.terminal, "");

    terminal_run out_on_terminal = run_on_terminal(false, args);
    EXPECT_EQ(out_on_terminal.file, "");
    EXPECT_EQ(out_on_terminal.terminal, line + "\r\n"); // the terminal turns \n into \r\n

    // The line is cut to the width of standard error's terminal, standard
    // output being a file: 39 characters at most on 40 columns, so that it
    // never wraps.
    terminal_run narrow = run_on_terminal(true, args, 40);
    EXPECT_EQ(narrow.file, line + "\n");
    std::size_t shown = 0;
    const std::string &t = narrow.terminal;
    for (std::size_t end = t.find("\033[K"); end != std::string::npos; end = t.find("\033[K", end + 1)) {
        std::size_t start = t.rfind('\r', end);
        ASSERT_NE(start, std::string::npos) << t;
        if (end == start + 1)
            continue; // a clearing
        ++shown;
        EXPECT_LE(end - start - 1, 39u) << t.substr(start, end - start);
    }
    EXPECT_GT(shown, 0u) << t;
}

struct signalled_result {
    std::string out;
    int status = -1;              // waitpid's
    double seconds_after_signal = -1; // until the output closed
};

// Starts the binary with args, waits until its output holds wait_for, then
// delay_ms more, sends signo and reads the rest. With input, standard input
// is a pipe that holds it and stays open until the command ends; else it is
// /dev/null. A run that lasts past 30 seconds is killed.
// What the caller did with the signal before it started the command: a
// shell's background job ignores SIGINT, a program may hold it blocked.
enum class caller_disposition { plain, ignored, blocked };

signalled_result signalled_run(const std::vector<std::string> &args, const std::string &wait_for,
                               int delay_ms, int signo, const char *input = nullptr,
                               caller_disposition caller = caller_disposition::plain)
{
    signalled_result r;
    int from_child[2], to_child[2] = {-1, -1};
    if (pipe(from_child) != 0 || (input && pipe(to_child) != 0))
        return r;
    pid_t child = fork();
    if (child == -1)
        return r;
    if (child == 0) {
        dup2(from_child[1], 1);
        close(from_child[0]);
        int null = open("/dev/null", O_RDWR);
        dup2(input ? to_child[0] : null, 0);
        if (input)
            close(to_child[1]);
        dup2(null, 2);
        // The test's own disposition of the signals is not the command's.
        signal(SIGINT, SIG_DFL);
        signal(SIGTERM, SIG_DFL);
        if (caller == caller_disposition::ignored)
            signal(signo, SIG_IGN);
        sigset_t held;
        sigemptyset(&held);
        if (caller == caller_disposition::blocked)
            sigaddset(&held, signo);
        sigprocmask(SIG_SETMASK, &held, nullptr);
        exec_program(BROVANTEN_FACTOR_BINARY, "brovanten-factor", args);
    }
    close(from_child[1]);
    if (input) {
        close(to_child[0]);
        if (write(to_child[1], input, std::strlen(input)) < 0)
            return r;
    }
    bool sent = false;
    auto start = std::chrono::steady_clock::now();
    auto signalled = start;
    pollfd ready{from_child[0], POLLIN, 0};
    for (;;) {
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds > 50) { // within the test's limit of 60
            kill(child, SIGKILL);
            break;
        }
        if (!sent && r.out.find(wait_for) != std::string::npos) {
            usleep(static_cast<useconds_t>(delay_ms) * 1000);
            kill(child, signo);
            signalled = std::chrono::steady_clock::now();
            sent = true;
        }
        if (poll(&ready, 1, 100) != 1)
            continue;
        char buffer[4096];
        ssize_t got = read(from_child[0], buffer, sizeof buffer);
        if (got <= 0)
            break;
        r.out.append(buffer, static_cast<std::size_t>(got));
    }
    if (sent)
        r.seconds_after_signal =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    close(from_child[0]);
    waitpid(child, &r.status, 0);
    if (input)
        close(to_child[1]);
    return r;
}

// Ctrl-C in the sieve: a 70-digit semiprime that no step before the sieve
// can split (p = 20822682096730094657554254630179387 and
// q = 192291007261581919355927649651135071, PARI/GP; p - 1, p + 1,
// q - 1 and q + 1 each have a prime factor above 10^12) takes the sieve
// about ten seconds; three seconds in, SIGINT ends it within a polynomial,
// the number comes back whole in brackets, and the command ends by the
// signal. A sieve that went on to the end would print both primes.
// With --kind, 561 has its kind line and the number cut short has none:
// its kind would be worked out from a factorisation that was not finished.
// With --prove, a prime found before the cut is not proven: P q r with
// P = 1180591620717411315773 and q - 1, r - 1 below 30000-smooth (PARI/GP),
// so p - 1 takes out q r, P passes its check and q r goes to the sieve.
TEST(process, a_signal_in_the_sieve_ends_it)
{
    const std::string n = "4004014514267938457907397863668208454125193358854076938145096896981477";
    const std::string pqr = "213730862627163563067751071038419068964988858340221850896162"
                            "209408479544660432406344092579413";
    const struct {
        const char *name;
        std::vector<std::string> args;
        std::vector<std::string> second_line_has; // empty: the number in brackets
    } rows[] = {
        {"text", {"-j1", "561", n}, {}},
        {"--kind", {"--kind", "-j1", "561", n}, {}},
        {"--json --prove",
         {"--json", "--prove", "-j1", "561", pqr},
         {"\"factors\":[{\"exponent\":1,\"prime\":\"1180591620717411315773\",\"proven\":false}]",
          "\"interrupted\":true"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        signalled_result r = signalled_run(row.args, "\n", 3000, SIGINT);
        ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status << "\n" << r.out;
        EXPECT_EQ(WTERMSIG(r.status), SIGINT);
        std::size_t second = r.out.find('\n') + 1;
        if (row.name == std::string("--kind")) {
            EXPECT_EQ(r.out.substr(0, second), "561: 3 11 17\n");
            EXPECT_EQ(r.out.compare(second, 13, "kind of 561: "), 0) << r.out;
            second = r.out.find('\n', second) + 1;
        }
        if (row.second_line_has.empty()) {
            EXPECT_EQ(r.out.substr(second), n + ": [" + n + "]\n");
            continue;
        }
        EXPECT_EQ(r.out.find('\n', second), r.out.size() - 1) << r.out;
        for (const std::string &part : row.second_line_has)
            EXPECT_NE(r.out.find(part, second), std::string::npos) << part << "\n" << r.out;
    }
}

// A step that cannot stop inside (one strong test of 12 (3^60000 + 2), a
// 95,102-bit number, takes over half a minute) does not hold the command
// after a signal: a few seconds later it ends by the signal, with the lines
// printed before and the number at work as it stood when that step began:
// 2 2 3 from trial division, which leaves 3^60000 + 2 whole (PARI/GP's
// factor(N, 10^5)), untested. SIGTERM ends it by SIGTERM, and the JSON line
// keeps the expression it was given; --kind is not worked out for it.
struct cut_short_case {
    const char *name;
    std::vector<std::string> options;
    int signo;
};

void PrintTo(const cut_short_case &c, std::ostream *os)
{
    *os << c.name;
}

// 3^60000 + 2, the rest of 12 (3^60000 + 2) after trial division: one
// strong test of it outlasts the grace after a signal.
std::string cut_short_rest()
{
    mpz_t rest;
    mpz_init(rest);
    mpz_ui_pow_ui(rest, 3, 60000);
    mpz_add_ui(rest, rest, 2);
    std::string text = big_text(rest);
    mpz_clear(rest);
    return text;
}

// The line of 12 (3^60000 + 2) cut short in that test.
std::string cut_short_line()
{
    const std::string rest = cut_short_rest();
    mpz_t n;
    mpz_init_set_str(n, rest.c_str(), 10);
    mpz_mul_ui(n, n, 12);
    std::string line = big_text(n) + ": 2 2 3 (" + rest + ")\n";
    mpz_clear(n);
    return line;
}

class step_that_cannot_stop : public ::testing::TestWithParam<cut_short_case> {};

TEST_P(step_that_cannot_stop, ends_by_the_signal_with_the_number_as_it_stood)
{
    const cut_short_case &row = GetParam();
    const std::string rest_text = cut_short_rest();
    const std::string line = cut_short_line(); // of the number at work

    std::vector<std::string> args = row.options;
    args.insert(args.end(), {"561", "12*(3^60000+2)"});
    bool json = row.options.back() == "--json";
    signalled_result r = signalled_run(args, json ? "\"number\":\"561\"" : "561: 3 11 17\n", 1000, row.signo);
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status;
    EXPECT_EQ(WTERMSIG(r.status), row.signo) << "still at work 30 s after the signal";
    if (json) {
        std::size_t second = r.out.find('\n') + 1;
        EXPECT_NE(r.out.find("\"interrupted\":true", second), std::string::npos);
        EXPECT_NE(r.out.find("\"expression\":\"12*(3^60000+2)\"", second), std::string::npos);
        EXPECT_NE(r.out.find("\"untested_parts\":[{\"exponent\":1,\"value\":\"" + rest_text + "\"}]", second),
                  std::string::npos);
        EXPECT_EQ(r.out.find('\n', second), r.out.size() - 1);
    } else if (row.options.back() == "--kind") {
        // 561's kind line, then the number cut short without one.
        std::size_t second = r.out.find('\n') + 1, third = r.out.find('\n', second) + 1;
        EXPECT_EQ(r.out.substr(0, second), "561: 3 11 17\n");
        EXPECT_EQ(r.out.compare(second, 13, "kind of 561: "), 0);
        EXPECT_EQ(r.out.substr(third), line);
    } else {
        EXPECT_EQ(r.out, "561: 3 11 17\n" + line);
    }
}

INSTANTIATE_TEST_SUITE_P(process, step_that_cannot_stop,
                         ::testing::Values(cut_short_case{"one_worker", {"-j1"}, SIGINT},
                                           cut_short_case{"a_batch", {"-j2"}, SIGINT},
                                           cut_short_case{"json", {"-j1", "--json"}, SIGINT},
                                           cut_short_case{"sigterm", {"-j1"}, SIGTERM},
                                           cut_short_case{"kind", {"-j1", "--kind"}, SIGINT}),
                         [](const ::testing::TestParamInfo<cut_short_case> &info) {
                             return std::string(info.param.name);
                         });

// Past the grace the output stays the in-order prefix: with both workers
// in a step that cannot stop, 2^64 + 1 behind them never started, so 561,
// done at once by the reader after it, is not printed either.
TEST(process, a_late_signal_prints_nothing_past_a_number_never_started)
{
    const std::string line = cut_short_line();
    signalled_result r = signalled_run({"-j2", "12*(3^60000+2)", "12*(3^60000+2)", "2^64+1", "561"},
                                       "", 1000, SIGINT);
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status;
    EXPECT_EQ(WTERMSIG(r.status), SIGINT);
    EXPECT_EQ(r.out.compare(0, line.size(), line), 0) << r.out.substr(0, 200);
    EXPECT_EQ(r.out.find("561:"), std::string::npos) << r.out.substr(r.out.size() - 100);
}

// Ctrl-C while the command waits for more input on an open pipe ends it
// at once by the signal, with the lines already printed; no number is at
// work, so there is neither a partial line nor a grace to wait out.
TEST(process, a_signal_while_waiting_for_input_ends_the_command_at_once)
{
    signalled_result r = signalled_run({"-j1"}, "561: 3 11 17\n", 300, SIGINT, "561\n");
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status << "\n" << r.out;
    EXPECT_EQ(WTERMSIG(r.status), SIGINT);
    EXPECT_LT(r.seconds_after_signal, 3.0);
    EXPECT_EQ(r.out, "561: 3 11 17\n");
}

// The first SIGINT or SIGTERM prints the number at work as far as it got,
// the primes found and the rest in brackets (known composite) or
// parentheses (not yet tested), and ends the command by the signal; the
// numbers after it are never started. 12 p q with p and q random 80-digit
// primes (PARI/GP: randomprime): after trial division p q is beyond the
// sieve's reach and any curve's for the run's length.
TEST(process, a_signal_prints_the_number_at_work_as_far_as_it_got)
{
    const std::string pq = "7860347947384670651522400799987382744835395871690174096892728800665011836380503"
                           "41137716038619594683044569697313701120421802129051187996543206275258005764040223";
    const std::string n = "94324175368616047818268809599848592938024750460282089162712745607980142036566040"
                          "93652592463435136196534836367764413445061625548614255958518475303096069168482676";
    for (int signo : {SIGINT, SIGTERM}) {
        for (const char *threads : {"-j1", "-j2"}) {
            std::string which = std::string(strsignal(signo)) + " " + threads;
            signalled_result r =
                signalled_run({"--effort=60", threads, "561", n, "1105"}, "561: 3 11 17\n", 300, signo);
            ASSERT_TRUE(WIFSIGNALED(r.status)) << which << " " << r.status;
            EXPECT_EQ(WTERMSIG(r.status), signo) << which;
            // With two workers 1105 may be done before the signal comes.
            std::string after = r.out.size() > 13 ? r.out.substr(13) : "";
            std::string tail = "\n";
            if (after.size() >= 14 && after.compare(after.size() - 14, 14, "1105: 5 13 17\n") == 0)
                tail += "1105: 5 13 17\n";
            EXPECT_TRUE(r.out == "561: 3 11 17\n" + n + ": 2 2 3 [" + pq + "]" + tail ||
                        r.out == "561: 3 11 17\n" + n + ": 2 2 3 (" + pq + ")" + tail)
                << which << "\n" << r.out;
        }
    }
}

// A signal while --certify works on a prime's chain: the line is printed
// (the factorisation was done), no certificate file is left, the numbers
// after it are never started, and the command ends by the signal. The
// first prime above 2^1600 takes seconds to certify.
TEST(process, a_signal_during_a_certificate_ends_it)
{
    char folder[] = "/tmp/brovanten-certify-signal-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string p = prime_above(1600);
    signalled_result r = signalled_run({std::string("--certify=") + folder, "561", p, "1105"},
                                       "561: 3 11 17\n", 1000, SIGINT);
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status;
    EXPECT_EQ(WTERMSIG(r.status), SIGINT);
    EXPECT_EQ(r.out, "561: 3 11 17\n" + p + ": " + p + "\n");
    DIR *d = opendir(folder);
    int files = 0;
    while (dirent *e = d ? readdir(d) : nullptr)
        files += e->d_name[0] != '.';
    if (d)
        closedir(d);
    EXPECT_EQ(files, 0);
    std::system((std::string("rm -rf ") + folder).c_str());
}

// After the signal no worker takes a number that none had started: both
// workers are busy with 12 p q (the number of the test above), 2^64 + 1
// waits behind them and is never printed, though it takes a moment.
TEST(process, a_signal_leaves_the_waiting_numbers_unstarted)
{
    const std::string n = "94324175368616047818268809599848592938024750460282089162712745607980142036566040"
                          "93652592463435136196534836367764413445061625548614255958518475303096069168482676";
    signalled_result r = signalled_run({"--effort=60", "-j2", "561", n, n, "2^64+1"},
                                       "561: 3 11 17\n", 300, SIGINT);
    ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status << "\n" << r.out;
    EXPECT_EQ(WTERMSIG(r.status), SIGINT);
    EXPECT_TRUE(starts_with(r.out, "561: 3 11 17\n")) << r.out;
    EXPECT_EQ(r.out.find("18446744073709551617"), std::string::npos) << r.out;
}

// On a terminal a number that works past a second shows a progress line:
// the method and how far it is (curves done of the level's) and the time
// left. Ctrl-C clears it before the number's partial line, which is the
// last thing on the screen. The number is that of the test above, under a
// pseudo-terminal for both output streams.
TEST(process, the_progress_line_is_cleared_on_ctrl_c)
{
    const std::string pq = "7860347947384670651522400799987382744835395871690174096892728800665011836380503"
                           "41137716038619594683044569697313701120421802129051187996543206275258005764040223";
    const std::string n = "94324175368616047818268809599848592938024750460282089162712745607980142036566040"
                          "93652592463435136196534836367764413445061625548614255958518475303096069168482676";
    int terminal = -1;
    pid_t child = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_NE(child, -1);
    if (child == 0) {
        signal(SIGINT, SIG_DFL);
        execl(BROVANTEN_FACTOR_BINARY, "brovanten-factor", "--effort=60", n.c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    std::string seen;
    bool sent = false;
    auto start = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point curves_seen{};
    pollfd ready{terminal, POLLIN, 0};
    for (;;) {
        auto now = std::chrono::steady_clock::now();
        if (now - start > std::chrono::seconds(40)) {
            kill(child, SIGKILL);
            break;
        }
        if (curves_seen == std::chrono::steady_clock::time_point{} &&
            seen.find(" digits, curve ") != std::string::npos)
            curves_seen = now;
        if (!sent && curves_seen != std::chrono::steady_clock::time_point{} &&
            now - curves_seen > std::chrono::milliseconds(1500)) {
            kill(child, SIGINT);
            sent = true;
        }
        if (poll(&ready, 1, 100) != 1)
            continue;
        char buffer[4096];
        ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got <= 0)
            break; // EIO once the child is gone
        seen.append(buffer, static_cast<std::size_t>(got));
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(terminal);
    ASSERT_TRUE(sent) << seen.substr(0, 400);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_TRUE(starts_with(seen, "\rbrovanten-factor: part ")) << seen.substr(0, 200);
    EXPECT_NE(seen.find(", ECM "), std::string::npos) << seen.substr(0, 2000);
    EXPECT_NE(seen.find(" s left\033[K"), std::string::npos) << seen.substr(0, 2000);
    // The terminal turns each line feed into CR LF.
    std::string last = "\r\033[K" + n + ": 2 2 3 [" + pq + "]\r\n";
    ASSERT_GE(seen.size(), last.size());
    EXPECT_EQ(seen.substr(seen.size() - last.size()), last) << seen.substr(seen.size() - 400);
}

// What the caller left the signals as holds: SIGINT or SIGTERM that the
// caller ignored (a background job of a non-interactive shell, nohup) or
// held blocked stays so, and the command finishes its work with status 0;
// with the default action the first one stops the number at work, which is
// printed in brackets, and ends the command by the signal. N is a 60-digit
// semiprime that the sieve splits in about a second (PARI/GP's factor);
// the signal comes 300 ms after 561's line.
struct caller_case {
    caller_disposition caller;
    int signo;
    bool json;
    bool batch;
};

std::string caller_case_name(const caller_case &c)
{
    const char *caller[] = {"default", "ignored", "blocked"};
    return std::string(caller[static_cast<int>(c.caller)]) + (c.signo == SIGINT ? "_SIGINT" : "_SIGTERM") +
           (c.json ? "_json" : "_text") + (c.batch ? "_batch" : "_one_number");
}

void PrintTo(const caller_case &c, std::ostream *os)
{
    *os << caller_case_name(c);
}

std::vector<caller_case> caller_cases()
{
    std::vector<caller_case> cases;
    for (caller_disposition caller :
         {caller_disposition::plain, caller_disposition::ignored, caller_disposition::blocked})
        for (int signo : {SIGINT, SIGTERM})
            for (bool json : {false, true})
                for (bool batch : {false, true})
                    cases.push_back({caller, signo, json, batch});
    return cases;
}

std::size_t count_of(const std::string &text, const std::string &piece)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(piece); at != std::string::npos; at = text.find(piece, at + 1))
        ++count;
    return count;
}

class signal_left_by_the_caller : public ::testing::TestWithParam<caller_case> {};

TEST_P(signal_left_by_the_caller, is_kept)
{
    const caller_case &c = GetParam();
    // A signal the command heeds must find N at work: 60 digits, a second
    // or two. One it does not heed lets N run to its end: 55 digits, which
    // are still at work when the signal comes, and quick enough for two of
    // them on a loaded machine in a build without optimisation (PARI/GP).
    const bool heeded = c.caller == caller_disposition::plain;
    const std::string n = heeded ? "155940790056930336037017790805614902874589236180317416158379"
                                 : "6066896984636360860116365558926496151981171324505805539";
    const std::string p = heeded ? "340983958786144583280410717369" : "659496123682571881937345273",
                      q = heeded ? "457325883047571611228815516291" : "9199291348005670159516915643";
    std::vector<std::string> args = {"561", n};
    if (c.batch)
        args = {"-j2", "561", n, "1105", n};
    else
        args.insert(args.begin(), "-j1");
    if (c.json)
        args.insert(args.begin(), "--json");
    signalled_result r = signalled_run(args, c.json ? "\"number\":\"561\"" : "561: 3 11 17\n", 300,
                                       c.signo, nullptr, c.caller);
    if (heeded) {
        ASSERT_TRUE(WIFSIGNALED(r.status)) << r.status << "\n" << r.out;
        EXPECT_EQ(WTERMSIG(r.status), c.signo);
        // N cut short; in the batch both workers are at work on one N each,
        // and 1105 between them was done by the reader at once.
        std::string cut = n + ": [" + n + "]\n";
        if (c.json)
            EXPECT_EQ(count_of(r.out, "\"interrupted\":true"), c.batch ? 2u : 1u) << r.out;
        else
            EXPECT_EQ(r.out, c.batch ? "561: 3 11 17\n" + cut + "1105: 5 13 17\n" + cut
                                     : "561: 3 11 17\n" + cut);
        return;
    }
    ASSERT_TRUE(WIFEXITED(r.status)) << "ended by signal " << WTERMSIG(r.status) << "\n" << r.out;
    EXPECT_EQ(WEXITSTATUS(r.status), 0) << r.out;
    if (c.json) {
        EXPECT_EQ(count_of(r.out, "\"interrupted\":true"), 0u) << r.out;
        EXPECT_EQ(count_of(r.out, "\"prime\":\"" + p + "\""), c.batch ? 2u : 1u) << r.out;
        return;
    }
    std::string line = n + ": " + p + " " + q + "\n";
    EXPECT_EQ(r.out, c.batch ? "561: 3 11 17\n" + line + "1105: 5 13 17\n" + line
                             : "561: 3 11 17\n" + line);
}

INSTANTIATE_TEST_SUITE_P(process, signal_left_by_the_caller, ::testing::ValuesIn(caller_cases()),
                         [](const ::testing::TestParamInfo<caller_case> &info) {
                             return caller_case_name(info.param);
                         });

// A signal while the command waits to write to a full pipe: the write goes
// on after the handler (SA_RESTART), so the command ends by the signal
// with no write error, and what it printed is whole lines, in order. The
// reader holds off half a second, which fills the pipe with answers to
// the million numbers from 1000000 on.
TEST(process, a_signal_during_a_blocked_write_is_no_write_error)
{
    scratch_dir dir;
    std::string input;
    for (int k = 1000000; k < 2000000; ++k)
        input += std::to_string(k) + "\n";
    write_file("numbers", input);
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        int in = open("numbers", O_RDONLY);
        int err = open("err", O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(in, 0);
        dup2(out[1], 1);
        dup2(err, 2);
        close(out[0]);
        signal(SIGINT, SIG_DFL);
        exec_program(BROVANTEN_FACTOR_BINARY, "brovanten-factor", {});
    }
    close(out[1]);
    usleep(500 * 1000);
    kill(child, SIGINT);
    // The reader holds off a moment more: a write that the signal broke
    // would fail now.
    usleep(300 * 1000);
    std::string got;
    char buffer[65536];
    for (ssize_t n; (n = read(out[0], buffer, sizeof buffer)) > 0;)
        got.append(buffer, static_cast<std::size_t>(n));
    close(out[0]);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
    EXPECT_EQ(WTERMSIG(status), SIGINT);
    EXPECT_EQ(read_file("err"), "");
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back(), '\n');
    // Whole lines, each the answer to the next number.
    std::size_t at = 0;
    for (int k = 1000000; at < got.size(); ++k) {
        std::string start = std::to_string(k) + ":";
        ASSERT_EQ(got.compare(at, start.size(), start), 0) << "line of " << k;
        at = got.find('\n', at) + 1;
    }
}

} // namespace
