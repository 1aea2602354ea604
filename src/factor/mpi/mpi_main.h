// SPDX-License-Identifier: BSD-2-Clause
// brovanten-factor over MPI: rank 0 is the command, the other ranks serve
// it (worker_rank.h). One number given as the only argument gets their
// help with its curves and its sieve; any other input is dealt out to them
// number by number. The output is the command's, for any number of ranks.
#pragma once

#include "factor/command/cli.h"

// MPI is started and ended here; argc and argv as main has them.
int factor_mpi_main(int argc, char **argv, const factor_io &io, unsigned long default_seed);
