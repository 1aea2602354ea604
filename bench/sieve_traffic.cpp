// SPDX-License-Identifier: BSD-2-Clause
// What rank 0 of an MPI run receives while the sieve runs: the sieve of
// one number, one thread, with every A sieved by a stand-in for a remote
// rank that passes its relations through the bytes an MPI run sends.
// Prints the A values, the relations, the bytes, bytes a relation and
// relations a second, as key=value pairs.
//
//     sieve_traffic N
#include "factor/siqs/quadratic_sieve.h"
#include "factor/siqs/remote.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <gmp.h>

namespace {

class counting_remote : public siqs_remote {
public:
    ~counting_remote() override
    {
        if (ready_) {
            siqs_sieve_space_clear(space_);
            siqs_host_clear(host_);
        }
    }
    unsigned slots() override { return 1; }
    void run_begins(const mpz_t n, const siqs_params &params) override
    {
        siqs_host_init(host_);
        siqs_host_begin(host_, n, params);
        siqs_sieve_space_init(space_, host_.setup);
        ready_ = true;
    }
    bool sieve_a(unsigned, const std::vector<std::uint32_t> &a_factors,
                 siqs_relation_batch &batch, const std::atomic<bool> &done,
                 const std::atomic<bool> *stop) override
    {
        siqs_relation_batch there;
        siqs_sieve_a(there, space_, host_.setup, a_factors, &done, stop);
        std::string bytes;
        siqs_batch_to_bytes(bytes, there);
        ++a_values;
        relations += there.relations.size();
        total_bytes += bytes.size();
        return siqs_batch_from_bytes(batch, bytes);
    }
    void run_ends() override {}
    unsigned long a_values = 0, relations = 0, total_bytes = 0;

private:
    siqs_host host_;
    siqs_sieve_space space_;
    bool ready_ = false;
};

} // namespace

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sieve_traffic N\n");
        return 2;
    }
    mpz_t n, d;
    mpz_inits(n, d, nullptr);
    if (mpz_set_str(n, argv[1], 10) != 0)
        return 2;
    counting_remote remote;
    // No thread of its own sieves: threads = 1 with a remote gives one
    // local thread, so the count is of what the remote sieved.
    auto start = std::chrono::steady_clock::now();
    siqs_verdict v = siqs_find_divisor(d, n, 1, 1, {}, nullptr, nullptr, nullptr, &remote);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("found=%d a_values=%lu relations=%lu bytes=%lu bytes_per_relation=%.1f "
                "remote_relations_per_second=%.0f seconds=%.2f\n",
                v == siqs_verdict::found, remote.a_values, remote.relations, remote.total_bytes,
                remote.relations ? double(remote.total_bytes) / remote.relations : 0.0,
                remote.relations / seconds, seconds);
    mpz_clears(n, d, nullptr);
    return 0;
}
