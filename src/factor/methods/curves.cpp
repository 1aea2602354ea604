// SPDX-License-Identifier: BSD-2-Clause
#include "factor/methods/curves.h"

#include "factor/methods/gmp_ecm.h"
#include "factor/methods/seeds.h"

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

method_params ecm_level_params(int level)
{
    method_params p{};
    p.method = method_id::ecm;
    p.name = "ECM";
    p.seed_index = curve_seed_index(level, 0);
    p.b1 = ecm_levels[level].b1;
    p.curves = ecm_levels[level].curves;
    p.digits = ecm_levels[level].digits;
    return p;
}

namespace {

// The curves of a level run at once here and in the remote slots. The
// result is the lowest-numbered curve that splits, as one process running
// them in turn finds: a split ends the curves above it, and those below it
// run to their end.
struct curve_race {
    const mpz_srcptr m;
    const method_params &params;
    const method_call &call;
    std::mutex lock;
    int next = 1;          // the next curve to hand out
    int started = 0;       // curves handed out
    int best = INT_MAX;    // the lowest curve that split
    mpz_t divisor;         // what it found
    // Each runner's curve and its cancel flag.
    std::vector<int> current;
    std::vector<std::unique_ptr<std::atomic<bool>>> cancel;
};

// Under race.lock: a split of curve k cancels every runner above it.
void curve_split(curve_race &race, int k, const mpz_t divisor)
{
    if (k >= race.best)
        return;
    race.best = k;
    mpz_set(race.divisor, divisor);
    for (std::size_t r = 0; r < race.current.size(); ++r)
        if (race.current[r] > k)
            race.cancel[r]->store(true);
}

// Runner r: the remote slot r - 1, or this process for r = 0.
void curve_runner(curve_race &race, std::size_t r)
{
    curve_remote *remote = r > 0 ? race.call.remote->curves : nullptr;
    mpz_t divisor;
    mpz_init(divisor);
    for (;;) {
        int k;
        {
            std::lock_guard<std::mutex> hold(race.lock);
            if (race.next > race.params.curves || race.next >= race.best ||
                method_stopped(race.call))
                break;
            k = race.next++;
            ++race.started;
            race.current[r] = k;
            race.cancel[r]->store(false);
        }
        std::uint64_t start = part_seed(race.call.run_seed, race.m, race.params.seed_index + k);
        std::atomic<bool> &cancel = *race.cancel[r];
        bool split = false;
        bool ran = remote != nullptr && remote->run_curve(static_cast<unsigned>(r - 1), divisor,
                                                           split, race.m, race.params.b1, start,
                                                           cancel);
        // Here, or where the slot's process could not run it.
        if (!ran && !cancel.load())
            split = gmp_ecm_run(divisor, race.m, gmp_ecm_method::curve, race.params.b1, start,
                                &cancel);
        std::lock_guard<std::mutex> hold(race.lock);
        race.current[r] = INT_MAX;
        if (split && !cancel.load())
            curve_split(race, k, divisor);
    }
    mpz_clear(divisor);
}

bool ecm_race(method_outcome &found, const mpz_t m, const method_params &params,
              const method_call &call, method_figures &figures)
{
    curve_race race{m, params, call, {}, 1, 0, INT_MAX, {}, {}, {}};
    mpz_init(race.divisor);
    const std::size_t runners = 1 + call.remote->curves->slots();
    race.current.assign(runners, INT_MAX);
    for (std::size_t r = 0; r < runners; ++r)
        race.cancel.push_back(std::make_unique<std::atomic<bool>>(false));
    std::vector<std::thread> threads;
    for (std::size_t r = 0; r < runners; ++r)
        threads.emplace_back(curve_runner, std::ref(race), r);
    // This thread passes the caller's stop on and reports the curves
    // handed out, every few milliseconds.
    for (;;) {
        bool over;
        {
            std::lock_guard<std::mutex> hold(race.lock);
            figures.done = static_cast<unsigned long>(race.started);
            over = std::all_of(race.current.begin(), race.current.end(),
                               [](int k) { return k == INT_MAX; }) &&
                   (race.next > params.curves || race.next >= race.best || method_stopped(call));
            if (method_stopped(call))
                for (auto &c : race.cancel)
                    c->store(true);
        }
        if (call.watch)
            call.watch(figures);
        if (over)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    for (auto &t : threads)
        t.join();
    bool split = race.best != INT_MAX && !method_stopped(call);
    if (split)
        method_outcome_keep(found, race.divisor, m);
    mpz_clear(race.divisor);
    return split;
}

} // namespace

bool ecm_find_divisor(method_outcome &found, const mpz_t m, const method_params &params,
                      const method_call &call, method_figures &figures)
{
    found.found_count = 0;
    figures.needed = static_cast<unsigned long>(params.curves);
    if (call.remote != nullptr && call.remote->curves != nullptr)
        return ecm_race(found, m, params, call, figures);
    figures.needed = static_cast<unsigned long>(params.curves);
    mpz_t divisor;
    mpz_init(divisor);
    bool split = false;
    for (int curve = 1; curve <= params.curves && !split; ++curve) {
        figures.done = static_cast<unsigned long>(curve);
        if (call.watch)
            call.watch(figures);
        if (method_stopped(call))
            break;
        split = gmp_ecm_run(divisor, m, gmp_ecm_method::curve, params.b1,
                            part_seed(call.run_seed, m, params.seed_index + curve), call.stop);
    }
    if (split)
        method_outcome_keep(found, divisor, m);
    mpz_clear(divisor);
    return split;
}
