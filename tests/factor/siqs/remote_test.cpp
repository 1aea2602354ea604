// SPDX-License-Identifier: BSD-2-Clause
// The sieve with remote slots: A values sieved elsewhere (here, by threads
// through the same bytes that travel between processes) give the run one
// thread gives, figures and divisor alike, whether or not a slot fails and
// its A comes back to this process. The bytes of a batch and of the
// parameters read back as written, and bytes that are no batch are refused.
#include "factor/siqs/sieve_fixture.h"

#include "factor/siqs/quadratic_sieve.h"
#include "factor/siqs/remote.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// Slots served by the caller's threads: each sieves from a host of its
// own, the batch passed through its bytes. With fail_every = k, every k-th
// A is refused, as by a process that went away.
class threads_as_remote : public siqs_remote {
public:
    threads_as_remote(unsigned slots, unsigned fail_every) : slots_(slots), fail_every_(fail_every) {}
    ~threads_as_remote() override { clear(); }
    unsigned slots() override { return slots_; }
    void run_begins(const mpz_t n, const siqs_params &params) override
    {
        std::string bytes;
        siqs_params_to_bytes(bytes, params);
        siqs_params read{};
        ASSERT_TRUE(siqs_params_from_bytes(read, bytes));
        for (unsigned s = 0; s < slots_; ++s) {
            auto h = std::make_unique<siqs_host>();
            siqs_host_init(*h);
            ASSERT_TRUE(siqs_host_begin(*h, n, read));
            spaces_.emplace_back(new siqs_sieve_space);
            siqs_sieve_space_init(*spaces_.back(), h->setup);
            hosts_.push_back(std::move(h));
        }
        ++begun;
    }
    bool sieve_a(unsigned slot, const std::vector<std::uint32_t> &a_factors,
                 siqs_relation_batch &batch, const std::atomic<bool> &done,
                 const std::atomic<bool> *stop) override
    {
        if (fail_every_ != 0 && ++calls_ % fail_every_ == 0) {
            // What a slot leaves in a batch it could not fill is no relation.
            batch.relations.push_back({0, 1, 0, 1, 7, 7});
            batch.factors.push_back(3);
            batch.limbs.push_back(5);
            batch.polynomials = 999;
            return false;
        }
        siqs_relation_batch there;
        siqs_sieve_a(there, *spaces_[slot], hosts_[slot]->setup, a_factors, &done, stop);
        std::string bytes;
        siqs_batch_to_bytes(bytes, there);
        ++sieved;
        return siqs_batch_from_bytes(batch, bytes);
    }
    void run_ends() override { ++ended; }
    std::atomic<unsigned> sieved{0};
    unsigned begun = 0, ended = 0;

private:
    void clear()
    {
        for (auto &s : spaces_)
            siqs_sieve_space_clear(*s);
        for (auto &h : hosts_)
            siqs_host_clear(*h);
    }
    unsigned slots_, fail_every_;
    std::atomic<unsigned> calls_{0};
    std::vector<std::unique_ptr<siqs_host>> hosts_;
    std::vector<std::unique_ptr<siqs_sieve_space>> spaces_;
};

TEST(siqs_remote, same_run_as_one_thread)
{
    big n(quick[4].n);
    siqs_figures one{};
    big d1;
    ASSERT_EQ(siqs_find_divisor(d1.v, n.v, 1, 42, {}, &one), siqs_verdict::found);
    const struct {
        unsigned threads, slots, fail_every;
    } cases[] = {{1, 1, 0}, {1, 3, 0}, {2, 2, 0}, {1, 2, 3}, {1, 1, 1}};
    for (const auto &c : cases) {
        threads_as_remote remote(c.slots, c.fail_every);
        siqs_figures f{};
        big d;
        ASSERT_EQ(siqs_find_divisor(d.v, n.v, c.threads, 42, {}, &f, nullptr, nullptr, &remote),
                  siqs_verdict::found);
        std::string which = std::to_string(c.threads) + " threads, " + std::to_string(c.slots) +
                            " slots, failing every " + std::to_string(c.fail_every);
        EXPECT_EQ(d.str(), d1.str()) << which;
        EXPECT_EQ(f.polynomials, one.polynomials) << which;
        EXPECT_EQ(f.fulls, one.fulls) << which;
        EXPECT_EQ(f.partials, one.partials) << which;
        EXPECT_EQ(f.cycles, one.cycles) << which;
        EXPECT_EQ(remote.begun, 1u) << which;
        EXPECT_EQ(remote.ended, 1u) << which;
        if (c.fail_every != 1)
            EXPECT_GT(remote.sieved.load(), 0u) << which;
        else
            EXPECT_EQ(remote.sieved.load(), 0u) << which;
    }
}

TEST(siqs_remote, bytes_read_back_and_refused)
{
    siqs_relation_batch batch;
    batch.relations.push_back({0, 2, 0, 1, 1, 7});
    batch.relations.push_back({2, 1, 1, 2, 5, 5});
    batch.factors = {3, 4, 9};
    batch.limbs = {11, 12, 13};
    batch.polynomials = 17;
    batch.candidates = 99;
    std::string bytes;
    siqs_batch_to_bytes(bytes, batch);
    siqs_relation_batch read;
    ASSERT_TRUE(siqs_batch_from_bytes(read, bytes));
    EXPECT_EQ(read.relations.size(), 2u);
    EXPECT_EQ(read.relations[1].large1, 5u);
    EXPECT_EQ(read.factors, batch.factors);
    EXPECT_EQ(read.limbs, batch.limbs);
    EXPECT_EQ(read.polynomials, 17u);
    EXPECT_EQ(read.candidates, 99u);
    for (std::size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_FALSE(siqs_batch_from_bytes(read, bytes.substr(0, cut))) << cut;
    EXPECT_FALSE(siqs_batch_from_bytes(read, bytes + "x"));
    // A count of relations whose bytes would wrap past 2^64.
    std::string forged = bytes.substr(0, 16);
    const std::uint64_t huge = 1ull << 61;
    forged.append(reinterpret_cast<const char *>(&huge), sizeof huge);
    forged += bytes.substr(24);
    EXPECT_FALSE(siqs_batch_from_bytes(read, forged));
    // An entry past the end of its arrays.
    batch.relations[1].limb_count = 3;
    siqs_batch_to_bytes(bytes, batch);
    EXPECT_FALSE(siqs_batch_from_bytes(read, bytes));

    siqs_params params{200, 1234, 65536, 40, true, 0.75};
    siqs_params_to_bytes(bytes, params);
    siqs_params back{};
    ASSERT_TRUE(siqs_params_from_bytes(back, bytes));
    EXPECT_EQ(back.fb_size, 1234u);
    EXPECT_EQ(back.half_interval, 65536u);
    EXPECT_EQ(back.large_mult, 40u);
    EXPECT_TRUE(back.double_large);
    EXPECT_EQ(back.threshold_bits, 0.75);
    EXPECT_FALSE(siqs_params_from_bytes(back, bytes.substr(1)));
}

} // namespace
