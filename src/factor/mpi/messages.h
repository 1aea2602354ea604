// SPDX-License-Identifier: BSD-2-Clause
// What rank 0 asks of the other ranks and what they answer, as bytes.
// A job: its kind, its id, then its fields. An answer: the job's id,
// whether it was done (not cancelled, not failed), then its fields.
#pragma once

#include "factor/text/input_tokens.h"
#include "factor/word/bytes.h"

#include <cstdint>

enum class job_kind : std::uint8_t {
    number,      // a whole number: seed, verbose, token; answer: its job's text
    sieve_begin, // n and the sieve's parameters; no answer
    sieve_a,     // an A's base indices; answer: the relations
    sieve_end,   // no answer
    curve,       // m, B1, the start; answer: split, the divisor
    cancel,      // the id of a job to drop; its answer says it was not done
    quit,        // no answer: the rank ends
};

void token_write(byte_writer &w, const input_token &t);
void token_read(byte_reader &r, input_token &t);
