// SPDX-License-Identifier: BSD-2-Clause
#include "factor/certificate/certificate_file.h"

#include "factor/certificate/certificate_text.h"
#include "report/number_text.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

std::string certificate_file_name(const mpz_t p, certificate_format format)
{
    // Each character is xored in before the multiply, the FNV-1a order; one prime always gives one
    // name, so a second certification of it lands on the first one's file.
    std::uint64_t hash = 14695981039346656037ull;
    for (char c : decimal_text(p)) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    // 16 hex digits, ".primo" and the terminator fit in 23 bytes.
    char name[32];
    std::snprintf(name, sizeof name, "%016" PRIx64 "%s", hash,
                  format == certificate_format::pari ? ".gp" : ".primo");
    return name;
}

bool write_certificate_file(std::string &path, std::string &error, const char *folder,
                            const mpz_t p, const prime_certificate &certificate,
                            certificate_format format, const char *version)
{
    std::string text = format == certificate_format::pari
                           ? pari_certificate_text(certificate)
                           : primo_certificate_text(certificate.chain, version);
    path = std::string(folder) + "/" + certificate_file_name(p, format);
    // The temporary sits in the target folder so that the rename stays within one file system,
    // where POSIX rename replaces the name in one step.
    std::string temporary = std::string(folder) + "/.certificate-XXXXXX";
    int fd = mkstemp(&temporary[0]);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    fchmod(fd, 0644); // mkstemp's 0600 would hide it from the readers it is for
    const char *at = text.data();
    std::size_t left = text.size();
    bool written = true;
    while (written && left > 0) {
        ssize_t n = write(fd, at, left);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of zero bytes counts as a failure, reported as ENOSPC below when errno is unset.
        written = n > 0;
        if (written) {
            at += n;
            left -= static_cast<std::size_t>(n);
        }
    }
    if (!written)
        error = std::strerror(errno != 0 ? errno : ENOSPC);
    // A failing close can mean the data never reached the file; its error is kept only when no
    // earlier one was.
    if (close(fd) != 0 && written) {
        written = false;
        error = std::strerror(errno);
    }
    if (written && std::rename(temporary.c_str(), path.c_str()) != 0) {
        written = false;
        error = std::strerror(errno);
    }
    // path keeps the intended name even on failure; only the temporary is removed.
    if (!written)
        unlink(temporary.c_str());
    return written;
}
