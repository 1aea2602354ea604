// SPDX-License-Identifier: BSD-2-Clause
// A copy of a number's parts as they stood when a step on a large part
// began: such a step (one strong test of a number of tens of thousands of
// digits) may not stop within the grace after a signal, and then another
// thread prints this copy, under its lock. Empty when none is kept.
#pragma once

#include "factor/result/parts.h"

#include <mutex>
#include <vector>

// A part this large may hold a step for seconds (a strong test of 16384
// bits takes about half a second here, of 32768 bits over two).
inline constexpr std::size_t checkpoint_bits = 16384;

struct parts_checkpoint {
    std::mutex lock;
    std::vector<factor_part> parts;
    parts_checkpoint() = default;
    ~parts_checkpoint();
    parts_checkpoint(const parts_checkpoint &) = delete;
    parts_checkpoint &operator=(const parts_checkpoint &) = delete;
};

// Keeps a copy of parts.
void checkpoint_keep(parts_checkpoint &c, const std::vector<factor_part> &parts);
// Forgets the copy: a new number starts.
void checkpoint_forget(parts_checkpoint &c);
// Copies the kept parts into parts; false, and parts left alone, when no
// copy is kept.
bool checkpoint_take(parts_checkpoint &c, std::vector<factor_part> &parts);
