// SPDX-License-Identifier: BSD-2-Clause
#include "factor/verdicts/flint_library.h"

#include "factor/loader/shared_library.h"
#include "factor/verdicts/prime_proof.h"

#include <atomic>
#include <mutex>

namespace {

// open_library alone fills this table; flint() hands it out only after opened is set.
flint_library library;
std::atomic<bool> opened{false};
std::once_flag open_once;

void open_library()
{
    // If the library cannot be opened, opened stays false, and because call_once never reruns,
    // flint() returns null for the rest of the run.
    void *handle = shared_library_open(BROVANTEN_FLINT_SONAME);
    if (handle == nullptr)
        return;
    flint_library &f = library;
    // All eleven symbols must resolve. Any missing one refuses the whole library, so a partly
    // filled table is never handed out.
    if (!(shared_library_find(handle, f.fmpz_init, "fmpz_init") &&
          shared_library_find(handle, f.fmpz_clear, "fmpz_clear") &&
          shared_library_find(handle, f.fmpz_set_mpz, "fmpz_set_mpz") &&
          shared_library_find(handle, f.fmpz_is_even, "fmpz_is_even") &&
          shared_library_find(handle, f.fmpz_mul, "fmpz_mul") &&
          shared_library_find(handle, f.fmpz_cmp, "fmpz_cmp") &&
          shared_library_find(handle, f.n_prime_pi, "n_prime_pi") &&
          shared_library_find(handle, f.nm1_trial_factors, "_fmpz_nm1_trial_factors") &&
          shared_library_find(handle, f.is_prime_pocklington, "fmpz_is_prime_pocklington") &&
          shared_library_find(handle, f.aprcl_is_prime, "aprcl_is_prime") &&
          shared_library_find(handle, f.flint_cleanup, "flint_cleanup"))) {
        shared_library_refuse(handle, BROVANTEN_FLINT_SONAME);
        return;
    }
    // This release store pairs with the acquire loads below, so a thread that reads true also sees
    // every pointer filled in above.
    opened.store(true, std::memory_order_release);
}

} // namespace

const flint_library *flint()
{
    // Concurrent first callers wait here until the single open_library call finishes; a failure is
    // not retried.
    std::call_once(open_once, open_library);
    return opened.load(std::memory_order_acquire) ? &library : nullptr;
}

void flint_thread_done()
{
    // flint_cleanup is called only when the library opened; if flint() never succeeded, this does
    // nothing.
    if (opened.load(std::memory_order_acquire))
        library.flint_cleanup();
}
