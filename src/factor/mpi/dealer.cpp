// SPDX-License-Identifier: BSD-2-Clause
#include "factor/mpi/dealer.h"

#include "factor/command/stop_signals.h"
#include "factor/mpi/link.h"

// slots_ counts only the places of ranks 1 to ranks-1, since rank 0 takes no jobs: with 4 ranks of
// 3 slots each, slots_ is 9, and rank_of sends slots 0 to 2 to rank 1, 3 to 5 to rank 2 and 6 to 8
// to rank 3.
dealer::dealer(int ranks, unsigned slots_per_rank)
    : ranks_(ranks), per_rank_(slots_per_rank),
      slots_(static_cast<unsigned>(ranks - 1) * slots_per_rank)
{
}

std::uint64_t dealer::send(int rank, job_kind kind, const std::string &fields)
{
    std::uint64_t id;
    {
        // Only the id is taken under lock_, so threads sending at once never share an id; mpi_send
        // takes its own lock for the transfer.
        std::lock_guard<std::mutex> hold(lock_);
        id = next_id_++;
    }
    byte_writer w;
    // A job on the wire is its kind byte, then its id, then the fields appended raw; take_job on
    // the other rank reads the first two and cuts the fields off at the reader's position.
    w.u8(static_cast<std::uint8_t>(kind));
    w.u64(id);
    w.bytes += fields;
    mpi_send(rank, tag_job, w.bytes);
    return id;
}

bool dealer::wait(int rank, std::uint64_t id, std::string &fields,
                  const std::function<bool()> &cancelled)
{
    bool cancel_sent = false;
    std::string bytes;
    for (;;) {
        {
            std::lock_guard<std::mutex> hold(lock_);
            // An answer that another thread has already drained into answers_ is picked up here.
            auto it = answers_.find(id);
            if (it != answers_.end()) {
                bytes = std::move(it->second);
                answers_.erase(it);
                break;
            }
            // Whoever looks takes every answer waiting, for whichever job.
            int source = 0;
            std::string answer;
            // Draining every waiting answer lets one polling thread serve the others as well; an
            // answer whose id cannot be read is dropped.
            while (mpi_try_receive(source, tag_result, answer)) {
                byte_reader r{answer};
                std::uint64_t for_id = r.u64();
                if (r.ok)
                    answers_[for_id] = answer.substr(r.at);
            }
            // Our answer came in this drain, so the loop goes back to take it without pausing.
            if (answers_.count(id) != 0)
                continue;
        }
        // The cancel is sent only once, and the loop keeps waiting: the rank still answers the
        // job, then marked as not done.
        if (!cancel_sent && cancelled && cancelled()) {
            byte_writer w;
            w.u64(id);
            send(rank, job_kind::cancel, w.bytes);
            cancel_sent = true;
        }
        mpi_poll_pause();
    }
    // An answer's first byte says whether the job was done; a 0 byte or an empty answer gives
    // false with empty fields.
    if (bytes.empty() || bytes[0] == 0) {
        fields.clear();
        return false;
    }
    fields = bytes.substr(1);
    return true;
}

void dealer::quit_all()
{
    // Rank 0 is this process, so only ranks 1 and up are told to quit.
    for (int rank = 1; rank < ranks_; ++rank)
        send(rank, job_kind::quit, {});
}

void dealt_sieve::run_begins(const mpz_t n, const siqs_params &params)
{
    byte_writer w;
    w.integer(n);
    std::string p;
    siqs_params_to_bytes(p, params);
    w.text(p);
    // Every rank gets n and the parameters, since an A of this run may go to any of its threads.
    for (int rank = 1; rank < d_.ranks(); ++rank)
        d_.send(rank, job_kind::sieve_begin, w.bytes);
}

bool dealt_sieve::sieve_a(unsigned slot, const std::vector<std::uint32_t> &a_factors,
                          siqs_relation_batch &batch, const std::atomic<bool> &done,
                          const std::atomic<bool> *stop)
{
    byte_writer w;
    w.array(a_factors);
    // slots() is twice the dealer's, so slot / 2 finds the place: with 3 places per rank, sieve
    // slots 0 to 5 go to rank 1 and 6 to 11 go to rank 2.
    int rank = d_.rank_of(slot / 2);
    std::uint64_t id = d_.send(rank, job_kind::sieve_a, w.bytes);
    std::string fields;
    // Once the run has its relations or a stop is set, the A is cancelled and comes back as not
    // done, so batch is left unfilled and false is returned.
    bool answered = d_.wait(rank, id, fields, [&] {
        return done.load() || (stop != nullptr && stop->load());
    });
    return answered && siqs_batch_from_bytes(batch, fields);
}

void dealt_sieve::run_ends()
{
    for (int rank = 1; rank < d_.ranks(); ++rank)
        d_.send(rank, job_kind::sieve_end, {});
}

bool dealt_curves::run_curve(unsigned slot, mpz_t divisor, bool &split, const mpz_t m, double b1,
                             std::uint64_t start, const std::atomic<bool> &cancel)
{
    byte_writer w;
    w.integer(m);
    w.f64(b1);
    w.u64(start);
    int rank = d_.rank_of(slot);
    std::uint64_t id = d_.send(rank, job_kind::curve, w.bytes);
    std::string fields;
    // A cancelled or failed curve returns false and leaves split and divisor as they were.
    if (!d_.wait(rank, id, fields, [&] { return cancel.load(); }))
        return false;
    byte_reader r{fields};
    split = r.u8() != 0;
    if (split)
        r.integer(divisor);
    return r.done();
}

bool deal_number(dealer &d, number_job &job, unsigned worker, const job_settings &settings,
                 bool verbose)
{
    byte_writer w;
    w.u64(settings.seed);
    w.u8(verbose);
    token_write(w, job.token);
    int rank = d.rank_of(worker);
    std::uint64_t id = d.send(rank, job_kind::number, w.bytes);
    std::string fields;
    // stop_requested is polled on each pass of wait, so a signal on rank 0 cancels the number on
    // its rank.
    if (!d.wait(rank, id, fields, [] { return stop_requested(); })) {
        // Stopped before its end: like a job never started, it prints nothing.
        job.out.clear();
        job.steps.clear();
        job.err.clear();
        job.status = 0;
        job.interrupted = true;
        // True, because this is an interrupted number and not a rank that failed.
        return true;
    }
    byte_reader r{fields};
    // The fields are read in the order answer_number writes them: status, interrupted, out, steps,
    // err.
    job.status = static_cast<int>(r.u64());
    job.interrupted = r.u8() != 0;
    job.out = r.text();
    job.steps = r.text();
    job.err = r.text();
    return r.done();
}
