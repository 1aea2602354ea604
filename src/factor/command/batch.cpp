// SPDX-License-Identifier: BSD-2-Clause
#include "factor/command/batch.h"

#include "factor/command/stop_signals.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

// How long the printer waits for the next job before it flushes the lines
// it has printed.
constexpr std::chrono::milliseconds flush_after{20};

struct slot {
    std::unique_ptr<number_job> job;
    bool claimed;
    bool done;
    factor_worker *worker; // the one at work on it, once claimed
};

struct queue {
    std::mutex lock;
    std::condition_variable work_ready; // a slot to claim, or the end
    std::condition_variable job_done;
    std::deque<slot> slots; // in input order
    std::size_t unclaimed = 0; // slots that wait for a worker
    std::size_t free = 0;      // workers started that hold no job
    bool closed = false;    // no more slots will come
    bool printing = false;  // the printer is writing a job it took off
    bool sealed = false;    // the last words are said: nothing more is printed
};

// After a stop request no worker claims a job: the jobs at work end as far
// as they got, and the ones never started are never printed.
void work(queue &q, const job_settings &settings, bool verbose, const job_finished &finished,
          const job_runner &elsewhere, unsigned index)
{
    factor_worker w;
    factor_worker_init(w);
    stop_register(&w.stop);
    for (;;) {
        number_job *job = nullptr;
        {
            std::unique_lock<std::mutex> hold(q.lock);
            // Woken by a new slot or by the end of the input, which a stop
            // request brings too; never by a timer.
            q.work_ready.wait(hold, [&] { return q.closed || q.unclaimed > 0; });
            for (auto &s : q.slots) {
                if (!s.claimed && !stop_requested()) {
                    s.claimed = true;
                    s.worker = &w;
                    --q.unclaimed;
                    --q.free;
                    job = s.job.get();
                    break;
                }
            }
            if (job == nullptr)
                break; // closed or stopped, and nothing left to claim
        }
        // A busy worker holds one core; the rest are spare for helpers.
        cores_hold(settings.cores);
        if (!elsewhere || !elsewhere(*job, index))
            run_job_keeping_steps(*job, w, settings, verbose);
        cores_release(settings.cores, 1);
        if (finished && !job->interrupted)
            finished(*job);
        {
            std::lock_guard<std::mutex> hold(q.lock);
            for (auto &s : q.slots)
                if (s.job.get() == job)
                    s.done = true;
            ++q.free;
        }
        q.job_done.notify_all();
    }
    stop_unregister(&w.stop);
    factor_worker_clear(w);
}

} // namespace

void run_job_keeping_steps(number_job &job, factor_worker &w, const job_settings &settings,
                       bool verbose)
{
    progress_view view;
    if (!verbose) {
        progress_start(view, nullptr, false, false);
        run_number_job(job, w, settings, view);
        progress_finish(view);
        return;
    }
    char *steps = nullptr;
    std::size_t size = 0;
    std::FILE *stream = open_memstream(&steps, &size);
    progress_start(view, stream, verbose, false);
    run_number_job(job, w, settings, view);
    progress_finish(view);
    std::fclose(stream);
    job.steps.assign(steps, size);
    std::free(steps);
}

void run_batch(unsigned threads, const job_settings &settings, bool verbose,
               const token_source &next, const job_sink &print, const output_flush &flush,
               const job_finished &finished, const job_runner &elsewhere)
{
    queue q;
    // Workers start as slots come that no free worker can take, up to
    // threads of them: a batch of quick numbers starts none, and a large
    // -j never creates threads that would only wait.
    std::vector<std::thread> workers;

    const std::size_t in_flight = 4 * static_cast<std::size_t>(threads);
    std::atomic<bool> printing{true}; // the last words read it too
    // Prints the finished jobs at the front; while the queue is longer than
    // keep, first waits for its front to finish. After a stop request a
    // front that no worker took will never finish: from there on nothing
    // is printed, so the output stays the in-order prefix.
    auto drain = [&](std::size_t keep) {
        for (;;) {
            std::unique_ptr<number_job> front;
            bool abandoned = false;
            {
                std::unique_lock<std::mutex> hold(q.lock);
                if (q.slots.empty())
                    return;
                auto front_over = [&] {
                    const slot &f = q.slots.front();
                    return f.done || (!f.claimed && stop_requested());
                };
                if (q.slots.size() > keep) {
                    if (!q.job_done.wait_for(hold, flush_after, front_over)) {
                        hold.unlock();
                        if (printing && !flush())
                            printing = false;
                        hold.lock();
                        while (!front_over())
                            q.job_done.wait_for(hold, flush_after);
                    }
                } else if (!front_over()) {
                    return;
                }
                abandoned = !q.slots.front().done;
                front = std::move(q.slots.front().job);
                q.slots.pop_front();
                if (q.sealed)
                    printing = false;
                q.printing = printing && !abandoned;
            }
            if (abandoned)
                printing = false;
            if (printing && !print(*front))
                printing = false;
            {
                std::lock_guard<std::mutex> hold(q.lock);
                q.printing = false;
            }
            q.job_done.notify_all();
        }
    };

    // Past the grace after a stop: the finished jobs at the front, then the
    // line of the one at work as far as it got, in input order.
    stop_last_words([&] {
        std::unique_lock<std::mutex> hold(q.lock);
        q.sealed = true;
        while (q.printing)
            q.job_done.wait(hold);
        if (!printing)
            return;
        for (const slot &s : q.slots) {
            if (s.done) {
                if (!print(*s.job))
                    break;
                continue;
            }
            number_job cut;
            if (s.claimed && cut_short_job(cut, *s.job, *s.worker, settings))
                print(cut);
            break;
        }
        flush();
    });

    wait_hook finish_all = [&] {
        drain(0);
        if (printing && !flush())
            printing = false;
    };
    // The reader does quick numbers itself: handing one over would cost
    // more than factoring it. Their slots join the queue done.
    factor_worker own;
    factor_worker_init(own);
    for (;;) {
        auto job = std::make_unique<number_job>();
        if (!printing || !next(*job, finish_all))
            break;
        bool quick = job->replayed || token_is_quick(job->token);
        if (quick && !job->replayed) {
            run_job_keeping_steps(*job, own, settings, verbose);
            if (finished)
                finished(*job);
        }
        bool start_worker = false;
        {
            std::lock_guard<std::mutex> hold(q.lock);
            q.slots.push_back({std::move(job), quick, quick, nullptr});
            if (!quick) {
                ++q.unclaimed;
                start_worker = q.unclaimed > q.free && workers.size() < threads;
                if (start_worker)
                    ++q.free;
            }
        }
        if (start_worker)
            workers.emplace_back(work, std::ref(q), std::cref(settings), verbose,
                                 std::cref(finished), std::cref(elsewhere),
                                 static_cast<unsigned>(workers.size()));
        if (!quick)
            q.work_ready.notify_one();
        drain(in_flight);
    }
    factor_worker_clear(own);
    {
        std::lock_guard<std::mutex> hold(q.lock);
        q.closed = true;
    }
    q.work_ready.notify_all();
    drain(0);
    for (auto &t : workers)
        t.join();
    stop_last_words({});
}
