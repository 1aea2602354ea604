// SPDX-License-Identifier: BSD-2-Clause
// The progress line's text from the notes and the clock: which method, how
// far (attempts, curves of the level, relations of those needed, primes
// tried) and the time left from the pace so far, worked by hand.
#include "factor/text/progress_line.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct timed_note {
    double at; // seconds after the start
    factor_note note;
};

struct line_case {
    const char *name;
    std::vector<timed_note> notes;
    double now;
    const char *line;
};

progress_clock::time_point at(double seconds)
{
    return progress_clock::time_point{} +
           std::chrono::duration_cast<progress_clock::duration>(std::chrono::duration<double>(seconds));
}

factor_note note_on(factor_event event, int part, int parts, std::size_t bits, method_id method)
{
    factor_note n{};
    n.event = event;
    n.part = part;
    n.parts = parts;
    n.bits = bits;
    n.method = method;
    return n;
}

factor_note titled(factor_note n, const char *title)
{
    n.title = title;
    return n;
}

// Curve `curve` of the level of `digits`, which has `of` curves.
factor_note curve(int parts, int digits, unsigned long curve, unsigned long of)
{
    factor_note n = note_on(factor_event::curve, 1, parts, 300, method_id::ecm);
    n.round = digits;
    n.count = curve;
    n.of = of;
    return n;
}

// The start of a step of the table.
factor_note step(int part, int parts, std::size_t bits, const char *name)
{
    factor_note n = note_on(factor_event::step, part, parts, bits, method_id::none);
    n.step = name;
    return n;
}

// A long method's own progress.
factor_note progress(std::size_t bits, method_id method, unsigned long done, double share,
                     unsigned long of)
{
    factor_note n = note_on(factor_event::method_progress, 1, 1, bits, method);
    n.count = done;
    n.done = share;
    n.of = of;
    return n;
}

// Attempt `index` of 22, test `number` of its method (base: a strong test's
// fixed base; 0 for a matrix test), and the share of its power.
factor_note attempt(factor_event event, std::size_t bits, unsigned long base, int number,
                    unsigned long index, double power = 0)
{
    factor_note n = note_on(event, 1, 1, bits, base != 0 ? method_id::strong_test
                                                          : method_id::matrix_test);
    n.base = base;
    n.round = number;
    n.count = index;
    n.done = power;
    n.of = 22;
    return n;
}

