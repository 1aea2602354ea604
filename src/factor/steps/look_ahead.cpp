// SPDX-License-Identifier: BSD-2-Clause
#include "factor/steps/look_ahead.h"

#include <algorithm>

// Offers the pool's helpers work ahead of the step order and stops as soon as the pool refuses an
// offer. It first takes the largest other parts still unknown or composite, offering each a
// primality check or its next attempt. When no such part exists and ahead_on_self is set, it
// offers the matrix tests after current on part i instead.
void offer_ahead(attempt_pool &pool, const std::vector<factor_part> &parts, std::size_t i,
                 int current, bool ahead_on_self, const factor_budget &budget,
                 const std::function<scheduled_attempt(std::size_t k)> &next_attempt,
                 std::vector<std::size_t> &order)
{
    if (pool.helpers.empty())
        return;
    order.clear();
    for (std::size_t k = 0; k < parts.size(); ++k)
        if (k != i && (parts[k].state == part_state::unknown ||
                       parts[k].state == part_state::composite))
            order.push_back(k);
    // With 2 helpers, at most 2 × queue_per_helper parts are offered, however many qualify.
    std::size_t wanted = std::min(order.size(), queue_per_helper * pool.helpers.size());
    auto larger = [&](std::size_t a, std::size_t b) {
        return mpz_size(parts[a].value) > mpz_size(parts[b].value);
    };
    // Only the first `wanted` entries are sorted, largest limb count first; ties keep no set
    // order.
    std::partial_sort(order.begin(), order.begin() + static_cast<long>(wanted), order.end(),
                      larger);
    for (std::size_t n = 0; n < wanted; ++n) {
        const factor_part &p = parts[order[n]];
        scheduled_attempt then = next_attempt(order[n]);
        bool room = true;
        if (p.state == part_state::unknown)
            room = pool_offer_primality(pool, p.value, then);
        else if (then.index > 0)
            room = pool_offer_attempt(pool, p.value, then);
        if (!room)
            return;
    }
    // Part i is run ahead only when no other part needs work, even if none of those parts got an
    // offer.
    if (!order.empty() || !ahead_on_self)
        return;
    scheduled_attempt a{};
    int offered = 0;
    for (int ahead = current + 1; offered < static_cast<int>(pool.helpers.size()) &&
                                  schedule_attempt(a, budget, ahead);
         ++ahead) {
        // Strong tests are skipped. The loop ends once each helper has one test or the schedule
        // runs out.
        if (a.method != method_id::matrix_test)
            continue;
        if (!pool_offer_attempt(pool, parts[i].value, a))
            return;
        ++offered;
    }
}
