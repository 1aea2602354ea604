// SPDX-License-Identifier: BSD-2-Clause
#include "factor/journal/journal_file.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// read_header wants this line exactly, line feed included.
constexpr const char *first_line = "brovanten-factor journal 1\n";
// A group of records is written once it holds this many bytes or is this old.
constexpr std::size_t group_bytes = 64 * 1024;
// Records wait at most this many milliseconds before they are written.
constexpr std::int64_t group_ms = 10;
// No record line is longer: two letters, six numbers of at most 20 digits.
constexpr std::size_t longest_line = 160;

// A steady clock, so the age of a group is not moved by changes to the wall clock.
std::int64_t now_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string hex(std::uint64_t v)
{
    // Always 16 lowercase digits with zeros in front, so 255 gives "00000000000000ff". The buffer
    // holds 16 digits and the terminating zero.
    char text[17];
    std::snprintf(text, sizeof text, "%016" PRIx64, v);
    return text;
}

// Writes on after partial writes and retries on EINTR. A write that returns 0 counts as EIO, so
// the loop cannot spin forever.
bool write_all(int fd, const char *bytes, std::size_t size, std::string &error)
{
    while (size > 0) {
        ssize_t wrote = ::write(fd, bytes, size);
        if (wrote < 0 && errno == EINTR)
            continue;
        if (wrote <= 0) {
            error = std::strerror(wrote < 0 ? errno : EIO);
            return false;
        }
        bytes += wrote;
        size -= static_cast<std::size_t>(wrote);
    }
    return true;
}

// Reads the file from an offset on, in large pieces.
struct file_reader {
    // pread never moves the descriptor's position, so a scan leaves the end-of-file position that
    // run mode appends at.
    int fd;
    std::uint64_t offset; // of the next byte to hand out
    // Bytes a read asks for: much for a scan of the whole file, little for
    // one record.
    std::size_t chunk;
    std::string buffer;
    // used indexes the next byte of buffer to hand out; fill refills only once it reaches the end.
    std::size_t used = 0;

    bool fill()
    {
        if (used < buffer.size())
            return true;
        buffer.resize(chunk);
        ssize_t got;
        do
            got = ::pread(fd, &buffer[0], buffer.size(), static_cast<off_t>(offset));
        while (got < 0 && errno == EINTR);
        // A read error empties the buffer just as the end of the file does, so both end the
        // reading the same way.
        buffer.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
        used = 0;
        return got > 0;
    }
    // The next line with its '\n'; false at the end of the file before one.
    bool line(std::string &text)
    {
        text.clear();
        while (fill()) {
            char c = buffer[used++];
            ++offset;
            text += c;
            if (c == '\n')
                return true;
            // A line longer than longest_line with no line feed gives false. The caller then tells
            // a cut from damage by where the offset stands.
            if (text.size() > longest_line)
                return false;
        }
        return false;
    }
    // Copies exactly size bytes across refills. Returns false when the file ends first.
    bool bytes(std::string &text, std::uint64_t size)
    {
        text.clear();
        while (text.size() < size && fill()) {
            std::size_t take = static_cast<std::size_t>(
                std::min<std::uint64_t>(size - text.size(), buffer.size() - used));
            text.append(buffer, used, take);
            used += take;
            offset += take;
        }
        return text.size() == size;
    }
};

bool parse_u64(const char *&p, std::uint64_t &v, int base)
{
    // Exactly one blank and then a digit must come before the number. This keeps strtoull from
    // taking extra blanks or a sign. Parsing " 42 7" gives 42 and leaves p at " 7".
    if (*p != ' ')
        return false;
    ++p;
    if (!(*p >= '0' && *p <= '9') && !(base == 16 && *p >= 'a' && *p <= 'f'))
        return false;
    char *end = nullptr;
    errno = 0;
    v = std::strtoull(p, &end, base);
    // An overflow sets ERANGE and the field is refused.
    if (errno != 0)
        return false;
    p = end;
    return true;
}

// "R position check status out err" and its sum, without the sum.
std::string record_line_head(const journal_record &r)
{
    // Position 7, check 0x1f, status 0, 12 bytes of output and none of errors give "R 7
    // 000000000000001f 0 12 0".
    return "R " + std::to_string(r.position) + " " + hex(r.input_check) + " " +
           std::to_string(r.status) + " " + std::to_string(r.out.size()) + " " +
           std::to_string(r.err.size());
}

std::uint64_t record_sum(const std::string &head, const std::string &out, const std::string &err)
{
    // The hash runs over the head, the output and the errors in a row, so a change to any one of
    // them changes the sum.
    std::uint64_t h = journal_hash(journal_hash_start, head.data(), head.size());
    h = journal_hash(h, out.data(), out.size());
    return journal_hash(h, err.data(), err.size());
}

