// SPDX-License-Identifier: BSD-2-Clause
// The journal of a batch: every finished number's output as a whole
// record, so that a run killed at any moment can be resumed, and the
// shares of one input run on several machines can be merged back.
//
// The file is text with byte counts, appended only:
//   brovanten-factor journal 1
//   seed S
//   options json=0 kind=0 bases=B effort=E prove=0 trial=T shard=K/M
//   R <position> <input check> <status> <out bytes> <err bytes> <sum>\n<out><err>
//   ...
//   E <count> <input check> <sum>
// Positions count every token of the input from 0. The input check of a
// position is a hash of every token up to and including it, so a record is
// used only for the same input. The sum is a 64-bit FNV-1a hash of the
// record: a record cut by a kill (only the last one can be) is dropped and
// redone. E is written when the whole input was done. Records come in the
// order the numbers finish, which a batch of several threads mixes.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The hash every check and sum of the journal uses, continued from h.
std::uint64_t journal_hash(std::uint64_t h, const char *bytes, std::size_t size);
inline constexpr std::uint64_t journal_hash_start = 14695981039346656037ull;

// The input check of the token after the one whose check is previous.
std::uint64_t journal_input_check(std::uint64_t previous, const std::string &token_bytes,
                                  std::size_t token_length);

// Which share of the input a run takes: the numbers whose position is
// index modulo count.
struct journal_shard {
    std::uint64_t index;
    std::uint64_t count;
};

// What a run's output depends on, besides its input.
struct journal_header {
    unsigned long seed;
    std::string options; // the text after "options "
    journal_shard shard;
};

struct journal_record {
    std::uint64_t position;
    std::uint64_t input_check;
    int status;
    std::string out;
    std::string err;
};

struct journal {
    std::string path;
    int fd = -1;
    journal_header header;
    // Where each position's record starts (its shard's positions only,
    // position / shard count), plus one; 0 for none yet.
    std::vector<std::uint64_t> record_at;
    std::uint64_t records = 0;
    bool ended = false; // an E record is there
    std::uint64_t end_count = 0;
    std::uint64_t end_check = 0;
    std::uint64_t size = 0; // bytes in the file, whole records only

    std::mutex lock; // the pending records, for several workers
    std::string pending;
    std::int64_t pending_since_ms = -1;
    std::atomic<bool> write_failed{false}; // read by the printer without the lock
    std::string write_error;

    journal() = default;
    ~journal(); // closes it, written out
    journal(const journal &) = delete;
    journal &operator=(const journal &) = delete;
};

enum class journal_open_mode { run, read };

// Opens path, locked against every other run (a run: exclusive, created
// when missing with header; a read: shared, it must exist), and reads its
// records. A run adopts the journal's seed when seed_given is false; any
// other difference of header is refused. A torn last record is cut off.
// False with message (what to print after "brovanten-factor: ") when the
// journal cannot be used.
bool journal_open(journal &j, const char *path, journal_open_mode mode, journal_header &header,
                  bool seed_given, std::string &message);
void journal_close(journal &j);

// The record of position, if the journal has it.
bool journal_find(journal &j, std::uint64_t position, journal_record &record);

// Adds a finished number's record. Records wait in memory and are written
// in groups: at once for a number that took long (slow), else after
// 10 ms or 64 KiB. Thread-safe. False when a write failed (then
// write_error says why, once).
bool journal_add(journal &j, const journal_record &record, bool slow);
// Writes what waits.
bool journal_flush(journal &j);
// The whole input was done: count tokens, the last check.
bool journal_end(journal &j, std::uint64_t count, std::uint64_t input_check);

// The bytes of a record as it is written.
std::string journal_record_text(const journal_record &record);
std::string journal_header_text(const journal_header &header);
