// SPDX-License-Identifier: BSD-2-Clause
#include "factor/siqs/remote.h"

#include <cstring>

namespace {

template <typename T>
void put(std::string &bytes, const T &value)
{
    bytes.append(reinterpret_cast<const char *>(&value), sizeof value);
}

template <typename T>
void put_vector(std::string &bytes, const std::vector<T> &v)
{
    put<std::uint64_t>(bytes, v.size());
    bytes.append(reinterpret_cast<const char *>(v.data()), v.size() * sizeof(T));
}

struct reader {
    const std::string &bytes;
    std::size_t at;
    template <typename T>
    bool get(T &value)
    {
        if (bytes.size() - at < sizeof value)
            return false;
        std::memcpy(&value, bytes.data() + at, sizeof value);
        at += sizeof value;
        return true;
    }
    template <typename T>
    bool get_vector(std::vector<T> &v)
    {
        std::uint64_t size = 0;
        if (!get(size) || size > (bytes.size() - at) / sizeof(T))
            return false;
        v.resize(static_cast<std::size_t>(size));
        std::memcpy(v.data(), bytes.data() + at, v.size() * sizeof(T));
        at += v.size() * sizeof(T);
        return true;
    }
};

} // namespace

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
    siqs_factor_base_clear(h.fb);
    siqs_factor_base_init(h.fb);
    mpz_set(h.n, n);
    mpz_t divisor;
    mpz_init(divisor);
    h.ready = siqs_factor_base_build(h.fb, divisor, h.n, params.fb_size);
    mpz_clear(divisor);
    if (h.ready)
        siqs_sieve_setup_make(h.setup, h.fb, h.n, params.half_interval, params.large_mult,
                              params.double_large, params.threshold_bits);
    return h.ready;
}

void siqs_batch_to_bytes(std::string &bytes, const siqs_relation_batch &batch)
{
    bytes.clear();
    put<std::uint64_t>(bytes, batch.polynomials);
    put<std::uint64_t>(bytes, batch.candidates);
    put_vector(bytes, batch.relations);
    put_vector(bytes, batch.factors);
    put_vector(bytes, batch.limbs);
}

bool siqs_batch_from_bytes(siqs_relation_batch &batch, const std::string &bytes)
{
    reader r{bytes, 0};
    std::uint64_t polynomials = 0, candidates = 0;
    bool read = r.get(polynomials) && r.get(candidates) && r.get_vector(batch.relations) &&
                r.get_vector(batch.factors) && r.get_vector(batch.limbs) && r.at == bytes.size();
    batch.polynomials = static_cast<unsigned long>(polynomials);
    batch.candidates = static_cast<unsigned long>(candidates);
    if (!read)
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
    bytes.clear();
    put(bytes, params.bits);
    put(bytes, params.fb_size);
    put(bytes, params.half_interval);
    put(bytes, params.large_mult);
    put<std::uint8_t>(bytes, params.double_large);
    put(bytes, params.threshold_bits);
}

bool siqs_params_from_bytes(siqs_params &params, const std::string &bytes)
{
    reader r{bytes, 0};
    std::uint8_t double_large = 0;
    bool read = r.get(params.bits) && r.get(params.fb_size) && r.get(params.half_interval) &&
                r.get(params.large_mult) && r.get(double_large) && r.get(params.threshold_bits) &&
                r.at == bytes.size();
    params.double_large = double_large != 0;
    return read;
}
