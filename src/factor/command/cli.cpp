// SPDX-License-Identifier: BSD-2-Clause
#include "factor/command/cli.h"

#include "factor/command/batch.h"
#include "factor/steps/budget.h"
#include "factor/steps/factorize.h"
#include "factor/verdicts/kind.h"
#include "factor/command/options.h"
#include "factor/command/number_job.h"
#include "factor/verdicts/prime_proof.h"
#include "factor/command/stop_signals.h"
#include "factor/command/number_source.h"
#include "factor/journal/journal_merge.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// The help; its defaults come from where they are set. Descriptions start
// in column 21.
std::string usage_text()
{
    // The help text is built from the same constants the options use, so the defaults and ranges
    // it shows cannot differ from the ones the parser applies.
    const std::string effort = std::to_string(default_effort);
    const std::string sieve_digits = std::to_string(default_sieve_digits);
    return "Usage: brovanten-factor [OPTION]... [N]...\n"
           "Print the prime factors of each N as \"N: p1 p2 ...\", ascending and\n"
           "repeated for powers. Made for pseudoprimes (Carmichael numbers, Fermat and\n"
           "strong pseudoprimes) whose prime factors are all large; other numbers\n"
           "get general methods. With no N, read the numbers from standard input,\n"
           "separated by blanks or line ends. N may be an expression of integers with\n"
           "+ - * / ^, n! (factorial), n# (primorial) and parentheses, as 2^128+1.\n"
           "\n"
           "  -s, --seed=S       seed the random splitting tests with S\n"
           "  -v, --verbose      report the seed and each step on standard error\n"
           "      --kind         after each line, say what kind of number N is: prime\n"
           "                     or composite, Carmichael, Lucas-Carmichael, its Fermat\n"
           "                     and strong liars, the prime bases to which it is a\n"
           "                     Fermat and a strong pseudoprime, and whether it passes\n"
           "                     brovanten's screening\n"
           "      --bases=B      with --kind, the prime bases below B (default " +
           std::to_string(default_kind_base_bound) +
           ")\n"
           "      --json         one JSON object per number instead of its line\n"
           "                     (JSON Lines)\n"
           "      --effort=D     after the pseudoprime tests and rho: p-1, p+1 and\n"
           "                     elliptic curves up to factors of D digits (0 to " +
           std::to_string(max_effort) +
           "),\n"
           "                     and the quadratic sieve on parts of up to " +
           sieve_digits +
           " digits;\n"
           "                     0 for none of them; default " +
           effort +
           ". Parts above " + std::to_string(default_large_part_bits) +
           " bits get\n"
           "                     the curves of " +
           std::to_string(default_large_part_fewer_digits) + " digits fewer\n"
           "      --trial=B      trial division by the primes below B and nothing\n"
           "                     else (" +
           std::to_string(min_trial_bound) + " to " + std::to_string(max_trial_bound) +
           "); the factors and powers\n"
           "                     of PARI/GP's factor(N, B), a perfect power left\n"
           "                     taken as its root\n"
           "      --prove        prove every printed prime (below 2^64 the strong tests\n"
           "                     are a proof; above, Pocklington's test or APR-CL,\n"
           "                     seconds at 1000 bits, over a minute at 3000); one that\n"
           "                     fails is shown in brackets\n"
           "      --certify=DIR  write a primality certificate of every printed prime\n"
           "                     above 2^64 into the folder DIR, one file a prime\n"
           "                     named by a hash of it (--json gives its path): an\n"
           "                     N - 1 certificate when p - 1 factors far enough, else\n"
           "                     a chain of elliptic curves, as a vector that PARI/GP's\n"
           "                     primecertisvalid checks (.gp); brovanten-check-\n"
           "                     certificate --prime checks it too\n"
           "      --primo        with --certify, elliptic-curve certificates in\n"
           "                     Primo's format 4 (.primo) instead\n"
           "      --journal=J    keep each finished number's output in the file J; a\n"
           "                     rerun with the same input and J prints the whole\n"
           "                     output, working out only the numbers J lacks\n"
           "      --shard=K/M    take only the numbers at positions K modulo M (0 <= K\n"
           "                     < M), so that M runs share one input\n"
           "      --merge        the arguments are the journals of the M shares of one\n"
           "                     input: print their output in input order\n"
           "  -j, --threads=N    factor N numbers at a time (default 1; 0: every core);\n"
           "                     the output stays in input order; spare threads help\n"
           "                     with numbers of " +
           std::to_string(parallel_min_bits) +
           " bits and more\n"
           "  -h, --help         show this help and exit\n"
           "      --version      show the version and exit\n"
           "\n"
           "A composite part that could not be split is printed in brackets, a part\n"
           "not known to be prime or composite (after --trial, or cut short) in\n"
           "parentheses. Ctrl-C or SIGTERM prints the number at work as far as it\n"
           "got and ends the command; a second one ends it at once. On a terminal, a\n"
           "number that takes more than a second shows its progress on standard error.\n"
           "Exit status: 0 if every number was factored completely, 1 if a part\n"
           "stayed composite or untested or a certificate could not be made, 2 if\n"
           "an input was not a non-negative integer or expression of at most " +
           std::to_string(max_input_digits) +
           "\n"
           "digits, an option was wrong or the output could not be written; when\n"
           "several apply, the highest.\n";
}