std::string end_line_head(std::uint64_t count, std::uint64_t check)
{
    return "E " + std::to_string(count) + " " + hex(check);
}

// A record's line, "R position check status out err sum" without its
// line feed, read into record (position, input check, status) and the
// sizes and sum of what follows; summed is the part the sum covers.
struct record_line {
    std::uint64_t out_size, err_size, sum;
    std::string summed;
};

bool parse_record_line(const std::string &line, journal_record &record, record_line &l)
{
    if (line.compare(0, 1, "R") != 0)
        return false;
    const char *p = line.c_str() + 1;
    std::uint64_t status = 0;
    bool parsed = parse_u64(p, record.position, 10) && parse_u64(p, record.input_check, 16) &&
                  parse_u64(p, status, 10) && parse_u64(p, l.out_size, 10) &&
                  parse_u64(p, l.err_size, 10);
    // summed is the text up to the sizes, so the sum read after it covers the head just as
    // record_line_head writes it.
    l.summed = line.substr(0, static_cast<std::size_t>(p - line.c_str()));
    record.status = static_cast<int>(status);
    // Anything after the sum, or a status above 2, makes the line unreadable.
    return parsed && parse_u64(p, l.sum, 16) && *p == '\0' && status <= 2;
}

// torn is a record cut at the end of the file, as a kill while writing leaves it; damaged is bad
// text before the end.
enum class read_verdict { whole, torn, damaged };

// Reads one record or end line at r's offset into j.
read_verdict read_one(journal &j, file_reader &r, std::uint64_t file_size)
{
    std::uint64_t start = r.offset;
    std::string line;
    if (!r.line(line))
        return r.offset >= file_size ? read_verdict::torn : read_verdict::damaged;
    line.pop_back();
    // After pop_back, a line that was only "\n" is empty, and line[0] is then the string's
    // terminating zero, which falls through to damaged.
    if (line[0] == 'R') {
        journal_record rec;
        record_line l;
        if (!parse_record_line(line, rec, l))
            return read_verdict::damaged;
        // Only the last record can be cut short.
        if (l.out_size + l.err_size > file_size - r.offset)
            return read_verdict::torn;
        if (!r.bytes(rec.out, l.out_size) || !r.bytes(rec.err, l.err_size) ||
            record_sum(l.summed, rec.out, rec.err) != l.sum)
            return r.offset >= file_size ? read_verdict::torn : read_verdict::damaged;
        const journal_shard &s = j.header.shard;
        // With shard 2/4, position 10 belongs here and takes slot 2; position 11 is damage.
        if (rec.position % s.count != s.index)
            return read_verdict::damaged;
        std::uint64_t slot = rec.position / s.count;
        // A run's records leave no gaps but the numbers in flight at a
        // kill: a position far past what the file could hold is damage,
        // not a number to make room for.
        if (slot > file_size + (1u << 20))
            return read_verdict::damaged;
        // record_at holds offset plus one, so 0 marks an empty slot. A repeated position keeps the
        // later record and is counted once.
        if (slot >= j.record_at.size())
            j.record_at.resize(slot + 1, 0);
        if (j.record_at[slot] == 0)
            ++j.records;
        j.record_at[slot] = start + 1;
        return read_verdict::whole;
    }
    const char *p = line.c_str() + 1;
    std::uint64_t fields[3] = {};
    if (line[0] == 'E') {
        // An end line is "E count check sum". Its sum hashes the text before the sum.
        bool parsed = parse_u64(p, fields[0], 10) && parse_u64(p, fields[1], 16);
        std::string head = line.substr(0, static_cast<std::size_t>(p - line.c_str()));
        if (!parsed || !parse_u64(p, fields[2], 16) || *p != '\0' ||
            journal_hash(journal_hash_start, head.data(), head.size()) != fields[2])
            return r.offset >= file_size ? read_verdict::torn : read_verdict::damaged;
        // Reading goes on after an end line, so records past it are still taken in.
        j.ended = true;
        j.end_count = fields[0];
        j.end_check = fields[1];
        return read_verdict::whole;
    }
    return read_verdict::damaged;
}

// The header's lines as they are read back: false when they are not a
// journal's.
bool read_header(journal_header &h, file_reader &r)
{
    std::string line;
    if (!r.line(line) || line != first_line)
        return false;
    const char *p;
    std::uint64_t seed = 0;
    if (!r.line(line) || line.compare(0, 4, "seed") != 0)
        return false;
    line.pop_back();
    p = line.c_str() + 4;
    if (!parse_u64(p, seed, 10) || *p != '\0')
        return false;
    h.seed = static_cast<unsigned long>(seed);
    if (!r.line(line) || line.compare(0, 8, "options ") != 0)
        return false;
    line.pop_back();
    h.options = line.substr(8);
    std::size_t shard = h.options.rfind(" shard=");
    // The shard is read from the last " shard=" in the options. A zero count is refused, because
    // positions are taken modulo the count.
    if (shard == std::string::npos ||
        std::sscanf(h.options.c_str() + shard, " shard=%" SCNu64 "/%" SCNu64, &h.shard.index,
                    &h.shard.count) != 2 ||
        h.shard.count == 0 || h.shard.index >= h.shard.count)
        return false;
    return true;
}

} // namespace

