// SPDX-License-Identifier: BSD-2-Clause
// One number's work for brovanten-factor: from its token to the text it
// prints and the status it adds. Text is built in memory, so that jobs run
// by several workers can be printed in input order.
#pragma once

#include "factor/certificate/certify.h"
#include "factor/result/certificate_files.h"
#include "factor/result/checkpoint.h"
#include "factor/steps/factorize.h"
#include "factor/text/input_tokens.h"
#include "factor/verdicts/kind.h"
#include "factor/verdicts/prime_proof.h"
#include "factor/command/progress_display.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <gmp.h>
#include <string>

struct job_settings {
    unsigned long seed;
    bool json;
    bool kind;
    unsigned long kind_bases;
    unsigned threads;               // at most, on one number
    spare_cores *cores;             // shared by the workers of a batch
    factor_budget budget;
    prime_prover prove;             // nullptr unless --prove
    unsigned long trial;            // --trial: trial division below this only; 0: off
    const remote_help *remote = nullptr; // other processes' help on one number
    const char *certificate_dir = nullptr; // --certify's folder; nullptr: none
    certificate_format cert_format = certificate_format::pari;
};

struct number_job {
    input_token token;
    std::uint64_t position;    // of the token in the input, from 0
    std::uint64_t input_check; // of the input up to the token (journal_file.h)
    bool replayed;             // taken from a journal, not worked out
    std::string out;   // for standard output
    std::string steps; // -v's steps, when kept to print in input order
    std::string err;   // messages for standard error, after the steps
    int status;       // 0, 1 (a part left composite or untested) or 2 (no number)
    bool interrupted; // a stop request ended its work before the end
    std::chrono::steady_clock::time_point started;
};

// Everything one worker reuses from number to number: the number, its
// parts, the flag that stops the work on it (from any thread or a signal
// handler; it stays set until cleared), the copy of its parts kept for a
// stop, and the scratch of --kind.
struct factor_worker {
    mpz_t n;
    std::vector<factor_part> parts;
    std::atomic<bool> stop;
    parts_checkpoint checkpoint;
    kind_scratch kind_work;
    number_kind verdicts;
    certificate_files certificates; // of the number at hand, with --certify
};

// What a job prints on standard error: its -v steps, then its messages.
std::string job_stderr_text(const number_job &job);

void factor_worker_init(factor_worker &w);
void factor_worker_clear(factor_worker &w);

// Fills job.out, job.err and job.status from job.token. The steps of
// --verbose and the progress line go to view's stream as they happen.
// When w.stop ends the work, the parts found so far are printed, and
// neither --prove nor --kind is worked out.
void run_number_job(number_job &job, factor_worker &w, const job_settings &settings,
                    progress_view &view);

// For a stop that cannot wait for the step at hand, from another thread
// while run_number_job(job, w, ...) runs: cut gets the line of job's
// number as it stood when the last step on a large part began (the primes
// found then, the rest in brackets or parentheses), as a stop prints it.
// False when no step of that size has begun.
bool cut_short_job(number_job &cut, const number_job &job, factor_worker &w,
                   const job_settings &settings);
