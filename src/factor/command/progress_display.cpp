// SPDX-License-Identifier: BSD-2-Clause
#include "factor/command/progress_display.h"

#include "factor/command/stop_signals.h"
#include "factor/text/note_words.h"

#include <string>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

// Redraws: at most this often for news, and at least this often for the
// time left to move on.
constexpr std::chrono::milliseconds draw_every{100};
// A redraw is due after draw_every when the state has news, and after redraw_after in any case, so
// that the time left keeps moving while no note comes.
constexpr std::chrono::milliseconds redraw_after{1000};

// Only a count of exactly one takes the singular, so zero reads as "0 prime factors".
const char *plural(unsigned long count, const char *one, const char *many)
{
    return count == 1 ? one : many;
}

// The line off the screen. The caller holds the lock.
void clear_line(progress_view &v)
{
    // When no line is shown, nothing is written, so a step's words never get a stray erase before
    // them.
    if (!v.line_shown)
        return;
    std::fputs("\r\033[K", v.err);
    std::fflush(v.err);
    v.line_shown = false;
    // Tells the signal side that the terminal holds no line now, so an at-once end does not erase
    // a line of step words.
    stop_note_line(v.fd, false);
}

void say_part(progress_view &v, const char *format, const factor_note &note)
{
    // Clears first, so the words start at column zero and not after the progress text.
    clear_line(v);
    std::fprintf(v.err, format, note.part, note.parts, note.bits);
}

void say_step(progress_view &v, const factor_note &note)
{
    // Every case that prints clears the line first. test, power, curve, method_progress and step
    // print nothing here, even with --verbose.
    switch (note.event) {
    case factor_event::small_primes:
        clear_line(v);
        std::fprintf(v.err, "brovanten-factor: %zu bits, %lu %s below 100000\n", note.bits,
                     note.count, plural(note.count, "prime factor", "prime factors"));
        break;
    case factor_event::word_number:
        clear_line(v);
        std::fprintf(v.err, "brovanten-factor: %zu bits, below 2^64: %lu %s by %s\n", note.bits,
                     note.count, plural(note.count, "prime factor", "prime factors"),
                     word_method_words(note.found_by).c_str());
        break;
    case factor_event::prime:
        // Below 2^64 the test is a proof.
        if (note.bits <= 64)
            say_part(v, "  part %d of %d (%zu bits) is prime\n", note);
        else
            say_part(v, "  part %d of %d (%zu bits) is a probable prime\n", note);
        break;
    case factor_event::perfect_power:
        clear_line(v);
        std::fprintf(v.err, "  part %d of %d (%zu bits) was a perfect power, exponent %lu\n",
                     note.part, note.parts, note.bits, note.count);
        break;
    case factor_event::split: {
        clear_line(v);
        const char *divisors = plural(note.count, "divisor", "divisors");
        std::string name = method_short_name(note);
        // round is the test's number for the strong and matrix tests, and the digit level for ECM.
        if (note.method == method_id::strong_test || note.method == method_id::matrix_test)
            std::fprintf(v.err, "  part %d of %d (%zu bits): %s test %d found %lu %s\n",
                         note.part, note.parts, note.bits, name.c_str(), note.round, note.count,
                         divisors);
        else if (note.method == method_id::ecm)
            std::fprintf(v.err, "  part %d of %d (%zu bits): %s at %d digits found %lu %s\n",
                         note.part, note.parts, note.bits, name.c_str(), note.round, note.count,
                         divisors);
        else
            std::fprintf(v.err, "  part %d of %d (%zu bits): %s found %lu %s\n", note.part,
                         note.parts, note.bits, name.c_str(), note.count, divisors);
        break;
    }
    case factor_event::method:
        // A method with no title prints nothing and leaves the line as it stands.
        if (note.title == nullptr)
            break;
        clear_line(v);
        std::fprintf(v.err, "  part %d of %d (%zu bits): %s\n", note.part, note.parts, note.bits,
                     note.title);
        break;
    case factor_event::method_summary:
        if (note.sieve == nullptr)
            break;
        clear_line(v);
        std::fprintf(v.err, "  part %d of %d (%zu bits): %s\n", note.part, note.parts, note.bits,
                     sieve_summary(*note.sieve).c_str());
        break;
    case factor_event::ecm:
        clear_line(v);
        std::fprintf(v.err, "  part %d of %d (%zu bits): ECM to %d digits, up to %lu curves\n",
                     note.part, note.parts, note.bits, note.round, note.count);
        break;
    case factor_event::unsplit:
        say_part(v, "  part %d of %d (%zu bits) stays composite\n", note);
        break;
    case factor_event::test:
    case factor_event::power:
    case factor_event::curve:
    case factor_event::method_progress:
    case factor_event::step:
        break;
    }
}