// What the run has printed and seen so far.
struct command {
    // A reference: a command must not outlive the factor_io that factor_main was given.
    const factor_io &io;
    bool verbose;
    // Only ever raised: print_job takes the maximum with each job's status, and check_journal and
    // check_output set status_trouble on a failure.
    int status;
    // Once set, check_output returns false at once without a second message, and the loop in
    // run_one_at_a_time stops.
    bool write_failed;
    // Points at factor_main's local journal, so it is valid only during that call.
    journal *kept;        // --journal's, or nullptr
    bool journal_failed;  // its write error is said
};

// A journal that could not be written is said once, from the printer.
void check_journal(command &c)
{
    // Nothing is said when there is no journal, when its failure was already said, or when it has
    // not failed; otherwise the message is read under the journal's lock and the run's status
    // becomes status_trouble.
    if (c.kept == nullptr || c.journal_failed || !c.kept->write_failed)
        return;
    std::lock_guard<std::mutex> hold(c.kept->lock);
    std::fprintf(c.io.err, "brovanten-factor: %s\n", c.kept->write_error.c_str());
    c.journal_failed = true;
    c.status = status_trouble;
}

// A write error is said once, as coreutils says it, and stops the run.
bool check_output(command &c, bool flush)
{
    // A failure already said makes every later call fail at once, so the batch and the
    // single-worker loop both stop without repeating the message.
    if (c.write_failed)
        return false;
    // With flush false only the stream's error flag is checked, so a failure in still-buffered
    // data shows up at a later call that flushes.
    if ((!flush || std::fflush(c.io.out) == 0) && !std::ferror(c.io.out))
        return true;
    // errno is copied first, because fprintf below may change it.
    int error = errno;
    std::fprintf(c.io.err, "brovanten-factor: write error: %s\n", std::strerror(error));
    c.write_failed = true;
    c.status = status_trouble;
    return false;
}

// Prints a job's messages and lines. Standard output is flushed before any
// message, so that the two streams keep their order, and after every line
// of a verbose run, whose steps go out as they happen; otherwise lines wait
// in the buffer until the input would wait or a large number comes.
bool print_job(command &c, const number_job &job)
{
    // A journal failure is said here, on the printing thread, before this job's own output.
    check_journal(c);
    std::string messages = job_stderr_text(job);
    if (!messages.empty()) {
        // Standard output is flushed before anything goes to standard error, so that lines printed
        // earlier come first when both streams share a terminal.
        if (!check_output(c, true))
            return false;
        std::fputs(messages.c_str(), c.io.err);
    }
    // The fwrite result is not checked here; the ferror test in check_output catches a failed
    // write.
    std::fwrite(job.out.data(), 1, job.out.size(), c.io.out);
    // Flushes after every line only in a verbose run; otherwise the line stays buffered until
    // flush_all.
    if (!check_output(c, c.verbose))
        return false;
    // The higher status wins, so the exit status is the highest that applied to any printed job.
    c.status = std::max(c.status, job.status);
    return true;
}

// Before a wait (for input, or for a number that takes long), the lines so
// far go out, and the journal's records with them.
bool flush_all(command &c)
{
    // The journal is flushed before standard output, so its records go out together with the lines
    // they match.
    if (c.kept != nullptr)
        journal_flush(*c.kept);
    return check_output(c, true);
}

// Prints the message and the hint to try --help, and returns status_trouble for factor_main to
// return.
int usage_error(const factor_io &io, const std::string &message)
{
    std::fprintf(io.err, "brovanten-factor: %s\nTry 'brovanten-factor --help' for more information.\n",
                 message.c_str());
    return status_trouble;
}

// Used for help and version: the text is flushed at once, and a failed write is said with errno's
// text and gives status_trouble.
int print_text(const factor_io &io, const char *text)
{
    std::fputs(text, io.out);
    if (std::fflush(io.out) == 0 && !std::ferror(io.out))
        return status_complete;
    std::fprintf(io.err, "brovanten-factor: write error: %s\n", std::strerror(errno));
    return status_trouble;
}