// The 64-bit FNV-1a step, applied to each byte: xor, then multiply by the FNV prime, wrapping
// modulo 2^64.
std::uint64_t journal_hash(std::uint64_t h, const char *bytes, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        h ^= static_cast<unsigned char>(bytes[i]);
        h *= 1099511628211ull;
    }
    return h;
}

// Each token folds into the previous value, so the check of a whole input depends on every token
// and on their order.
std::uint64_t journal_input_check(std::uint64_t previous, const std::string &token_bytes,
                                  std::size_t token_length)
{
    // The length tells apart tokens cut at the size limit; the blank ends
    // the token, so "12" "3" differs from "1" "23".
    std::string length = std::to_string(token_length) + " ";
    std::uint64_t h = journal_hash(previous, length.data(), length.size());
    h = journal_hash(h, token_bytes.data(), token_bytes.size());
    return journal_hash(h, " ", 1);
}

std::string journal_header_text(const journal_header &header)
{
    // Three lines: the first line, "seed N" and "options ...". read_header reads them back in this
    // order.
    return std::string(first_line) + "seed " + std::to_string(header.seed) + "\noptions " +
           header.options + "\n";
}

std::string journal_record_text(const journal_record &record)
{
    std::string head = record_line_head(record);
    // The out and err bytes follow the line with nothing between them; the sizes in the head are
    // what separate them.
    return head + " " + hex(record_sum(head, record.out, record.err)) + "\n" + record.out +
           record.err;
}

