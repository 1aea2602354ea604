// SPDX-License-Identifier: BSD-2-Clause
// A rank other than 0 of an MPI run: it takes rank 0's jobs (whole
// numbers, curves, the sieve's A values), runs up to -j of them at once in
// its threads, and answers each; a cancel ends a job within a curve or a
// polynomial. It prints nothing, and ends when rank 0 says so.
#pragma once

// Parses the run's options from argv as rank 0 does, and serves until
// told to quit.
void worker_rank_serve(int argc, char **argv);
