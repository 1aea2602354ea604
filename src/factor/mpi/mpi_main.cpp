// SPDX-License-Identifier: BSD-2-Clause
#include "factor/mpi/mpi_main.h"

#include "factor/command/options.h"
#include "factor/mpi/dealer.h"
#include "factor/mpi/link.h"
#include "factor/mpi/worker_rank.h"

#include <string>

namespace {

// The threads each rank runs: the run's -j as the command takes it; 1
// when the options are wrong, which rank 0 says.
unsigned slots_per_rank(int argc, char **argv)
{
    // Options are parsed here only to learn -j, and the message is dropped, because factor_main on
    // rank 0 parses the same argv and reports it.
    factor_options options{};
    std::string message;
    if (parse_factor_options(options, argc, argv, message) != options_verdict::run)
        return 1;
    // This account exists only for factor_job_settings to work out the thread count.
    spare_cores cores;
    return factor_job_settings(options, cores).threads;
}

} // namespace

int factor_mpi_main(int argc, char **argv, const factor_io &io, unsigned long default_seed)
{
    std::string message;
    if (!mpi_link_start(argc, argv, message)) {
        // Only rank 0 prints, so the message shows once and not once per rank.
        if (mpi_rank() == 0)
            std::fprintf(io.err, "brovanten-factor: %s\n", message.c_str());
        mpi_link_end();
        return status_trouble;
    }
    if (mpi_rank() != 0) {
        // A worker rank serves until rank 0 sends quit, then ends with status_complete.
        worker_rank_serve(argc, argv);
        mpi_link_end();
        return status_complete;
    }
    int status;
    // A run with one rank is the plain command, with no dealer.
    if (mpi_ranks() == 1) {
        status = factor_main(argc, argv, io, default_seed);
    } else {
        // Every rank parses the same argv, so rank 0's slots per rank match each worker rank's
        // thread count.
        dealer d(mpi_ranks(), slots_per_rank(argc, argv));
        dealt_sieve sieve(d);
        dealt_curves curves(d);
        remote_help help{&sieve, &curves};
        factor_extension extension{&help, d.slots(),
                                   [&](number_job &job, unsigned worker,
                                       const job_settings &settings, bool verbose) {
                                       return deal_number(d, job, worker, settings, verbose);
                                   }};
        status = factor_main(argc, argv, io, default_seed, &extension);
        // quit_all comes after factor_main returns, so the worker ranks leave worker_rank_serve
        // and reach mpi_link_end along with rank 0.
        d.quit_all();
    }
    mpi_link_end();
    return status;
}
