// SPDX-License-Identifier: BSD-2-Clause
// Rank 0's side of an MPI run: jobs sent to the other ranks and their
// answers awaited, by any number of threads at once; and, over it, the
// curves, the sieve's A values and whole numbers of a batch dealt out.
// Each other rank offers `slots` places (its -j): slot s is on rank
// 1 + s / slots.
#pragma once

#include "factor/command/cli.h"
#include "factor/mpi/messages.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>

class dealer {
public:
    dealer(int ranks, unsigned slots_per_rank);
    unsigned slots() const { return slots_; }
    int ranks() const { return ranks_; }
    int rank_of(unsigned slot) const { return 1 + static_cast<int>(slot / per_rank_); }
    // Sends a job; returns its id.
    std::uint64_t send(int rank, job_kind kind, const std::string &fields);
    // Waits for job id's answer; once cancelled() is true, asks its rank to
    // drop the job and still waits for the answer, which comes at once.
    // False when the job was not done; fields then is empty.
    bool wait(int rank, std::uint64_t id, std::string &fields,
              const std::function<bool()> &cancelled);
    // Tells every other rank to end.
    void quit_all();

private:
    int ranks_;
    unsigned per_rank_, slots_;
    std::mutex lock_;
    std::uint64_t next_id_ = 1;
    std::map<std::uint64_t, std::string> answers_; // arrived, not yet taken
};

// Two A values per place are out at once, so that a rank's threads find
// the next one waiting as they hand one in: an A of a 70-digit number
// takes tens of milliseconds, its trip a millisecond or two.
class dealt_sieve : public siqs_remote {
public:
    explicit dealt_sieve(dealer &d) : d_(d) {}
    unsigned slots() override { return 2 * d_.slots(); }
    void run_begins(const mpz_t n, const siqs_params &params) override;
    bool sieve_a(unsigned slot, const std::vector<std::uint32_t> &a_factors,
                 siqs_relation_batch &batch, const std::atomic<bool> &done,
                 const std::atomic<bool> *stop) override;
    void run_ends() override;

private:
    dealer &d_;
};

class dealt_curves : public curve_remote {
public:
    explicit dealt_curves(dealer &d) : d_(d) {}
    unsigned slots() override { return d_.slots(); }
    bool run_curve(unsigned slot, mpz_t divisor, bool &split, const mpz_t m, double b1,
                   std::uint64_t start, const std::atomic<bool> &cancel) override;

private:
    dealer &d_;
};

// Runs a batch's number in slot `worker`; false when its rank could not.
bool deal_number(dealer &d, number_job &job, unsigned worker, const job_settings &settings,
                 bool verbose);