// One worker: its steps and the progress line go out as they happen.
void run_one_at_a_time(command &c, const job_settings &settings, const token_source &next,
                       const job_finished &finished, double progress_after)
{
    factor_worker w;
    factor_worker_init(w);
    // Registered for a stop with its first number that may take long: a
    // quick one ends within microseconds, and the stop is looked at before
    // the next.
    bool registered = false;
    progress_view view;
    // The progress line goes to standard error; whether it shows depends on verbose, on standard
    // error being a terminal and on progress_after.
    progress_start(view, c.io.err, c.verbose, c.io.err_is_terminal, progress_after);
    // Reused for every number; the stop handler below reads it, so it lives as long as the loop.
    number_job job;
    // The line of the number at work, for a stop that it does not heed in
    // time; its lock keeps that line and the loop's own apart.
    std::mutex output;
    // Changed only under the output lock, so the stop handler sees either a number at work or
    // none.
    bool at_work = false;
    // The stop handler prints the cut-short line of the number at work, if any, and flushes it;
    // when no number is at work it prints nothing.
    stop_last_words([&] {
        std::lock_guard<std::mutex> hold(output);
        number_job cut;
        if (at_work && cut_short_job(cut, job, w, settings)) {
            print_job(c, cut);
            check_output(c, true);
        }
    });
    // The flush result is ignored here: a failure sets write_failed, which ends the loop at its
    // next test.
    wait_hook flush = [&] { flush_all(c); };
    // next returns false at the end of the input and once a stop was requested.
    while (!c.write_failed && next(job, flush)) {
        // A replayed job's output comes from the journal: it is printed as it stands and not
        // passed to finished, so it is not recorded twice.
        if (job.replayed) {
            print_job(c, job);
            continue;
        }
        // A large number may take long: the lines before it go out first.
        if (!token_is_quick(job.token)) {
            if (!registered)
                stop_register(&w.stop);
            registered = true;
            // The lines before a long number go out first; a write failure ends the loop here.
            if (!flush_all(c))
                break;
        }
        {
            std::lock_guard<std::mutex> hold(output);
            at_work = true;
        }
        // Runs outside the lock, so the stop handler can take it while the number is being
        // factored.
        run_number_job(job, w, settings, view);
        // The lock is held until the end of the iteration, so the handler's line and this job's
        // line cannot interleave.
        std::lock_guard<std::mutex> hold(output);
        at_work = false;
        // Only a job worked out to its end is handed to finished; an interrupted one is printed
        // and then ends the loop.
        if (!job.interrupted)
            finished(job);
        print_job(c, job);
        if (job.interrupted)
            break;
    }
    // The handler is cleared before the locals it captures by reference go away.
    stop_last_words({});
    progress_finish(view);
    if (registered)
        stop_unregister(&w.stop);
    factor_worker_clear(w);
}

// What a journal's output depends on besides its input and seed.
std::string input_options_text(const factor_options &o)
{
    // Each option that changes a number's output is written as name=value; certify adds the
    // folder, and primo=1 only when the format is not pari.
    return "json=" + std::to_string(o.json) + " kind=" + std::to_string(o.kind) +
           " bases=" + std::to_string(o.kind_bases) + " effort=" + std::to_string(o.effort) +
           " prove=" + std::to_string(o.prove) + " trial=" + std::to_string(o.trial) +
           " shard=" + std::to_string(o.shard_index) + "/" + std::to_string(o.shard_count) +
           (o.certificate_dir == nullptr
                ? ""
                : std::string(" certify=") + o.certificate_dir +
                      (o.cert_format == certificate_format::pari ? "" : " primo=1"));
}

} // namespace

unsigned long factor_fresh_seed()
{
    // The time is scaled, wrapping modulo unsigned long, then xored with the process id, so
    // processes started in the same second get different seeds.
    return static_cast<unsigned long>(std::time(nullptr)) * 2654435761ul ^
           static_cast<unsigned long>(getpid());
}

job_settings factor_job_settings(const factor_options &options, spare_cores &cores)
{
    unsigned threads = options.threads;
    // 0 means every core; hardware_concurrency may return 0, hence the floor of 1.
    if (threads == 0)
        threads = std::max(1u, std::thread::hardware_concurrency());
    // settings keep a pointer to cores, so cores must outlive every use of the returned settings.
    spare_cores_set(cores, static_cast<int>(threads));
    // The prover is set only with --prove; remote starts as nullptr and is filled in by
    // factor_main.
    return {options.seed,  options.json, options.kind, options.kind_bases,
            threads,       &cores,       budget_for_effort(options.effort),
            options.prove ? prove_prime : nullptr, options.trial,
            nullptr,       options.certificate_dir, options.cert_format};
}

