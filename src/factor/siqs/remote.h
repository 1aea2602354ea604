// SPDX-License-Identifier: BSD-2-Clause
// Sieving by other processes (the ranks of an MPI run): the sieve deals A
// values to them as it deals them to its threads and takes their
// relations back in the order of A, so its result does not depend on who
// sieved what. This side knows nothing of how the bytes travel.
#pragma once

#include "factor/siqs/factor_base.h"
#include "factor/siqs/params.h"
#include "factor/siqs/relation_batch.h"
#include "factor/siqs/sieve.h"

#include <atomic>
#include <cstdint>
#include <gmp.h>
#include <string>
#include <vector>

class siqs_remote {
public:
    virtual ~siqs_remote() = default;
    // How many A values it sieves at once.
    virtual unsigned slots() = 0;
    // A sieve of n begins: each process sets up what siqs_host_begin sets up.
    virtual void run_begins(const mpz_t n, const siqs_params &params) = 0;
    // Sieves the A of these base indices in a slot, blocking until its
    // relations are in batch. False, with batch unusable, when done or stop
    // was set first (the slot's process then drops the A).
    virtual bool sieve_a(unsigned slot, const std::vector<std::uint32_t> &a_factors,
                         siqs_relation_batch &batch, const std::atomic<bool> &done,
                         const std::atomic<bool> *stop) = 0;
    // The sieve of n is over.
    virtual void run_ends() = 0;
};

// A remote process's side: the factor base and sieve set-up of n, made as
// the dealing process makes them.
struct siqs_host {
    siqs_factor_base fb;
    siqs_sieve_setup setup;
    mpz_t n;
    bool ready;
};

void siqs_host_init(siqs_host &h);
void siqs_host_clear(siqs_host &h);
// False when n has no factor base (a small factor: the dealer never sieves it).
bool siqs_host_begin(siqs_host &h, const mpz_t n, const siqs_params &params);

// A batch and the parameters as bytes, and back; from_bytes is false on
// bytes that are not one.
void siqs_batch_to_bytes(std::string &bytes, const siqs_relation_batch &batch);
bool siqs_batch_from_bytes(siqs_relation_batch &batch, const std::string &bytes);
void siqs_params_to_bytes(std::string &bytes, const siqs_params &params);
bool siqs_params_from_bytes(siqs_params &params, const std::string &bytes);