bool journal_open(journal &j, const char *path, journal_open_mode mode, journal_header &header,
                  bool seed_given, std::string &message)
{
    j.path = path;
    bool run = mode == journal_open_mode::run;
    const std::string quoted = "journal '" + j.path + "'";
    // A run may create the file and writes it. Other modes only read it.
    j.fd = ::open(path, run ? O_RDWR | O_CREAT | O_CLOEXEC : O_RDONLY | O_CLOEXEC, 0644);
    if (j.fd < 0) {
        message = quoted + ": " + std::strerror(errno);
        return false;
    }
    struct stat st;
    if (::fstat(j.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        message = quoted + " is not a regular file";
        journal_close(j);
        return false;
    }
    // A run takes an exclusive lock and readers take shared ones, so several merges may read one
    // journal, but never while a run holds it. With LOCK_NB, a held lock fails at once instead of
    // waiting.
    if (::flock(j.fd, (run ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0) {
        message = quoted + " is in use by another run";
        journal_close(j);
        return false;
    }
    ::fstat(j.fd, &st);
    // The size is read again once the lock is held.
    std::uint64_t file_size = static_cast<std::uint64_t>(st.st_size);
    // An empty file, or one whose header was cut by a kill before any
    // record, gets this run's header.
    if (run && file_size < longest_line * 4) {
        std::string start(static_cast<std::size_t>(file_size), '\0');
        ssize_t got = ::pread(j.fd, &start[0], start.size(), 0);
        std::string first = first_line;
        // Either the bytes start with first_line or they are a beginning of it. An empty file is
        // the second case.
        bool ours = start.compare(0, first.size(), first) == 0 ||
                    first.compare(0, start.size(), start) == 0;
        std::size_t lines = static_cast<std::size_t>(std::count(start.begin(), start.end(), '\n'));
        // A file of 30 bytes, holding the first line and part of "seed", is rewritten. A file with
        // a whole header of three lines is kept and read.
        if (got == static_cast<ssize_t>(file_size) && ours && lines < 3) {
            std::string text = journal_header_text(header);
            if (::ftruncate(j.fd, 0) != 0 || !write_all(j.fd, text.data(), text.size(), message)) {
                message = quoted + ": " + (message.empty() ? std::strerror(errno) : message);
                journal_close(j);
                return false;
            }
            file_size = text.size();
        }
    }
    // Reads in pieces of 1 MiB for the scan of the whole file.
    file_reader r{j.fd, 0, 1 << 20, {}};
    if (!read_header(j.header, r)) {
        message = "'" + j.path + "' is not a journal of brovanten-factor";
        journal_close(j);
        return false;
    }
    if (run) {
        // The seed must match only when --seed was given. Otherwise the journal's seed is handed
        // back through header.
        if (seed_given && j.header.seed != header.seed) {
            message = quoted + " was written with seed " + std::to_string(j.header.seed) +
                      ", not " + std::to_string(header.seed);
            journal_close(j);
            return false;
        }
        if (j.header.options != header.options) {
            message = quoted + " was written with other options (" + j.header.options +
                      "; this run: " + header.options + ")";
            journal_close(j);
            return false;
        }
    }
    header = j.header;
    // In run mode a torn record is cut off and the scan stops there. In any other mode a torn
    // record ends the open, as damage does.
    for (;;) {
        std::uint64_t start = r.offset;
        if (start >= file_size)
            break;
        read_verdict v = read_one(j, r, file_size);
        if (v == read_verdict::whole)
            continue;
        if (v == read_verdict::damaged || !run) {
            message = quoted + (v == read_verdict::damaged ? " is damaged at byte "
                                                           : " ends in a cut record at byte ") +
                      std::to_string(start);
            journal_close(j);
            return false;
        }
        // A record cut by a kill: it is done again.
        if (::ftruncate(j.fd, static_cast<off_t>(start)) != 0) {
            message = quoted + ": " + std::strerror(errno);
            journal_close(j);
            return false;
        }
        // The cut record's number counts as not done, so the run works it again.
        file_size = start;
        break;
    }
    j.size = file_size;
    // Moves to the end so that later writes append; file_reader's preads leave this position
    // alone.
    if (run && ::lseek(j.fd, 0, SEEK_END) < 0) {
        message = quoted + ": " + std::strerror(errno);
        journal_close(j);
        return false;
    }
    return true;
}

journal::~journal()
{
    journal_close(*this);
}

void journal_close(journal &j)
{
    // Pending records are written before the close, and fd becomes -1, so the destructor after an
    // explicit close does nothing more.
    if (j.fd >= 0) {
        journal_flush(j);
        ::close(j.fd);
    }
    j.fd = -1;
}

bool journal_find(journal &j, std::uint64_t position, journal_record &record)
{
    const journal_shard &s = j.header.shard;
    // A position of another shard, or one with no record, gives false.
    if (position % s.count != s.index)
        return false;
    std::uint64_t slot = position / s.count;
    if (slot >= j.record_at.size() || j.record_at[slot] == 0)
        return false;
    // The record was read whole at the open; a small read takes it again.
    file_reader r{j.fd, j.record_at[slot] - 1, 4096, {}};
    std::string line;
    record_line l;
    if (!r.line(line))
        return false;
    line.pop_back();
    // The sum is not checked again here.
    return parse_record_line(line, record, l) && r.bytes(record.out, l.out_size) &&
           r.bytes(record.err, l.err_size);
}

namespace {

// Under j.lock.
bool write_pending(journal &j)
{
    // After the first failed write, nothing more is written and every call returns false.
    if (j.pending.empty() || j.write_failed)
        return !j.write_failed;
    std::string error;
    if (!write_all(j.fd, j.pending.data(), j.pending.size(), error)) {
        j.write_error = "journal '" + j.path + "': write error: " + error;
        j.write_failed = true;
        return false;
    }
    j.size += j.pending.size();
    j.pending.clear();
    // -1 means no group is waiting; the next journal_add starts the group's clock again.
    j.pending_since_ms = -1;
    return true;
}

} // namespace

bool journal_add(journal &j, const journal_record &record, bool slow)
{
    std::lock_guard<std::mutex> hold(j.lock);
    j.pending += journal_record_text(record);
    std::int64_t now = now_ms();
    if (j.pending_since_ms < 0)
        j.pending_since_ms = now;
    // The first record at t=0 ms waits. One added at t=12 ms writes both, unless 64 KiB came
    // together first. slow writes at once.
    if (slow || j.pending.size() >= group_bytes || now - j.pending_since_ms >= group_ms)
        return write_pending(j);
    return !j.write_failed;
}

bool journal_flush(journal &j)
{
    std::lock_guard<std::mutex> hold(j.lock);
    return write_pending(j);
}

bool journal_end(journal &j, std::uint64_t count, std::uint64_t input_check)
{
    std::lock_guard<std::mutex> hold(j.lock);
    // A journal that already ended, from its file or an earlier call, only gets its pending
    // records and no second end line.
    if (j.ended)
        return write_pending(j);
    std::string head = end_line_head(count, input_check);
    j.pending += head + " " + hex(journal_hash(journal_hash_start, head.data(), head.size())) + "\n";
    if (!write_pending(j))
        return false;
    j.ended = true;
    j.end_count = count;
    j.end_check = input_check;
    // The journal of a whole input is kept against a crash of the machine too.
    ::fdatasync(j.fd);
    return true;
}
