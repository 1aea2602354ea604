// SPDX-License-Identifier: BSD-2-Clause
// Where a run's numbers come from: the arguments or standard input, each
// token counted by its position, only those of the run's share kept, and
// those a journal already holds taken from it instead of worked out again.
#pragma once

#include "factor/command/number_job.h"
#include "factor/journal/journal_file.h"

#include <string>

struct number_source {
    int argc;
    char **argv;
    int next_argument;    // the arguments' next number; argc with none
    bool from_input;      // no number among the arguments: standard input
    std::FILE *in;
    journal *resume;      // nullptr without a journal
    journal_shard shard;  // {0, 1}: every number
    std::uint64_t position = 0;                       // of the next token
    std::uint64_t input_check = journal_hash_start;   // of the tokens so far
    std::string mismatch; // why the journal is not of this input
};

// Fills job with the next number of the run's share: its token, position
// and input check, and with job.replayed its output from the journal.
// False at the end of the input, and when the journal turns out to be of
// another input (then s.mismatch says so).
bool next_number(number_source &s, number_job &job, const wait_hook &before_wait);

// At the end of the input: whether it is the one a finished journal was
// written for. False with s.mismatch when not.
bool number_source_ends_as_journal(number_source &s);
