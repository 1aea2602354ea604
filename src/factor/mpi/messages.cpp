// SPDX-License-Identifier: BSD-2-Clause
#include "factor/mpi/messages.h"

#include <cstring>

void byte_writer::u64(std::uint64_t v)
{
    bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
}

void byte_writer::f64(double v)
{
    bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
}

void byte_writer::text(const std::string &t)
{
    u64(t.size());
    bytes += t;
}

void byte_writer::integer(const mpz_t n)
{
    // Hexadecimal: GMP reads it back exactly, and it is cheap both ways.
    char *digits = mpz_get_str(nullptr, 16, n);
    text(digits);
    void (*release)(void *, std::size_t);
    mp_get_memory_functions(nullptr, nullptr, &release);
    release(digits, std::strlen(digits) + 1);
}

std::uint8_t byte_reader::u8()
{
    if (!ok || at >= bytes.size()) {
        ok = false;
        return 0;
    }
    return static_cast<std::uint8_t>(bytes[at++]);
}

std::uint64_t byte_reader::u64()
{
    std::uint64_t v = 0;
    if (!ok || bytes.size() - at < sizeof v) {
        ok = false;
        return 0;
    }
    std::memcpy(&v, bytes.data() + at, sizeof v);
    at += sizeof v;
    return v;
}

double byte_reader::f64()
{
    double v = 0;
    if (!ok || bytes.size() - at < sizeof v) {
        ok = false;
        return 0;
    }
    std::memcpy(&v, bytes.data() + at, sizeof v);
    at += sizeof v;
    return v;
}

std::string byte_reader::text()
{
    std::uint64_t size = u64();
    if (!ok || bytes.size() - at < size) {
        ok = false;
        return {};
    }
    std::string t = bytes.substr(at, static_cast<std::size_t>(size));
    at += static_cast<std::size_t>(size);
    return t;
}

void byte_reader::integer(mpz_t n)
{
    std::string digits = text();
    if (!ok || digits.empty() || mpz_set_str(n, digits.c_str(), 16) != 0) {
        ok = false;
        mpz_set_ui(n, 0);
    }
}

void token_write(byte_writer &w, const input_token &t)
{
    w.text(t.shown);
    w.u64(t.length);
    w.text(t.digits);
    w.u64(t.digit_count);
    w.u8(t.has_digit);
    w.u8(t.well_formed);
    w.text(t.text);
    w.u8(t.has_operator);
}

void token_read(byte_reader &r, input_token &t)
{
    t.shown = r.text();
    t.length = static_cast<std::size_t>(r.u64());
    t.digits = r.text();
    t.digit_count = static_cast<std::size_t>(r.u64());
    t.has_digit = r.u8() != 0;
    t.well_formed = r.u8() != 0;
    t.text = r.text();
    t.has_operator = r.u8() != 0;
}