const line_case line_cases[] = {
    // Curve 1 started at 0 and curve 3 at 2: a second a curve, so 88 curves
    // (3 to 90) less the 0.5 s that curve 3 has run.
    {"curves of a level",
     {{0, curve(2, 20, 1, 90)}, {2, curve(2, 20, 3, 90)}},
     2.5,
     "brovanten-factor: part 1 of 2 (300 bits), ECM 20 digits, curve 3 of 90, about 88 s left"},
    // No curve finished yet: no pace, no estimate.
    {"the first curve",
     {{0, curve(1, 25, 1, 240)}},
     5,
     "brovanten-factor: part 1 of 1 (300 bits), ECM 25 digits, curve 1 of 240"},
    // A new level starts its own pace.
    {"a new level",
     {{0, curve(1, 20, 1, 90)}, {10, curve(1, 20, 90, 90)}, {20, curve(1, 25, 1, 240)}},
     21,
     "brovanten-factor: part 1 of 1 (300 bits), ECM 25 digits, curve 1 of 240"},
    // The sieve from the start of its step: a quarter in 10 s, 30 s to go.
    {"relations of the sieve",
     {{0, step(1, 1, 230, "sieve")}, {10, progress(230, method_id::sieve, 500, 0.25, 2000)}},
     10,
     "brovanten-factor: part 1 of 1 (230 bits), sieve, 500 of 2000 relations (25%), about 30 s left"},
    // All the relations needed: nothing left to estimate.
    {"the sieve's last relations",
     {{0, step(1, 1, 230, "sieve")}, {10, progress(230, method_id::sieve, 2000, 1.0, 2000)}},
     10,
     "brovanten-factor: part 1 of 1 (230 bits), sieve, 2000 of 2000 relations (100%)"},
    {"trial division",
     {{0, step(1, 1, 330000, "trial division")},
      {4, progress(330000, method_id::trial_division, 500000, 0.5, 1000000)}},
     4,
     "brovanten-factor: part 1 of 1 (330000 bits), trial division below 1000000, at 500000 (50%), "
     "about 4 s left"},
    // Attempts 1 and 2 started at 0 and 6: 6 s an attempt, 21 of them left
    // (2 to 22) less the 1 s of this one, 125 s, which is 2 min.
    {"attempts and their powers",
     {{0, attempt(factor_event::test, 4096, 2, 1, 1)},
      {6, attempt(factor_event::power, 4096, 0, 1, 2, 0.4)}},
     7,
     "brovanten-factor: part 1 of 1 (4096 bits), matrix test 1, attempt 2 of 22, power 40%, "
     "about 2 min left"},
    // The same with attempt 2 said at its start and again as its power
    // goes: the second note keeps the pace, 6 s an attempt, 21 left less
    // the 2 s of this one, 124 s.
    {"an attempt noted twice",
     {{0, attempt(factor_event::test, 4096, 2, 1, 1)},
      {6, attempt(factor_event::test, 4096, 0, 1, 2)},
      {7, attempt(factor_event::power, 4096, 0, 1, 2, 0.5)}},
     8,
     "brovanten-factor: part 1 of 1 (4096 bits), matrix test 1, attempt 2 of 22, power 50%, "
     "about 2 min left"},
    // Attempts 1 and 2 at 0 and 1: 21 s for the 21 left, and attempt 2 has
    // run 29 s already. The pace still tells the time left: none.
    {"attempts past their pace",
     {{0, attempt(factor_event::test, 4096, 2, 1, 1)},
      {1, attempt(factor_event::test, 4096, 3, 2, 2)}},
     30,
     "brovanten-factor: part 1 of 1 (4096 bits), strong base 3 test 2, attempt 2 of 22, about 0 s left"},
    // The first attempt of a part, a single power of 330000 bits: no pace
    // yet, so how long it has run.
    {"the first attempt, without a pace",
     {{0, attempt(factor_event::test, 330000, 2, 1, 1)}},
     15.2,
     "brovanten-factor: part 1 of 1 (330000 bits), strong base 2 test 1, attempt 1 of 22, 16 s so far"},
    {"the first attempt, under a second",
     {{0, attempt(factor_event::test, 330000, 2, 1, 1)}},
     0.9,
     "brovanten-factor: part 1 of 1 (330000 bits), strong base 2 test 1, attempt 1 of 22"},
    // Its step began 10 s before the attempt: 5.2 s of the attempt itself.
    {"the first attempt, after the start of its step",
     {{0, step(1, 1, 330000, "strong tests")}, {10, attempt(factor_event::test, 330000, 2, 1, 1)}},
     15.2,
     "brovanten-factor: part 1 of 1 (330000 bits), strong base 2 test 1, attempt 1 of 22, 6 s so far"},
    // A step that tells nothing of its progress: how long it has run.
    {"a step without progress",
     {{0, step(2, 3, 700, "p-1")}},
     3.2,
     "brovanten-factor: part 2 of 3 (700 bits), p-1, 4 s so far"},
    // A method as it starts, by its title.
    {"a method without progress",
     {{0, step(2, 3, 700, "p-1")}, {1, titled(note_on(factor_event::method, 2, 3, 700, method_id::pm1), "Pollard p-1")}},
     3.2,
     "brovanten-factor: part 2 of 3 (700 bits), Pollard p-1, 4 s so far"},
};

void PrintTo(const line_case &c, std::ostream *os)
{
    *os << c.name;
}

class progress_line : public ::testing::TestWithParam<line_case> {};

TEST_P(progress_line, text)
{
    const line_case &c = GetParam();
    progress_state s;
    progress_state_start(s, at(0));
    for (const auto &t : c.notes)
        progress_state_take(s, t.note, at(t.at));
    EXPECT_EQ(progress_line_text(s, at(c.now)), c.line);
}

INSTANTIATE_TEST_SUITE_P(factor, progress_line, ::testing::ValuesIn(line_cases));

TEST(progress_line, durations)
{
    const struct {
        double seconds;
        const char *text;
    } rows[] = {{0.2, "1 s"}, {89, "89 s"}, {90, "2 min"}, {89 * 60, "89 min"},
                {90 * 60, "2 h"}, {47 * 3600, "47 h"}, {48 * 3600, "2 days"}};
    for (const auto &r : rows)
        EXPECT_EQ(duration_text(r.seconds), r.text) << r.seconds;
}

} // namespace
