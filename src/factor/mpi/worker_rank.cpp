// SPDX-License-Identifier: BSD-2-Clause
#include "factor/mpi/worker_rank.h"

#include "factor/command/batch.h"
#include "factor/command/cli.h"
#include "factor/command/options.h"
#include "factor/methods/gmp_ecm.h"
#include "factor/mpi/link.h"
#include "factor/mpi/messages.h"

#include <condition_variable>
#include <csignal>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// The sieve of one n, shared by the jobs on it; the last one frees it.
struct shared_host {
    // The host is shared through shared_ptr by take_job's current sieve and by each sieve_a task
    // made under it, so a sieve_end that arrives while As still run leaves it alive until the last
    // task drops it.
    siqs_host host;
    shared_host() { siqs_host_init(host); }
    ~shared_host() { siqs_host_clear(host); }
};

struct task {
    std::uint64_t id;
    job_kind kind;
    std::string fields;
    // Null for jobs taken before any sieve_begin or after a sieve_end.
    std::shared_ptr<shared_host> sieve;
    std::atomic<bool> cancel{false};
    // Lets a cancel from take_job reach the running number's stop flag; it is set and cleared
    // under server::lock, so it never points past that thread's run of the task.
    std::atomic<bool> *number_stop = nullptr; // a number's own flag, while it runs
};

struct server {
    std::mutex lock;
    std::condition_variable work;
    std::deque<std::shared_ptr<task>> waiting;
    // A task stays in open until its answer is queued, so a cancel finds a job that is waiting or
    // running; a cancel for an id already answered finds nothing.
    std::map<std::uint64_t, std::shared_ptr<task>> open; // waiting or running
    // Compute threads queue answers here, and the loop in worker_rank_serve sends them.
    std::deque<std::string> answers;
    bool quitting = false;
    job_settings settings;
};

// What one thread keeps from job to job.
struct compute_scratch {
    factor_worker number;
    // The thread rebuilds its sieve space only when an A comes from a host other than the one it
    // last sieved for.
    std::shared_ptr<shared_host> sieve_of; // the host its space was made for
    siqs_sieve_space space;
};

void answer_number(byte_writer &w, task &t, compute_scratch &s, const job_settings &base)
{
    byte_reader r{t.fields};
    job_settings settings = base;
    settings.seed = static_cast<unsigned long>(r.u64());
    bool verbose = r.u8() != 0;
    number_job job{};
    token_read(r, job.token);
    // A number job whose fields do not read out is answered as not done.
    if (!r.done()) {
        w.u8(0);
        return;
    }
    // This picks up a cancel that came before the run; one that comes during the run sets the same
    // flag through number_stop.
    s.number.stop = t.cancel.load();
    run_job_keeping_steps(job, s.number, settings, verbose);
    w.u8(1);
    w.u64(static_cast<std::uint64_t>(job.status));
    w.u8(job.interrupted);
    w.text(job.out);
    w.text(job.steps);
    w.text(job.err);
}

void answer_sieve_a(byte_writer &w, task &t, compute_scratch &s)
{
    byte_reader r{t.fields};
    std::vector<std::uint32_t> factors;
    r.array(factors);
    // An A with no host, or with a host that is not ready because sieve_begin could not read its
    // parameters, is answered as not done.
    if (!r.done() || !t.sieve || !t.sieve->host.ready) {
        w.u8(0);
        return;
    }
    if (s.sieve_of != t.sieve) {
        if (s.sieve_of)
            siqs_sieve_space_clear(s.space);
        s.sieve_of = t.sieve;
        siqs_sieve_space_init(s.space, t.sieve->host.setup);
    }
    siqs_relation_batch batch;
    siqs_sieve_a(batch, s.space, t.sieve->host.setup, factors, &t.cancel, nullptr);
    // A cancelled sieve's batch is partial, so only "not done" is sent.
    if (t.cancel.load()) {
        w.u8(0);
        return;
    }
    std::string bytes;
    siqs_batch_to_bytes(bytes, batch);
    w.u8(1);
    w.bytes += bytes;
}

void answer_curve(byte_writer &w, task &t)
{
    byte_reader r{t.fields};
    mpz_t m, divisor;
    mpz_inits(m, divisor, nullptr);
    r.integer(m);
    double b1 = r.f64();
    std::uint64_t start = r.u64();
    if (!r.done()) {
        w.u8(0);
    } else {
        bool split = gmp_ecm_run(divisor, m, gmp_ecm_method::curve, b1, start, &t.cancel);
        // A curve cut short by a cancel is answered as not done, whatever gmp_ecm_run returned.
        if (t.cancel.load()) {
            w.u8(0);
        } else {
            w.u8(1);
            w.u8(split);
            if (split)
                w.integer(divisor);
        }
    }
    mpz_clears(m, divisor, nullptr);
}

