// SPDX-License-Identifier: BSD-2-Clause
// A certificate for a probable prime above 2^64: from n - 1 when it
// factors far enough (cheap, and PARI/GP checks it), otherwise an
// elliptic-curve chain; Primo's format takes chains only.
#pragma once

#include "factor/certificate/certificate.h"
#include "factor/certificate/ecpp.h"

#include <atomic>
#include <gmp.h>

enum class certificate_format { pari, primo };

enum class certify_verdict { certified, composite, out_of_reach, stopped };

certify_verdict certify_prime(prime_certificate &certificate, const mpz_t p,
                              certificate_format format, unsigned long seed,
                              const std::atomic<bool> *stop, const ecpp_note &note);
