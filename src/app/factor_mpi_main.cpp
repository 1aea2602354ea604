// SPDX-License-Identifier: BSD-2-Clause
// brovanten-factor-mpi: brovanten-factor over the ranks of an MPI run,
// started by mpirun.
#include "factor/command/stop_signals.h"
#include "factor/mpi/mpi_main.h"

#include <unistd.h>

int main(int argc, char **argv)
{
    // Rank 0's seed is the run's: it sends the others what they need.
    unsigned long seed = factor_fresh_seed();
    int status = factor_mpi_main(argc, argv, {stdin, stdout, stderr, isatty(2) == 1}, seed);
    stop_signals_end();
    return status;
}