void compute(server &sv)
{
    compute_scratch s;
    factor_worker_init(s.number);
    for (;;) {
        std::shared_ptr<task> t;
        {
            std::unique_lock<std::mutex> hold(sv.lock);
            sv.work.wait(hold, [&] { return sv.quitting || !sv.waiting.empty(); });
            // After quit, a thread leaves only once the queue is empty; tasks still queued are
            // taken and, being cancelled, answered at once as not done.
            if (sv.waiting.empty())
                break;
            t = sv.waiting.front();
            sv.waiting.pop_front();
            // number_stop is set under the same lock that takes the task from the queue, so every
            // cancel from here on reaches the running number.
            if (t->kind == job_kind::number)
                t->number_stop = &s.number.stop;
        }
        byte_writer w;
        w.u64(t->id);
        // A task cancelled before it starts is answered as not done without being run.
        if (t->cancel.load())
            w.u8(0);
        else if (t->kind == job_kind::number)
            answer_number(w, *t, s, sv.settings);
        else if (t->kind == job_kind::sieve_a)
            answer_sieve_a(w, *t, s);
        else
            answer_curve(w, *t);
        std::lock_guard<std::mutex> hold(sv.lock);
        // Clearing number_stop and leaving open under one lock means a later cancel neither
        // touches the flag nor finds the task.
        t->number_stop = nullptr;
        sv.open.erase(t->id);
        sv.answers.push_back(std::move(w.bytes));
    }
    if (s.sieve_of)
        siqs_sieve_space_clear(s.space);
    factor_worker_clear(s.number);
}

// Takes one job from rank 0; false once told to quit.
bool take_job(server &sv, std::shared_ptr<shared_host> &sieve, const std::string &bytes)
{
    byte_reader r{bytes};
    auto kind = static_cast<job_kind>(r.u8());
    std::uint64_t id = r.u64();
    // The fields are everything after the kind byte and the id.
    std::string fields = bytes.substr(r.at);
    switch (kind) {
    case job_kind::quit:
        return false;
    case job_kind::cancel: {
        byte_reader c{fields};
        std::uint64_t which = c.u64();
        std::lock_guard<std::mutex> hold(sv.lock);
        // A cancel for an unknown or finished id does nothing.
        auto it = sv.open.find(which);
        if (it != sv.open.end()) {
            it->second->cancel = true;
            if (it->second->number_stop != nullptr)
                *it->second->number_stop = true;
        }
        return true;
    }
    case job_kind::sieve_begin: {
        byte_reader b{fields};
        mpz_t n;
        mpz_init(n);
        b.integer(n);
        siqs_params params{};
        bool read = siqs_params_from_bytes(params, b.text()) && b.done();
        // A new host replaces the old one even when reading fails, so As of this run never use the
        // previous n's host; they get a host that is not ready and are answered as not done.
        sieve = std::make_shared<shared_host>();
        if (read)
            siqs_host_begin(sieve->host, n, params);
        mpz_clear(n);
        return true;
    }
    case job_kind::sieve_end:
        // Only this loop's reference is dropped; tasks already queued keep theirs.
        sieve.reset();
        return true;
    case job_kind::number:
    case job_kind::sieve_a:
    case job_kind::curve: {
        auto t = std::make_shared<task>();
        t->id = id;
        t->kind = kind;
        t->fields = std::move(fields);
        // Each task holds the host that was current when it arrived.
        t->sieve = sieve;
        std::lock_guard<std::mutex> hold(sv.lock);
        sv.open[id] = t;
        sv.waiting.push_back(t);
        sv.work.notify_one();
        return true;
    }
    }
    // An unknown kind byte is ignored.
    return true;
}

} // namespace

void worker_rank_serve(int argc, char **argv)
{
    // mpirun passes a Ctrl-C on as SIGTERM to every rank: rank 0 stops the
    // run and tells the others to quit.
    std::signal(SIGINT, SIG_IGN);
    // With both signals ignored, only rank 0's quit ends this rank.
    std::signal(SIGTERM, SIG_IGN);
    factor_options options{};
    std::string message;
    bool usable = parse_factor_options(options, argc, argv, message) == options_verdict::run;
    spare_cores cores;
    server sv;
    sv.settings = factor_job_settings(options, cores);
    std::vector<std::thread> threads;
    // With unusable options no compute thread starts; rank 0, parsing the same argv, reports them.
    for (unsigned t = 0; usable && t < sv.settings.threads; ++t)
        threads.emplace_back(compute, std::ref(sv));
    std::shared_ptr<shared_host> sieve;
    for (;;) {
        bool busy = false;
        int source = 0;
        std::string bytes;
        // One job is taken on each pass, then every queued answer is sent; the loop pauses only
        // when neither happened, so a busy rank does not sleep between messages.
        if (mpi_try_receive(source, tag_job, bytes)) {
            busy = true;
            if (!take_job(sv, sieve, bytes))
                break;
        }
        std::deque<std::string> ready;
        {
            std::lock_guard<std::mutex> hold(sv.lock);
            ready.swap(sv.answers);
        }
        for (const auto &a : ready)
            mpi_send(0, tag_result, a);
        if (!busy && ready.empty())
            mpi_poll_pause();
    }
    {
        std::lock_guard<std::mutex> hold(sv.lock);
        // On quit, every queued or open job is cancelled and running numbers get their stop flag
        // before the threads are woken and joined; answers made from now on are never sent.
        sv.quitting = true;
        for (auto &t : sv.waiting)
            t->cancel = true;
        for (auto &open : sv.open) {
            open.second->cancel = true;
            if (open.second->number_stop != nullptr)
                *open.second->number_stop = true;
        }
    }
    sv.work.notify_all();
    for (auto &t : threads)
        t.join();
}