// The line, cut to the terminal's width so that it never wraps (a
// wrapped line would not be cleared). The caller holds the lock.
void draw(progress_view &v, progress_clock::time_point now)
{
    std::string text = progress_line_text(v.state, now);
    // Cut to one column short of the width, so the cursor never reaches the last column. With
    // width 80, a text of 80 or 85 characters becomes 79. A width of 0 (unknown) or 1 cuts
    // nothing.
    if (v.width > 1 && text.size() >= static_cast<std::size_t>(v.width))
        text.resize(static_cast<std::size_t>(v.width) - 1);
    // "\r" goes back to column zero and "\033[K" erases what a longer earlier text left to the
    // right.
    std::fprintf(v.err, "\r%s\033[K", text.c_str());
    std::fflush(v.err);
    v.line_shown = true;
    v.changed = false;
    v.last_draw = now;
    // The signal side learns where the line is, so an at-once end can erase it.
    stop_note_line(v.fd, true);
}

// Whether the line is due now. The caller holds the lock.
bool line_due(const progress_view &v, progress_clock::time_point now)
{
    // No line before a number has worked `after` seconds. With after 1.0 and 0.4 s of work,
    // nothing is drawn yet.
    if (!v.line_allowed || !v.number_active ||
        std::chrono::duration<double>(now - v.number_start).count() < v.after)
        return false;
    // The first drawing of a number's line comes as soon as it is due.
    if (!v.line_shown)
        return true;
    auto since = now - v.last_draw;
    // With news and 150 ms since the last drawing it redraws; with no news and 600 ms it waits
    // until 1000 ms have passed.
    return (v.changed && since >= draw_every) || since >= redraw_after;
}

void observe(progress_view &v, const factor_note &note)
{
    auto now = progress_clock::now();
    std::lock_guard<std::mutex> hold(v.lock);
    // The step words go out under the lock, so they never interleave with the ticker's drawing.
    if (v.verbose)
        say_step(v, note);
    // A note the state does not take leaves changed as it was and draws nothing.
    if (!v.line_allowed || !progress_state_take(v.state, note, now))
        return;
    v.changed = true;
    if (line_due(v, now))
        draw(v, now);
}

void tick(progress_view &v)
{
    // A unique_lock, because wait_for gives the lock up while it waits. The ticker wakes every 100
    // ms, or at once when progress_finish notifies.
    std::unique_lock<std::mutex> hold(v.lock);
    while (!v.closing) {
        v.wake.wait_for(hold, draw_every);
        auto now = progress_clock::now();
        // closing is looked at again after the wait, so no line is drawn after progress_finish has
        // cleared it.
        if (!v.closing && line_due(v, now))
            draw(v, now);
    }
}

int terminal_width(int fd)
{
    winsize size{};
    // A descriptor of -1 or a failed ioctl gives 0, a width that draw takes as unknown and does
    // not cut to.
    if (fd < 0 || ioctl(fd, TIOCGWINSZ, &size) != 0)
        return 0;
    return size.ws_col;
}

} // namespace

void progress_start(progress_view &v, std::FILE *err, bool verbose, bool err_is_terminal,
                    double after)
{
    v.err = err;
    v.verbose = verbose;
    v.line_allowed = err_is_terminal;
    v.after = after;
    int fd = err_is_terminal && err != nullptr ? fileno(err) : -1;
    // fd is -1 unless err is a terminal, so then no line is noted for the signals and the width
    // stays 0.
    v.fd = fd >= 0 && isatty(fd) ? fd : -1;
    v.width = terminal_width(v.fd);
    v.closing = false;
    v.number_active = false;
    v.changed = false;
    v.line_shown = false;
    progress_state_start(v.state, progress_clock::now());
    // The ticker only runs when a line may be drawn; --verbose alone needs none.
    if (v.line_allowed)
        v.ticker = std::thread(tick, std::ref(v));
}

void progress_finish(progress_view &v)
{
    {
        std::lock_guard<std::mutex> hold(v.lock);
        // closing is set under the lock before the notify. Together with the check in tick, this
        // keeps the ticker from redrawing the line just cleared. The join comes after the lock is
        // released, because the ticker needs the lock to leave its wait.
        v.closing = true;
        v.number_active = false;
        clear_line(v);
    }
    v.wake.notify_all();
    if (v.ticker.joinable())
        v.ticker.join();
}

factor_observer progress_for_number(progress_view &v, const mpz_t n)
{
    {
        std::lock_guard<std::mutex> hold(v.lock);
        v.number_active = true;
        v.number_start = progress_clock::now();
        // The state starts afresh for each number. The bit size comes from mpz_sizeinbase: 255
        // gives 8 and 256 gives 9.
        progress_state_start(v.state, v.number_start);
        v.state.last.bits = mpz_sizeinbase(n, 2);
        v.changed = false;
    }
    // With neither words nor a line to show, the observer is empty.
    if (!v.verbose && !v.line_allowed)
        return {};
    // The lambda holds v by reference, so v must outlive every call of the observer.
    return [&v](const factor_note &note) { observe(v, note); };
}

void progress_number_done(progress_view &v)
{
    std::lock_guard<std::mutex> hold(v.lock);
    // With number_active off, line_due is false, so the ticker draws nothing until the next
    // number.
    v.number_active = false;
    clear_line(v);
}
