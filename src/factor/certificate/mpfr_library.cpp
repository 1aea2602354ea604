// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/mpfr_library.h"

#include "factor/loader/shared_library.h"

#include <atomic>
#include <mutex>

namespace {

// The function table that mpfr() hands out; open_library fills it, and it is returned only once
// opened is true.
mpfr_library library;
// Set only after every lookup has succeeded, so a partly filled table is never handed out.
std::atomic<bool> opened{false};
std::once_flag open_once;

void open_library()
{
    void *handle = shared_library_open(BROVANTEN_MPFR_SONAME);
    // With no handle, opened stays false and every call of mpfr() returns null from then on.
    if (handle == nullptr)
        return;
    mpfr_library &m = library;
    // The && chain stops at the first function that is not found.
    if (!(shared_library_find(handle, m.init2, "mpfr_init2") &&
          shared_library_find(handle, m.clear, "mpfr_clear") &&
          shared_library_find(handle, m.set, "mpfr_set") &&
          shared_library_find(handle, m.set_ui, "mpfr_set_ui") &&
          shared_library_find(handle, m.add, "mpfr_add") &&
          shared_library_find(handle, m.add_ui, "mpfr_add_ui") &&
          shared_library_find(handle, m.sub, "mpfr_sub") &&
          shared_library_find(handle, m.mul, "mpfr_mul") &&
          shared_library_find(handle, m.mul_ui, "mpfr_mul_ui") &&
          shared_library_find(handle, m.div, "mpfr_div") &&
          shared_library_find(handle, m.div_ui, "mpfr_div_ui") &&
          shared_library_find(handle, m.sqrt_ui, "mpfr_sqrt_ui") &&
          shared_library_find(handle, m.const_pi, "mpfr_const_pi") &&
          shared_library_find(handle, m.exp, "mpfr_exp") &&
          shared_library_find(handle, m.sin_cos, "mpfr_sin_cos") &&
          shared_library_find(handle, m.get_z, "mpfr_get_z") &&
          shared_library_find(handle, m.sub_z, "mpfr_sub_z") &&
          shared_library_find(handle, m.get_d, "mpfr_get_d"))) {
        // The library lacks a needed function: opened stays false.
        shared_library_refuse(handle, BROVANTEN_MPFR_SONAME);
        return;
    }
    // Release pairs with the acquire in mpfr(), so a thread that reads true also sees the filled
    // table.
    opened.store(true, std::memory_order_release);
}

} // namespace

const mpfr_library *mpfr()
{
    // Concurrent first calls run open_library once; the others wait until it is done.
    std::call_once(open_once, open_library);
    return opened.load(std::memory_order_acquire) ? &library : nullptr;
}
