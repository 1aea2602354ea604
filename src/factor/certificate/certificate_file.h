// SPDX-License-Identifier: BSD-2-Clause
// One file a certificate in the folder of --certify, named by a hash
// of the prime: <16 hex digits of FNV-1a-64 of its decimal>.gp for
// PARI/GP's format, .primo for Primo's. Written to a temporary file first
// and renamed, so that a reader never sees half a certificate and two
// workers certifying one prime leave one whole file.
#pragma once

#include "factor/certificate/certify.h"

#include <gmp.h>
#include <string>

// The file's name for p, without the folder.
std::string certificate_file_name(const mpz_t p, certificate_format format);

// Writes the certificate of p into folder; path is then the file's path.
// False with error set (the system's reason) when it cannot be written.
bool write_certificate_file(std::string &path, std::string &error, const char *folder,
                            const mpz_t p, const prime_certificate &certificate,
                            certificate_format format, const char *version);
