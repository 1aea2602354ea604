// SPDX-License-Identifier: BSD-2-Clause
#include "factor/siqs/remote.h"

#include "factor/word/bytes.h"

// Makes a remote process's factor base and sieve set-up for n, and turns relation batches and
// sieve parameters into bytes and back. Init and clear bracket a host's life, with begin called
// between them for each n. Each to_bytes writes its fields in a fixed order that the matching
// from_bytes reads in the same order. The readers report bytes that do not parse, and the batch
// reader also rejects entries that point outside their arrays.
void siqs_host_init(siqs_host &h)
{
    siqs_factor_base_init(h.fb);
    mpz_init(h.n);
    h.ready = false;
}

void siqs_host_clear(siqs_host &h)
{
    siqs_factor_base_clear(h.fb);
    mpz_clear(h.n);
}

bool siqs_host_begin(siqs_host &h, const mpz_t n, const siqs_params &params)
{
    // Clearing and initialising again drops the factor base of any earlier n, so one host can
    // begin run after run.
    siqs_factor_base_clear(h.fb);
    siqs_factor_base_init(h.fb);
    mpz_set(h.n, n);
    mpz_t divisor;
    mpz_init(divisor);
    // The divisor the build may find is not kept: the host only needs to know whether a factor
    // base exists.
    h.ready = siqs_factor_base_build(h.fb, divisor, h.n, params.fb_size);
    mpz_clear(divisor);
    // The set-up keeps pointers to h.fb and h.n, so h must stay where it is for as long as the
    // set-up is used.
    if (h.ready)
        siqs_sieve_setup_make(h.setup, h.fb, h.n, params.half_interval, params.large_mult,
                              params.double_large, params.threshold_bits);
    return h.ready;
}

void siqs_batch_to_bytes(std::string &bytes, const siqs_relation_batch &batch)
{
    byte_writer w;
    // This field order is the one siqs_batch_from_bytes reads, so the two must change together.
    w.u64(batch.polynomials);
    w.u64(batch.candidates);
    w.array(batch.relations);
    w.array(batch.factors);
    w.array(batch.limbs);
    bytes = std::move(w.bytes);
}

bool siqs_batch_from_bytes(siqs_relation_batch &batch, const std::string &bytes)
{
    byte_reader r{bytes};
    batch.polynomials = static_cast<unsigned long>(r.u64());
    batch.candidates = static_cast<unsigned long>(r.u64());
    r.array(batch.relations);
    r.array(batch.factors);
    r.array(batch.limbs);
    if (!r.done())
        return false;
    // Every entry must point inside the arrays.
    for (const auto &e : batch.relations)
        if (e.factor_start + std::uint64_t(e.factor_count) > batch.factors.size() ||
            e.limb_start + std::uint64_t(e.limb_count) > batch.limbs.size())
            return false;
    return true;
}

void siqs_params_to_bytes(std::string &bytes, const siqs_params &params)
{
    byte_writer w;
    w.u64(params.bits);
    w.u64(params.fb_size);
    w.u64(params.half_interval);
    w.u64(params.large_mult);
    // This flag travels as one byte, and the reader takes any nonzero byte as true.
    w.u8(params.double_large);
    w.f64(params.threshold_bits);
    bytes = std::move(w.bytes);
}

bool siqs_params_from_bytes(siqs_params &params, const std::string &bytes)
{
    byte_reader r{bytes};
    params.bits = static_cast<unsigned>(r.u64());
    params.fb_size = static_cast<unsigned>(r.u64());
    params.half_interval = static_cast<unsigned>(r.u64());
    params.large_mult = static_cast<unsigned>(r.u64());
    params.double_large = r.u8() != 0;
    params.threshold_bits = r.f64();
    return r.done();
}
