// SPDX-License-Identifier: BSD-2-Clause
// What the step order offers the helper threads while it works on a part:
// the checks and attempts it will really take next. The steps go through
// the parts in order; the helpers take the largest of the other parts
// first, where the most time is won: a new part's primality check, with the
// attempt the step order takes next on it should it be composite, or a
// composite part's next attempt. When there are no other parts, the matrix
// tests ahead on the part at hand, which a helper stops when that part
// splits (strong tests cannot be stopped half-way, so they are not run
// ahead on it). Nothing is offered for a part that may yet turn out prime.
#pragma once

#include "factor/steps/attempt_pool.h"
#include "factor/result/parts.h"
#include "factor/steps/attempt_order.h"

#include <cstddef>
#include <functional>
#include <vector>

// next_attempt(k): the attempt the step order takes next on part k, of
// index 0 for none. current: the attempt the step order runs now on part
// i (index 0 for none); ahead_on_self: part i is known composite and its
// matrix tests after the current one may be run ahead. order is scratch.
void offer_ahead(attempt_pool &pool, const std::vector<factor_part> &parts, std::size_t i,
                 int current, bool ahead_on_self, const factor_budget &budget,
                 const std::function<scheduled_attempt(std::size_t k)> &next_attempt,
                 std::vector<std::size_t> &order);
