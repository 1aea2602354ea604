// SPDX-License-Identifier: BSD-2-Clause
// brovanten-factor as a function: the numbers from the arguments or from
// standard input, one output line per number, flushed before the input
// would wait, before a message and before a large number; messages and
// progress on standard error, and the exit status.
#pragma once

#include "factor/command/batch.h"
#include "factor/methods/remote.h"

#include <cstdio>

struct factor_io {
    std::FILE *in;
    std::FILE *out;
    std::FILE *err;
    bool err_is_terminal; // progress lines only on a terminal
    double progress_after = 1.0; // seconds of work before a number's progress line shows
};

// Exit statuses; when several apply, the highest is returned.
inline constexpr int status_complete = 0; // every number factored completely
inline constexpr int status_composite = 1; // a part stayed composite or untested
inline constexpr int status_trouble = 2;  // bad input, a bad option or a write error

// default_seed is used unless --seed gives one. A write error on out stops
// the command at once. SIGINT and SIGTERM are handled while it runs
// (stop_signals.h): after one, it returns once the output is out, and the
// caller ends the process by that signal with stop_signals_end().
// A seed that differs from run to run (the clock and the process id);
// --verbose shows it, --seed replays it.
unsigned long factor_fresh_seed();

int factor_main(int argc, char **argv, const factor_io &io, unsigned long default_seed,
                const struct factor_extension *extension = nullptr);

// What a run of several processes (the MPI program) adds: help from the
// other processes on one number given as the only argument, and otherwise
// the numbers dealt out to them whole.
struct factor_extension {
    const remote_help *help;
    unsigned batch_workers; // 0: the numbers stay here
    // Runs a job in another process for batch worker `worker`, with the
    // run's settings, its -v steps kept when verbose; false when it could not.
    std::function<bool(number_job &job, unsigned worker, const job_settings &settings,
                       bool verbose)>
        run_elsewhere;
};

// The settings of a run from its options, as factor_main makes them; cores
// must outlive the settings.
job_settings factor_job_settings(const struct factor_options &options, spare_cores &cores);
