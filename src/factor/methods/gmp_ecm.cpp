// SPDX-License-Identifier: BSD-2-Clause
#include "factor/methods/gmp_ecm.h"

#include "factor/loader/shared_library.h"

#include <ecm.h>
#include <mutex>

namespace {

// GMP-ECM, opened by the first run (loader/shared_library.h).
struct gmp_ecm_library {
    decltype(&::ecm_init) init;
    decltype(&::ecm_factor) factor;
    decltype(&::ecm_clear) clear;
};

gmp_ecm_library library;
bool opened = false;
std::once_flag open_once;

void open_library()
{
    void *handle = shared_library_open(BROVANTEN_ECM_SONAME);
    if (handle == nullptr)
        return;
    if (!(shared_library_find(handle, library.init, "ecm_init") &&
          shared_library_find(handle, library.factor, "ecm_factor") &&
          shared_library_find(handle, library.clear, "ecm_clear"))) {
        shared_library_refuse(handle, BROVANTEN_ECM_SONAME);
        return;
    }
    opened = true;
}

// The stop flag of the call under way on this thread, for stop_asap, which
// takes no argument.
thread_local const std::atomic<bool> *current_stop = nullptr;

int stop_asap()
{
    return current_stop != nullptr && current_stop->load(std::memory_order_relaxed) ? 1 : 0;
}

} // namespace

bool gmp_ecm_run(mpz_t divisor, const mpz_t m, gmp_ecm_method method, double b1,
                 std::uint64_t start, const std::atomic<bool> *stop)
{
    std::call_once(open_once, open_library);
    if (!opened)
        return false;
    ecm_params params;
    library.init(params);
    mpz_t n;
    mpz_init_set(n, m);
    if (method == gmp_ecm_method::curve) {
        // Montgomery's parametrisation with stage 1 in batch, sigma in
        // [2, 2^32).
        params->param = ECM_PARAM_BATCH_SQUARE;
        mpz_set_ui(params->sigma, 2 + start % 0xfffffffdu);
        mpz_set_ui(params->x, 0);
    } else {
        params->method = method == gmp_ecm_method::pm1 ? ECM_PM1 : ECM_PP1;
        // The start in [2, 2^32); left at 0, GMP-ECM would draw it from a
        // generator seeded by the clock.
        mpz_set_ui(params->x, 2 + start % 0xfffffffeu);
    }
    params->B1done = 1.0;
    params->stop_asap = stop_asap;
    current_stop = stop;
    int verdict = library.factor(divisor, n, b1, params);
    current_stop = nullptr;
    bool found = verdict > 0 && mpz_cmp_ui(divisor, 1) > 0 && mpz_cmp(divisor, m) < 0;
    mpz_clear(n);
    library.clear(params);
    return found;
}
