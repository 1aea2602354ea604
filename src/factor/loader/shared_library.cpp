// SPDX-License-Identifier: BSD-2-Clause
#include "factor/loader/shared_library.h"

#include <cstdio>

void *shared_library_open(const char *soname)
{
    // RTLD_NOW binds every symbol at open rather than at first call; RTLD_LOCAL keeps the
    // library's symbols from resolving later loads.
    void *library = dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char *why = dlerror();
        std::fprintf(stderr, "brovanten-factor: cannot open %s: %s\n", soname,
                     why != nullptr ? why : "no reason given");
    }
    return library;
}

void shared_library_refuse(void *library, const char *soname)
{
    std::fprintf(stderr, "brovanten-factor: %s lacks a function it should have\n", soname);
    // After this call the handle is closed, so the caller must drop it.
    dlclose(library);
}
