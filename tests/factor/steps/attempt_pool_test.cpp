// SPDX-License-Identifier: BSD-2-Clause
// The helpers' pool: a task a helper ran gives what the step order would
// have computed; a primality check on a composite part is followed by the
// attempt asked for; what a split leaves behind is thrown away, and what is
// left at the close counts as never taken. Then the whole look-ahead on the
// Carmichael number of 84 primes: no task is computed for an attempt that the
// step order never takes.
#include "support/factor_harness.h"
#include "support/harness.h"

#include "factor/steps/attempt_pool.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

struct pool_fixture {
    attempt_exponent exponent;
    method_outcome mine, theirs;
    attempt_pool pool;
    pool_fixture(const mpz_t n, int helpers)
    {
        attempt_exponent_init(exponent);
        method_outcome_init(mine);
        method_outcome_init(theirs);
        attempt_exponent_set(exponent, n);
        pool_start(pool, helpers, {&exponent, 5, &default_budget}, nullptr);
    }
    ~pool_fixture()
    {
        pool_stop(pool);
        method_outcome_clear(theirs);
        method_outcome_clear(mine);
        attempt_exponent_clear(exponent);
    }
    // Waits until the helpers have computed this many tasks.
    void wait_for(unsigned long computed)
    {
        std::unique_lock<std::mutex> hold(pool.lock);
        pool.changed.wait(hold, [&] { return pool.counts.computed >= computed; });
    }
};

// Attempt `index` of a part under the default budget.
scheduled_attempt attempt_at(int index)
{
    scheduled_attempt a{};
    schedule_attempt(a, default_budget, index);
    return a;
}

std::string found_text(const method_outcome &o)
{
    std::string text;
    for (int k = 0; k < o.found_count; ++k)
        text += big_text(o.found[k]) + " ";
    return text + (o.passed ? "passed" : "failed");
}

// The Chernick number 100981 * 201961 * 302941 as N and as the part.
const char chernick[] = "6178246534322281";

TEST(attempt_pool, a_helper_gives_what_the_caller_would_compute)
{
    big n{std::string(chernick)};
    pool_fixture f(n, 1);
    for (int index : {1, 2, 5}) {
        ASSERT_TRUE(pool_offer_attempt(f.pool, n, attempt_at(index)));
        f.wait_for(static_cast<unsigned long>(index == 5 ? 3 : index));
        ASSERT_TRUE(pool_take_attempt(f.pool, n, attempt_at(index), f.theirs)) << index;
        run_attempt_on(f.mine, n, attempt_at(index), f.exponent, {5, nullptr, 1, nullptr, {}});
        EXPECT_EQ(found_text(f.theirs), found_text(f.mine)) << index;
    }
    EXPECT_EQ(f.pool.counts.taken, 3u);
    // Nothing was offered for attempt 3: the caller runs it itself.
    EXPECT_FALSE(pool_take_attempt(f.pool, n, attempt_at(3), f.theirs));
}

TEST(attempt_pool, a_composite_part_gets_the_attempt_asked_for_after_its_check)
{
    big n{std::string(chernick)};
    pool_fixture f(n, 1);
    bool prime = true;
    ASSERT_TRUE(pool_offer_primality(f.pool, n, attempt_at(3)));
    f.wait_for(2); // the check, then attempt 3
    ASSERT_TRUE(pool_take_primality(f.pool, n, prime));
    EXPECT_FALSE(prime);
    EXPECT_TRUE(pool_take_attempt(f.pool, n, attempt_at(3), f.theirs));
    EXPECT_FALSE(pool_take_attempt(f.pool, n, attempt_at(1), f.theirs))
        << "attempt 1 was not asked for";

    // A prime, and a perfect power, get no attempt after their check.
    big p(100003ul), square;
    mpz_mul(square, n, n);
    ASSERT_TRUE(pool_offer_primality(f.pool, p, attempt_at(1)));
    ASSERT_TRUE(pool_offer_primality(f.pool, square, attempt_at(1)));
    f.wait_for(4);
    ASSERT_TRUE(pool_take_primality(f.pool, p, prime));
    EXPECT_TRUE(prime);
    ASSERT_TRUE(pool_take_primality(f.pool, square, prime));
    EXPECT_FALSE(prime);
    pool_stop(f.pool);
    EXPECT_EQ(f.pool.counts.computed, 4u);
    EXPECT_EQ(f.pool.counts.never_taken, 0u);
}

TEST(attempt_pool, thrown_away_on_a_split_never_taken_at_the_close)
{
    big n{std::string(chernick)};
    pool_fixture f(n, 1);
    ASSERT_TRUE(pool_offer_attempt(f.pool, n, attempt_at(1)));
    ASSERT_TRUE(pool_offer_attempt(f.pool, n, attempt_at(2)));
    f.wait_for(2);
    pool_drop(f.pool, n);
    EXPECT_EQ(f.pool.counts.thrown_away, 2u);
    EXPECT_FALSE(pool_take_attempt(f.pool, n, attempt_at(1), f.theirs));
    ASSERT_TRUE(pool_offer_attempt(f.pool, n, attempt_at(4)));
    f.wait_for(3);
    pool_stop(f.pool);
    EXPECT_EQ(f.pool.counts.never_taken, 1u);
    EXPECT_EQ(f.pool.counts.taken, 0u);
}

// With two threads, seeds 1 to 3: every task the helpers computed was
// taken, or thrown away because its part split before the step order came
// to it. (Helpers that queued attempt 1 of every composite part computed 13,
// 25 and 25 tasks that were never taken here.)
TEST(attempt_pool, the_look_ahead_computes_only_what_the_step_order_takes)
{
    std::ifstream in(std::string(BROVANTEN_BENCH_NUMBERS_DIR) + "/erdos-2253.txt");
    std::string decimal;
    std::getline(in, decimal);
    big n(decimal);
    parts_fixture f;
    f.settings.threads = 2;
    for (unsigned long seed : {1ul, 2ul, 3ul}) {
        ASSERT_TRUE(factor_into(f, n, seed));
        const pool_counts &c = f.pool;
        // How many the helpers take depends on how soon they run.
        EXPECT_EQ(c.never_taken, 0u) << "seed " << seed;
        EXPECT_EQ(c.taken + c.thrown_away, c.computed) << "seed " << seed;
    }
}

} // namespace