int factor_main(int argc, char **argv, const factor_io &io, unsigned long default_seed,
                const factor_extension *extension)
{
    factor_options options{};
    options.seed = default_seed;
    std::string message;
    switch (parse_factor_options(options, argc, argv, message)) {
    case options_verdict::help:
        return print_text(io, usage_text().c_str());
    case options_verdict::version:
        return print_text(io, "brovanten-factor " BROVANTEN_VERSION "\n");
    case options_verdict::error:
        return usage_error(io, message);
    case options_verdict::run:
        break;
    }

    // With --merge the remaining arguments are journal paths; nothing is factored.
    if (options.merge) {
        std::vector<std::string> journals(argv + options.first_number, argv + argc);
        return journal_merge(journals, io.out, io.err);
    }

    journal kept;
    if (options.journal != nullptr) {
        // The header holds the seed, the option text and the shard, the parts of a run a journal's
        // output depends on.
        journal_header header{options.seed, input_options_text(options),
                              {options.shard_index, options.shard_count}};
        std::string message;
        if (!journal_open(kept, options.journal, journal_open_mode::run, header,
                          options.seed_given, message)) {
            std::fprintf(io.err, "brovanten-factor: %s\n", message.c_str());
            return status_trouble;
        }
        // The seed is read back from the header after journal_open, which was also given
        // seed_given, and the whole run uses it.
        options.seed = header.seed;
    }
    command c{io, options.verbose, status_complete, false,
              options.journal != nullptr ? &kept : nullptr, false};
    spare_cores cores;
    job_settings settings = factor_job_settings(options, cores);
    unsigned threads = settings.threads;
    // Other processes: help on a lone number, or the numbers dealt out.
    job_runner elsewhere;
    // first_number == argc - 1 means exactly one number on the command line: other processes help
    // with it, and the batch path is not taken for it.
    if (extension != nullptr && options.first_number == argc - 1) {
        settings.remote = extension->help;
    } else if (extension != nullptr && extension->batch_workers > 0) {
        // The batch then has batch_workers workers, each handing its jobs to run_elsewhere, which
        // captures settings and options by reference.
        threads = extension->batch_workers;
        elsewhere = [&](number_job &job, unsigned worker) {
            return extension->run_elsewhere(job, worker, settings, options.verbose);
        };
    }
    // The seed is shown so that a run can be repeated with -s.
    if (options.verbose)
        std::fprintf(io.err, "brovanten-factor: seed %lu\n", options.seed);
    if (options.verbose && c.kept != nullptr)
        std::fprintf(io.err, "brovanten-factor: journal '%s' holds %llu numbers done\n",
                     options.journal, static_cast<unsigned long long>(kept.records));
    // With no numbers on the command line (first_number == argc), the numbers are read from io.in.
    number_source source{argc, argv, options.first_number, options.first_number == argc,
                         io.in, c.kept, {options.shard_index, options.shard_count},
                         0, journal_hash_start, {}};
    // No token is taken once a signal asked to stop: one cut short by it is
    // dropped too.
    token_source next = [&](number_job &job, const wait_hook &before_wait) {
        // The stop check comes after the read, so a token read after a stop request is dropped.
        return next_number(source, job, before_wait) && !stop_requested();
    };
    job_finished finished = [&](const number_job &job) {
        // Records each finished job when there is a journal; in a batch this runs on the thread
        // that did the job.
        if (c.kept != nullptr)
            journal_add(kept, {job.position, job.input_check, job.status, job.out, job.err},
                        !token_is_quick(job.token));
    };

    // Signal handling covers only the work; it is removed after the journal is closed.
    stop_signals_install();
    // The batch path is taken for more than one thread or when jobs go to other processes;
    // otherwise one worker shows its steps and progress as they happen.
    if (threads > 1 || elsewhere) {
        run_batch(threads, settings, options.verbose, next,
                  [&](const number_job &job) { return print_job(c, job); },
                  [&] { return flush_all(c); }, finished, elsewhere);
    } else {
        run_one_at_a_time(c, settings, next, finished, io.progress_after);
    }
    // A last flush; a write failure here still sets status_trouble.
    check_output(c, true);
    // The input counts as done only without a stop, a write failure or a mismatch, and when the
    // source ends where the journal expects.
    bool whole = !stop_requested() && !c.write_failed && source.mismatch.empty();
    if (whole && !number_source_ends_as_journal(source))
        whole = false;
    // A mismatch is said and makes the status status_trouble.
    if (!source.mismatch.empty()) {
        std::fprintf(io.err, "brovanten-factor: %s\n", source.mismatch.c_str());
        c.status = status_trouble;
    }
    if (c.kept != nullptr) {
        // The whole input done: the journal says so, and a merge takes it.
        if (whole)
            journal_end(kept, source.position, source.input_check);
        journal_close(kept);
        // Checked after the close too, so that a failure while closing the journal is said and
        // changes the status.
        check_journal(c);
    }
    stop_signals_remove();
    return c.status;
}
