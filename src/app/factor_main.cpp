// SPDX-License-Identifier: BSD-2-Clause
// brovanten-factor: every prime factor of each number given, for
// pseudoprimes whose factors are too large for general factoring.
#include "factor/command/cli.h"
#include "factor/command/stop_signals.h"

#include <unistd.h>

int main(int argc, char **argv)
{
    unsigned long seed = factor_fresh_seed();
    int status = factor_main(argc, argv, {stdin, stdout, stderr, isatty(2) == 1}, seed);
    // Stopped by SIGINT or SIGTERM: the output is out, the signal ends the process.
    stop_signals_end();
    return status;
}
