// SPDX-License-Identifier: BSD-2-Clause
#include "factor/steps/trial_division.h"

#include "engine/prime_sieve.h"
#include "factor/methods/attempts.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace {

using u64 = std::uint64_t;

// Words of primes between two looks at the stop flag and two progress
// notes.
constexpr unsigned words_between_looks = 1024;
// Past the primes below this, what is left may be checked for primality
// (as PARI/GP does): the small primes first take out what a check would
// only find composite.
constexpr u64 check_from = 1u << 14;

// The run's big integers.
struct trial_scratch {
    mpz_t rest, g, scratch;
    trial_scratch() { mpz_inits(rest, g, scratch, nullptr); }
    ~trial_scratch() { mpz_clears(rest, g, scratch, nullptr); }
    trial_scratch(const trial_scratch &) = delete;
    trial_scratch &operator=(const trial_scratch &) = delete;
};

struct trial_run {
    std::vector<factor_part> &parts;
    trial_scratch &w;
    const std::atomic<bool> *stop;
    mpz_ptr rest;
    unsigned long bound;
    const factor_observer &observer;
    std::size_t bits; // of n, for the notes
    u64 product;      // of the primes waiting in word[]
    u64 word[16];
    int count;
    unsigned words;
    bool finished;  // rest is 1 or a prime: nothing more to do
    bool stopped;   // *stop ended the run before the bound
    bool composite; // a check found rest composite, since it last changed
    bool changed;   // a prime was taken out since the last check
    unsigned long rest_power; // rest stands for rest^rest_power
};

// The primes below x, about.
double primes_below(double x)
{
    return x < 3 ? 0 : x / std::log(x);
}

// Whether a primality check of rest now costs less than trial division
// from `from` to the bound: a check of b bits takes about
// 1.5 ms (b / 1024)^2.6 here, a prime about 15 + L ns on L words.
bool check_pays(const trial_run &t, u64 from)
{
    double words = static_cast<double>(mpz_size(t.rest));
    double trial = (primes_below(static_cast<double>(t.bound)) - primes_below(static_cast<double>(from))) *
                   (15 + words) * 1e-9;
    double bits = static_cast<double>(mpz_sizeinbase(t.rest, 2));
    return 1.5e-3 * std::pow(bits / 1024, 2.6) < trial;
}

// x = r^k with k as large as it goes; returns k (1: no perfect power).
unsigned long take_root(mpz_t x, mpz_t root)
{
    unsigned long k = 1;
    while (mpz_perfect_power_p(x)) {
        unsigned long e = 2;
        while (!mpz_root(root, x, e))
            e += e == 2 ? 1 : 2; // a perfect power has a prime exponent
        mpz_swap(x, root);
        k *= e;
    }
    return k;
}

// Checks what is left, when that costs less than the division to come
// from `from`: a prime (or a prime's power) ends the run.
void check_rest(trial_run &t, u64 from)
{
    t.changed = false;
    if (t.finished || !check_pays(t, from))
        return;
    if (mpz_perfect_power_p(t.rest)) {
        mpz_set(t.w.scratch, t.rest);
        unsigned long k = take_root(t.w.scratch, t.w.g);
        if (is_probable_prime(t.w.scratch)) {
            mpz_set(t.rest, t.w.scratch);
            t.rest_power = k;
            t.finished = true;
        }
        return; // a root with a factor below the bound waits for it
    }
    if (is_probable_prime(t.rest))
        t.finished = true;
    else
        t.composite = true;
}

// A note of trial division: how far it is (the last prime tried, of the
// bound), or its start.
factor_note progress_note(std::size_t bits, u64 last, u64 bound)
{
    factor_note n{};
    n.event = factor_event::method_progress;
    n.part = n.parts = 1;
    n.bits = bits;
    n.method = method_id::trial_division;
    n.count = last;
    n.done = static_cast<double>(last) / static_cast<double>(bound);
    n.of = bound;
    return n;
}

