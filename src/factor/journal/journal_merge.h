// SPDX-License-Identifier: BSD-2-Clause
// The journals of the shares of one input, merged back: every number's
// messages and output in input order, as one run on the whole input
// prints them. Each share must be there once and finished.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// Prints the merged output; returns the exit status one run would have
// had, or 2 with a message when the journals do not make one whole input
// (or the output could not be written).
int journal_merge(const std::vector<std::string> &paths, std::FILE *out, std::FILE *err);
