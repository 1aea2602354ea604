// SPDX-License-Identifier: BSD-2-Clause
// A copy of a number's parts as they stood when the step at hand began:
// some steps cannot stop within the grace after a signal (one strong test
// of a number of tens of thousands of digits, a stage 1 of GMP-ECM's
// batch curves at a high level), and then another thread prints this
// copy, under its lock. Empty when none is kept.
#pragma once

#include "factor/result/parts.h"

#include <mutex>
#include <vector>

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