// Divides rest by the primes waiting, each taken out with its power.
void take_word(trial_run &t)
{
    if (t.count == 0)
        return;
    u64 remainder = mpz_fdiv_ui(t.rest, t.product);
    for (int k = 0; k < t.count; ++k) {
        if (remainder % t.word[k] != 0)
            continue;
        mpz_set_ui(t.w.g, t.word[k]);
        unsigned long power = mpz_remove(t.rest, t.rest, t.w.g);
        parts_add(t.parts, t.w.g, power, part_state::prime, t.w.scratch);
        t.changed = true;
        t.composite = false;
    }
    // Every prime up to the last one is out: a rest below its square has
    // no room for two prime factors.
    u64 last = t.word[t.count - 1];
    t.finished = mpz_cmp_ui(t.rest, 1) == 0 ||
                 (mpz_sizeinbase(t.rest, 2) <= 64 && mpz_cmp_ui(t.rest, last * last) < 0);
    t.product = 1;
    t.count = 0;
    if (++t.words % words_between_looks == 0 && t.observer)
        t.observer(progress_note(t.bits, last, t.bound));
}

// Adds the odd prime p to the word; false once the run is over.
bool stop_asked(const trial_run &t)
{
    return t.stop != nullptr && t.stop->load(std::memory_order_relaxed);
}

bool try_prime(trial_run &t, u64 p)
{
    bool look = false;
    if (t.product > ~u64{0} / p) {
        // The word is full: its primes are divided out, so that a stop
        // looked at now leaves none waiting.
        take_word(t);
        if (t.changed && p >= check_from)
            check_rest(t, p);
        look = t.words % words_between_looks == 0;
    }
    if (t.finished)
        return false;
    if (look && stop_asked(t)) {
        t.stopped = true;
        return false;
    }
    t.product *= p;
    t.word[t.count++] = p;
    return true;
}

// Every odd prime below t.bound, segment by segment, until the run ends.
void try_odd_primes(trial_run &t)
{
    prime_sieve sieve;
    prime_sieve_init(sieve, t.bound);
    std::vector<std::uint32_t> primes;
    bool checked = false;
    if (stop_asked(t)) {
        t.stopped = true;
        return;
    }
    while (prime_sieve_next(sieve, primes)) {
        for (u64 p : primes) {
            if (!checked && p >= check_from) {
                take_word(t);
                check_rest(t, p);
                checked = true;
            }
            if (!try_prime(t, p))
                return;
        }
    }
    take_word(t);
}

} // namespace

bool trial_divide(std::vector<factor_part> &parts, const mpz_t n, unsigned long bound,
                  const factor_observer &observer, const std::atomic<bool> *stop)
{
    parts_clear(parts);
    if (mpz_cmp_ui(n, 1) <= 0)
        return true;
    trial_scratch w;
    mpz_set(w.rest, n);
    if (observer) {
        factor_note start{};
        start.event = factor_event::step;
        start.part = start.parts = 1;
        start.bits = mpz_sizeinbase(n, 2);
        start.step = "trial division";
        observer(start);
    }
    trial_run t{parts, w, stop, w.rest, bound, observer, mpz_sizeinbase(n, 2), 1, {}, 0, 0,
                false, false, false, false, 1};
    if (bound > 2) {
        if (mp_bitcnt_t twos = mpz_scan1(w.rest, 0)) {
            mpz_tdiv_q_2exp(w.rest, w.rest, twos);
            mpz_set_ui(w.g, 2);
            parts_add(parts, w.g, twos, part_state::prime, w.scratch);
        }
        t.finished = mpz_cmp_ui(w.rest, 4) < 0;
        if (!t.finished)
            try_odd_primes(t);
    }
    if (mpz_cmp_ui(w.rest, 1) > 0) {
        // No prime below the bound divides the rest: below bound^2 it is
        // prime, and so is the root of a perfect power there.
        part_state state = part_state::prime;
        if (!t.finished && !t.stopped) {
            if (!t.composite)
                t.rest_power = take_root(w.rest, w.g);
            mpz_set_ui(w.g, bound);
            mpz_mul(w.g, w.g, w.g);
            if (mpz_cmp(w.rest, w.g) >= 0)
                state = t.composite ? part_state::composite : part_state::unknown;
        } else if (t.stopped) {
            state = t.composite ? part_state::composite : part_state::unknown;
        }
        parts_add(parts, w.rest, t.rest_power, state, w.scratch);
    }
    parts_sort(parts);
    return std::all_of(parts.begin(), parts.end(),
                       [](const factor_part &p) { return p.state == part_state::prime; });
}
