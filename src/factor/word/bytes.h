// SPDX-License-Identifier: BSD-2-Clause
// Values packed into bytes and read back, for what travels between the
// processes of a run: fixed-size numbers in this machine's order (the
// processes of one run share a build), texts and arrays with their
// length, big integers in hexadecimal. A reader that runs out of bytes
// stops and says so in `ok`, reading zeros from there on.
#pragma once

#include <cstdint>
#include <cstring>
#include <gmp.h>
#include <string>
#include <type_traits>
#include <vector>

struct byte_writer {
    std::string bytes;
    void u8(std::uint8_t v) { bytes += static_cast<char>(v); }
    void u64(std::uint64_t v) { raw(v); }
    void f64(double v) { raw(v); }
    void text(const std::string &t)
    {
        u64(t.size());
        bytes += t;
    }
    template <typename T>
    void array(const std::vector<T> &v)
    {
        static_assert(std::is_trivially_copyable<T>::value, "bytes of plain values only");
        u64(v.size());
        bytes.append(reinterpret_cast<const char *>(v.data()), v.size() * sizeof(T));
    }
    void integer(const mpz_t n);

private:
    template <typename T>
    void raw(const T &v)
    {
        bytes.append(reinterpret_cast<const char *>(&v), sizeof v);
    }
};

struct byte_reader {
    const std::string &bytes;
    std::size_t at = 0;
    bool ok = true;
    std::uint8_t u8() { return raw<std::uint8_t>(); }
    std::uint64_t u64() { return raw<std::uint64_t>(); }
    double f64() { return raw<double>(); }
    std::string text()
    {
        std::uint64_t size = u64();
        if (!take(size))
            return {};
        return bytes.substr(at - static_cast<std::size_t>(size), static_cast<std::size_t>(size));
    }
    template <typename T>
    void array(std::vector<T> &v)
    {
        std::uint64_t count = u64();
        v.clear();
        if (!ok || count > (bytes.size() - at) / sizeof(T) || !take(count * sizeof(T)))
            return void(ok = false);
        v.resize(static_cast<std::size_t>(count));
        std::memcpy(v.data(), bytes.data() + at - v.size() * sizeof(T), v.size() * sizeof(T));
    }
    void integer(mpz_t n);
    // Every byte read, and no more.
    bool done() const { return ok && at == bytes.size(); }

private:
    // Steps over size bytes; false (and ok false) when there are fewer.
    bool take(std::uint64_t size)
    {
        if (!ok || bytes.size() - at < size)
            return ok = false;
        at += static_cast<std::size_t>(size);
        return true;
    }
    template <typename T>
    T raw()
    {
        T v{};
        if (take(sizeof v))
            std::memcpy(&v, bytes.data() + at - sizeof v, sizeof v);
        return v;
    }
};
