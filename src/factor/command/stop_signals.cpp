// SPDX-License-Identifier: BSD-2-Clause
#include "factor/command/stop_signals.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <functional>
#include <mutex>
#include <semaphore.h>
#include <ctime>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int handled[] = {SIGINT, SIGTERM};
constexpr int handled_count = 2;

// How long the work may take to stop after the first signal. A curve or a
// stage of p +- 1 (GMP-ECM's stop_asap), a matrix power and a polynomial
// of the sieve stop within a fraction of a second; one strong test of a
// number of tens of thousands of digits takes minutes and cannot stop
// inside, so past it the command ends at once, as on a second signal,
// after the last words: the line of the number at work as it stood when
// that step began.
constexpr long stop_grace_seconds = 2;

// What the handler reads and writes: lock-free atomics only.
std::atomic<int> received{0};    // the first signal, 0 before it
std::atomic<bool> waiting{false}; // a read that may wait for input is under way
std::atomic<int> line_fd{-1};    // the terminal that shows the progress line, or -1
sem_t wake_relay;

struct sigaction earlier[handled_count];
bool installed[handled_count];

std::mutex register_lock;
std::vector<std::atomic<bool> *> registered;
// Held while the last words are set and said, so that no caller's state
// goes while they are said.
std::mutex words_lock;
std::function<void()> last_words;
// Started with the first registered work: a run of quick numbers, which
// the reader does itself between its checks of the stop, needs none.
std::thread relay;
bool relay_wanted = false; // between install and remove; under register_lock
std::atomic<bool> relay_closing{false};

// Erases the progress line, if one is shown. Async-signal-safe.
void clear_line()
{
    int fd = line_fd.load();
    if (fd >= 0) {
        ssize_t written = write(fd, "\r\033[K", 4);
        (void)written;
    }
}

// Ends the process at once by signo: its default action, raised again.
// Async-signal-safe.
void end_at_once(int signo)
{
    clear_line();
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signo, &plain, nullptr);
    // Blocked while the handler runs; delivered, and fatal, when it returns.
    raise(signo);
}

extern "C" void on_stop_signal(int signo)
{
    int saved_errno = errno;
    if (received.load() != 0 || waiting.load()) {
        end_at_once(signo);
    } else {
        received.store(signo);
        sem_post(&wake_relay);
    }
    errno = saved_errno;
}

// Waits on the relay's semaphore until the work's grace after a stop runs
// out. Returns false at the deadline, true when the semaphore was posted.
bool wait_within_grace()
{
    timespec deadline{};
    clock_gettime(CLOCK_MONOTONIC, &deadline);
    deadline.tv_sec += stop_grace_seconds;
    for (;;) {
        if (sem_clockwait(&wake_relay, CLOCK_MONOTONIC, &deadline) == 0)
            return true;
        if (errno == ETIMEDOUT)
            return false;
    }
}

bool work_registered()
{
    std::lock_guard<std::mutex> hold(register_lock);
    return !registered.empty();
}

void relay_requests()
{
    bool stop_passed_on = false;
    for (;;) {
        if (stop_passed_on && !wait_within_grace()) {
            // Work still at it past the grace: one step that cannot stop.
            if (work_registered()) {
                std::lock_guard<std::mutex> hold(words_lock);
                clear_line();
                if (last_words)
                    last_words();
                end_at_once(received.load());
            }
            stop_passed_on = false;
            continue;
        }
        if (!stop_passed_on) {
            while (sem_wait(&wake_relay) != 0 && errno == EINTR) {
            }
        }
        if (relay_closing.load())
            return;
        std::lock_guard<std::mutex> hold(register_lock);
        for (auto *flag : registered)
            flag->store(true);
        stop_passed_on = true;
    }
}

} // namespace

void stop_signals_install()
{
    received.store(0);
    waiting.store(false);
    line_fd.store(-1);
    relay_closing.store(false);
    sem_init(&wake_relay, 0, 0);
    {
        std::lock_guard<std::mutex> hold(register_lock);
        relay_wanted = true;
    }
    for (int k = 0; k < handled_count; ++k) {
        installed[k] = false;
        if (sigaction(handled[k], nullptr, &earlier[k]) != 0 || earlier[k].sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = on_stop_signal;
        sigemptyset(&action.sa_mask);
        for (int signo : handled)
            sigaddset(&action.sa_mask, signo);
        // Reads and writes go on after the handler: the stop is looked at
        // between numbers, and a read that waits ends the command at once.
        action.sa_flags = SA_RESTART;
        installed[k] = sigaction(handled[k], &action, nullptr) == 0;
    }
}

void stop_signals_remove()
{
    for (int k = 0; k < handled_count; ++k)
        if (installed[k])
            sigaction(handled[k], &earlier[k], nullptr);
    relay_closing.store(true);
    sem_post(&wake_relay);
    std::thread started;
    {
        std::lock_guard<std::mutex> hold(register_lock);
        relay_wanted = false;
        started = std::move(relay);
    }
    if (started.joinable())
        started.join();
    stop_last_words({});
    sem_destroy(&wake_relay);
    line_fd.store(-1);
}

bool stop_requested()
{
    return received.load() != 0;
}

void stop_register(std::atomic<bool> *flag)
{
    std::lock_guard<std::mutex> hold(register_lock);
    // A signal before this start left its post on the semaphore, which
    // the relay then finds at once.
    if (relay_wanted && !relay.joinable())
        relay = std::thread(relay_requests);
    registered.push_back(flag);
    if (stop_requested())
        flag->store(true);
}

void stop_last_words(std::function<void()> say)
{
    std::lock_guard<std::mutex> hold(words_lock);
    last_words = std::move(say);
}

void stop_unregister(std::atomic<bool> *flag)
{
    std::lock_guard<std::mutex> hold(register_lock);
    registered.erase(std::remove(registered.begin(), registered.end(), flag), registered.end());
}

bool stop_wait_begins()
{
    waiting.store(true);
    // A signal before this point set `received`; one after it finds
    // `waiting` and ends the command.
    if (stop_requested()) {
        waiting.store(false);
        return false;
    }
    return true;
}

void stop_wait_ends()
{
    waiting.store(false);
}

void stop_note_line(int fd, bool shown)
{
    line_fd.store(shown ? fd : -1);
}

void stop_signals_end()
{
    int signo = received.load();
    if (signo == 0)
        return;
    struct sigaction plain {};
    plain.sa_handler = SIG_DFL;
    sigemptyset(&plain.sa_mask);
    sigaction(signo, &plain, nullptr);
    sigset_t just_it;
    sigemptyset(&just_it);
    sigaddset(&just_it, signo);
    pthread_sigmask(SIG_UNBLOCK, &just_it, nullptr);
    raise(signo);
}
