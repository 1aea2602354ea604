// SPDX-License-Identifier: BSD-2-Clause
#include "factor/command/number_source.h"

#include "factor/command/stop_signals.h"

namespace {

std::string other_input(const journal &j)
{
    return "journal '" + j.path + "' was written for other input";
}

// The next token of the whole input, whichever share it belongs to.
bool next_token_of_input(number_source &s, input_token &t, const wait_hook &before_wait)
{
    // Tokens read from the stream take the stop-signal wait hooks along with before_wait, so any
    // blocking read is bracketed by them.
    if (s.from_input)
        return next_token(t, s.in, {before_wait, stop_wait_begins, stop_wait_ends});
    if (s.next_argument >= s.argc)
        return false;
    token_from_argument(t, s.argv[s.next_argument++]);
    return true;
}

} // namespace

bool next_number(number_source &s, number_job &job, const wait_hook &before_wait)
{
    for (;;) {
        if (!next_token_of_input(s, job.token, before_wait))
            return false;
        // Every token gets a position and feeds the check, including tokens of other shares, so
        // positions and checks agree across shares and with the journal.
        job.position = s.position++;
        s.input_check = journal_input_check(s.input_check, job.token.text, job.token.length);
        job.input_check = s.input_check;
        job.replayed = false;
        // A finished journal recorded end_count numbers, so a token at or past that position means
        // this input is longer. For example, with end_count 10, the token at position 10 (the
        // 11th) stops the run.
        if (s.resume != nullptr && s.resume->ended && job.position >= s.resume->end_count) {
            s.mismatch = other_input(*s.resume) + ": that one has " +
                         std::to_string(s.resume->end_count) + " numbers, this one more";
            return false;
        }
        // For share 1/3, only positions 1, 4, 7 and so on are kept.
        if (job.position % s.shard.count != s.shard.index)
            continue;
        if (s.resume == nullptr)
            return true;
        journal_record record;
        // A position the journal has no record of is worked out afresh.
        if (!journal_find(*s.resume, job.position, record))
            return true;
        // The record's check covers the input up to its token, so a change to any earlier token
        // also shows here.
        if (record.input_check != job.input_check) {
            s.mismatch = other_input(*s.resume) + ": number " +
                         std::to_string(job.position + 1) + " differs";
            return false;
        }
        job.out = std::move(record.out);
        job.err = std::move(record.err);
        // The record carries no -v steps, so any steps left in the job from an earlier number are
        // dropped.
        job.steps.clear();
        job.status = record.status;
        job.interrupted = false;
        job.replayed = true;
        return true;
    }
}

bool number_source_ends_as_journal(number_source &s)
{
    journal *j = s.resume;
    // With no journal, or one that never finished, there is nothing to compare. Otherwise both the
    // count and the running check must match.
    if (j == nullptr || !j->ended || (j->end_count == s.position && j->end_check == s.input_check))
        return true;
    // A differing count is reported first. Equal counts with a different check mean the tokens
    // themselves differ.
    s.mismatch = other_input(*j) + ": " +
                 (j->end_count != s.position ? "that one has " + std::to_string(j->end_count) +
                                                   " numbers, this one " + std::to_string(s.position)
                                             : std::string("its last numbers differ"));
    return false;
}
