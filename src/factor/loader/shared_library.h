// SPDX-License-Identifier: BSD-2-Clause
// Libraries opened when a step first needs them, by their soname, instead
// of linked: GMP-ECM and FLINT (with NTL, MPFR and gf2x behind it) cost
// the dynamic loader thousands of bindings at every start, more than a
// small number's whole factorisation, and most runs use neither.
#pragma once

#include <dlfcn.h>

// The library, or null when it cannot be opened or lacks one of the
// functions; the reason then goes to standard error.
void *shared_library_open(const char *soname);

// function = the library's function of that name; false if it has none.
template <typename F>
bool shared_library_find(void *library, F &function, const char *name)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

// Says on standard error that the library lacks a function, and closes it.
void shared_library_refuse(void *library, const char *soname);
