// SPDX-License-Identifier: BSD-2-Clause
#include "factor/journal/journal_merge.h"

#include "factor/journal/journal_file.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>

namespace {

// The options of a journal without its share.
std::string options_of_input(const journal_header &h)
{
    // Cutting at the last " shard=" leaves the options that every share of one input has in
    // common, so "kind=0 trial=T shard=1/3" and "kind=0 trial=T shard=2/3" compare equal; without
    // " shard=" rfind gives npos and the whole text is kept.
    return h.options.substr(0, h.options.rfind(" shard="));
}

// 2 is the status for journals that cannot be merged or output that could not be written, and the
// message gets the same prefix as the ones journal_open returns.
int refuse(std::FILE *err, const std::string &message)
{
    std::fprintf(err, "brovanten-factor: %s\n", message.c_str());
    return 2;
}

std::string named(const std::string &path)
{
    return "journal '" + path + "'";
}

// Checks that the journals are the shares of one finished input, and puts
// them in the order of their shares.
bool check_shares(std::vector<std::unique_ptr<journal>> &shares,
                  std::vector<std::unique_ptr<journal>> &opened, std::string &message)
{
    // The first journal's share count decides how many journals are needed; every other journal
    // must name the same count.
    const journal &first = *opened.front();
    std::uint64_t count = first.header.shard.count;
    if (opened.size() != count) {
        message = named(first.path) + " is share " + std::to_string(first.header.shard.index) +
                  "/" + std::to_string(count) + ": " + std::to_string(count) +
                  " journals are needed, " + std::to_string(opened.size()) + " were given";
        return false;
    }
    shares.resize(opened.size());
    for (auto &j : opened) {
        const journal_shard &s = j->header.shard;
        if (s.count != count || options_of_input(j->header) != options_of_input(first.header)) {
            message = named(j->path) + " was written with other options than " +
                      named(first.path);
            return false;
        }
        // A slot that is already filled means two journals claim the same index; this is caught
        // before their ends are compared.
        if (shares[s.index]) {
            message = named(j->path) + " and " + named(shares[s.index]->path) +
                      " are the same share " + std::to_string(s.index) + "/" +
                      std::to_string(count);
            return false;
        }
        if (!j->ended) {
            message = named(j->path) + " is not finished: resume its run first";
            return false;
        }
        // Positions count every token of the input, so an E record's count and last input check
        // describe the whole input; all shares of one input must therefore agree on both.
        if (j->end_count != first.end_count || j->end_check != first.end_check) {
            message = named(j->path) + " and " + named(first.path) +
                      " were written for other inputs";
            return false;
        }
        // After the move, opened holds only null pointers, so the caller works from shares alone.
        shares[s.index] = std::move(j);
    }
    return true;
}

bool written(std::FILE *out, std::FILE *err)
{
    // True only when everything buffered has reached out and its error indicator is clear.
    if (std::fflush(out) == 0 && !std::ferror(out))
        return true;
    std::fprintf(err, "brovanten-factor: write error: %s\n", std::strerror(errno));
    return false;
}

} // namespace

int journal_merge(const std::vector<std::string> &paths, std::FILE *out, std::FILE *err)
{
    // This refusal keeps check_shares from calling front() on an empty vector.
    if (paths.empty())
        return refuse(err, "--merge needs the journals of every share");
    std::vector<std::unique_ptr<journal>> opened, shares;
    for (const std::string &path : paths) {
        auto j = std::make_unique<journal>();
        journal_header header{};
        std::string message;
        // Each journal is opened with a shared lock and read whole, so several reads can hold it
        // at once.
        if (!journal_open(*j, path.c_str(), journal_open_mode::read, header, false, message))
            return refuse(err, message);
        opened.push_back(std::move(j));
    }
    std::string message;
    if (!check_shares(shares, opened, message))
        return refuse(err, message);
    int status = 0;
    journal_record record;
    const std::uint64_t count = shares.size();
    // Position p is in share p % count; with 3 shares, position 7 comes from share 1. This
    // rebuilds input order whatever order the records finished in.
    for (std::uint64_t position = 0; position < shares.front()->end_count; ++position) {
        journal &j = *shares[position % count];
        if (!journal_find(j, position, record))
            return refuse(err, named(j.path) + " lacks number " + std::to_string(position + 1));
        // Output is flushed before a number's messages so they appear after the output of the
        // numbers before it.
        if (!record.err.empty()) {
            if (!written(out, err))
                return 2;
            std::fwrite(record.err.data(), 1, record.err.size(), err);
        }
        std::fwrite(record.out.data(), 1, record.out.size(), out);
        // The merged status is the highest status of any record.
        status = std::max(status, record.status);
    }
    for (auto &j : shares)
        journal_close(*j);
    // The final flush decides the status; a write failure returns 2.
    return written(out, err) ? status : 2;
}
