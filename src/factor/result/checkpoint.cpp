// SPDX-License-Identifier: BSD-2-Clause
#include "factor/result/checkpoint.h"

parts_checkpoint::~parts_checkpoint()
{
    parts_clear(parts);
}

// parts_copy clears c.parts first, freeing the old integers, so each keep replaces the copy before
// it.
void checkpoint_keep(parts_checkpoint &c, const std::vector<factor_part> &parts)
{
    std::lock_guard<std::mutex> hold(c.lock);
    parts_copy(c.parts, parts);
}

void checkpoint_forget(parts_checkpoint &c)
{
    std::lock_guard<std::mutex> hold(c.lock);
    parts_clear(c.parts);
}

bool checkpoint_take(parts_checkpoint &c, std::vector<factor_part> &parts)
{
    // The copy is made under the lock, so a reader never sees a copy that checkpoint_keep has half
    // replaced.
    std::lock_guard<std::mutex> hold(c.lock);
    if (c.parts.empty())
        return false;
    parts_copy(parts, c.parts);
    return true;
}
