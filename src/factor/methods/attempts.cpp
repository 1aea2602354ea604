// SPDX-License-Identifier: BSD-2-Clause
#include "factor/methods/attempts.h"

#include "engine/fast_power.h"
#include "engine/matrix_split.h"
#include "engine/rng.h"
#include "engine/select_matrix.h"
#include "factor/methods/seeds.h"

namespace {

// The big integers of one running attempt, made once per thread.
struct attempt_lane {
    // base, x, g and scratch hold the strong test's values; matrix, divisors and power hold the
    // matrix test's.
    mpz_t base, x, g, scratch;
    test_scratch matrix;
    mpz_t divisors[max_divisors];
    fast_power_scratch power;

    attempt_lane()
    {
        mpz_inits(base, x, g, scratch, nullptr);
        test_scratch_init(matrix);
        for (auto &d : divisors)
            mpz_init(d);
        fast_power_scratch_init(power);
    }
    ~attempt_lane()
    {
        mpz_clears(base, x, g, scratch, nullptr);
        test_scratch_clear(matrix);
        for (auto &d : divisors)
            mpz_clear(d);
        fast_power_scratch_clear(power);
    }
    attempt_lane(const attempt_lane &) = delete;
    attempt_lane &operator=(const attempt_lane &) = delete;
};

// The lane is built on a thread's first call and freed when that thread exits, so a thread must
// run only one attempt at a time.
attempt_lane &this_threads_lane()
{
    thread_local attempt_lane lane;
    return lane;
}

} // namespace

method_params strong_test_params(unsigned long base, int index, const attempt_exponent &e)
{
    method_params p{};
    p.method = method_id::strong_test;
    p.seed_index = index;
    p.base = base;
    p.exponent = &e;
    return p;
}

method_params matrix_test_params(bool plus_one, int index, const attempt_exponent &e)
{
    method_params p{};
    p.method = method_id::matrix_test;
    p.seed_index = index;
    p.plus_one = plus_one;
    p.exponent = &e;
    return p;
}

bool strong_test_find_divisor(method_outcome &o, const mpz_t m, const method_params &params,
                              const method_call &call, method_figures &)
{
    attempt_lane &l = this_threads_lane();
    const attempt_exponent &e = *params.exponent;
    o.found_count = 0;
    if (params.base != 0) {
        mpz_set_ui(l.base, params.base);
    } else {
        // a in [2, m - 2], from limbs one word longer than m so that the
        // bias of the reduction is below 2^-64.
        std::uint64_t seed = part_seed(call.run_seed, m, params.seed_index);
        // One extra limb: for m of 2 limbs, 192 random bits are reduced modulo m - 3 and then 2 is
        // added, which gives [2, m - 2]; m must be at least 4 so the modulus is not zero.
        std::size_t limbs = mpz_size(m) + 1;
        mp_limb_t *words = mpz_limbs_write(l.base, static_cast<mp_size_t>(limbs));
        for (std::size_t k = 0; k < limbs; ++k)
            words[k] = static_cast<mp_limb_t>(splitmix_next(seed));
        mpz_limbs_finish(l.base, static_cast<mp_size_t>(limbs));
        mpz_sub_ui(l.scratch, m, 3);
        mpz_mod(l.base, l.base, l.scratch);
        mpz_add_ui(l.base, l.base, 2);
    }

    // A base sharing a factor with m splits it before any power is taken.
    mpz_gcd(l.g, l.base, m);
    method_outcome_keep(o, l.g, m);
    mpz_powm(l.x, l.base, e.odd_part, m);
    bool passed = mpz_cmp_ui(l.x, 1) == 0;
    // With s = 2, j = 0 tests a^t, j = 1 tests a^(2t) and j = 2 tests a^(4t) = a^(N-1) without
    // squaring again; the loop stops as soon as x reaches 1.
    for (unsigned long j = 0; j <= e.s && mpz_cmp_ui(l.x, 1) != 0; ++j) {
        mpz_sub_ui(l.scratch, l.x, 1);
        mpz_gcd(l.g, l.scratch, m);
        method_outcome_keep(o, l.g, m);
        mpz_add_ui(l.scratch, l.x, 1);
        // Only -1 below the last step counts as a pass; -1 at j = s means a^(N-1) is -1, which
        // fails the Fermat condition.
        passed = passed || (j < e.s && mpz_cmp(l.scratch, m) == 0);
        if (j < e.s) {
            mpz_mul(l.x, l.x, l.x);
            mpz_mod(l.x, l.x, m);
        }
    }
    o.passed = passed;
    // The result is whether method_outcome_keep kept any divisor, whether or not m passed.
    return o.found_count > 0;
}

bool matrix_test_find_divisor(method_outcome &o, const mpz_t m, const method_params &params,
                              const method_call &call, method_figures &figures)
{
    attempt_lane &l = this_threads_lane();
    const attempt_exponent &e = *params.exponent;
    o.found_count = 0;
    o.passed = false;
    std::uint64_t seed = part_seed(call.run_seed, m, params.seed_index);
    rng_state draws;
    // rng_seed takes 32 bits, so the seed's two halves are folded together by xor.
    rng_seed(draws, static_cast<std::uint32_t>(seed ^ seed >> 32));
    // Jacobi -1: the two primes of a two-prime part see discriminants of
    // different kinds, without which the test could never tell them apart
    // (see select_matrix.h); whether this draw does still depends on the
    // orders modulo each prime.
    select_matrix(l.matrix.drawn, draws, m, l.matrix.select, -1);
    // The callback records the share done, reports it, and returns false once a stop is asked for,
    // which aborts the power.
    power_progress progress = [&call, &figures](double done) {
        figures.share = done;
        if (call.watch)
            call.watch(figures);
        return !method_stopped(call);
    };
    // A stopped power returns with found_count 0 and passed false.
    if (!fast_matrix_pow_mod(l.matrix.result, l.matrix.drawn,
                             params.plus_one ? e.n_plus_1 : e.n_minus_1, m, l.power, progress))
        return false;
    // Each divisor that extract_divisors returns is offered to method_outcome_keep.
    int count = extract_divisors(l.divisors, l.matrix.result, m);
    for (int k = 0; k < count; ++k)
        method_outcome_keep(o, l.divisors[k], m);
    return o.found_count > 0;
}

bool is_probable_prime(const mpz_t m)
{
    // 25 is the repetition count passed to GMP; a result of 1 (probably prime) or 2 (prime) counts
    // as prime.
    return mpz_probab_prime_p(m, 25) > 0;
}
