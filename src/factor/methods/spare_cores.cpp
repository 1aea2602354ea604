// SPDX-License-Identifier: BSD-2-Clause
#include "factor/methods/spare_cores.h"

#include <algorithm>

void spare_cores_set(spare_cores &c, int cores)
{
    std::lock_guard<std::mutex> hold(c.lock);
    c.count = cores;
}

// Blocks until a core is free, then takes it. Counting itself in workers_waiting first makes
// borrow and spare leave freed cores to waiting workers; a null pool returns at once.
void cores_hold(spare_cores *c)
{
    if (c == nullptr)
        return;
    std::unique_lock<std::mutex> hold(c->lock);
    ++c->workers_waiting;
    c->freed.wait(hold, [&] { return c->count > 0; });
    --c->workers_waiting;
    --c->count;
}

void cores_release(spare_cores *c, int count)
{
    if (c == nullptr || count <= 0)
        return;
    {
        std::lock_guard<std::mutex> hold(c->lock);
        c->count += count;
    }
    // Notifies after the lock is dropped; every waiter wakes and rechecks count.
    c->freed.notify_all();
}

int cores_borrow(spare_cores *c, int most)
{
    if (c == nullptr)
        return std::max(most, 0);
    std::lock_guard<std::mutex> hold(c->lock);
    // Grants the free cores beyond the waiting workers, capped at most: with count 5, 2 waiting
    // and most 8 it gives 3; a negative most gives 0.
    int got = std::clamp(c->count - c->workers_waiting, 0, std::max(most, 0));
    c->count -= got;
    return got;
}

int cores_spare(spare_cores *c, int most)
{
    if (c == nullptr)
        return std::max(most, 0);
    std::lock_guard<std::mutex> hold(c->lock);
    // The same figure that borrow would grant, without taking any cores.
    return std::clamp(c->count - c->workers_waiting, 0, std::max(most, 0));
}
