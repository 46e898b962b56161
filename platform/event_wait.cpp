#include "platform/event_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <cerrno>
#include <ctime>

namespace platform {
namespace {

constexpr char kWakeClose = 'Q';
constexpr char kWakeScreenshot = 'U';

int wakeReadFd = -1;
int wakeWriteFd = -1;
std::atomic<bool> closing{false};
std::atomic<std::uint64_t> keyWaitCount{0};
void (*screenshotAction)() = nullptr;

int keyboardFd = -1;
bool keyboardClosed = false;
// The byte read but not yet taken, 0 to 255, or -1 for none; a zero byte is therefore a real key.
int lookahead = -1;

void onSignal(int signalNumber) {
    // The interrupted code may be about to read errno, which the write below can change.
    int savedErrno = errno;
    char code = signalNumber == SIGUSR1 ? kWakeScreenshot : kWakeClose;
    if (code == kWakeClose) closing.store(true);
    if (wakeWriteFd >= 0) {
        ssize_t ignored = write(wakeWriteFd, &code, 1);
        (void)ignored;
    }
    errno = savedErrno;
}

// Drains the wake-up pipe; takes any screenshot asked for.
void serviceWakeups() {
    char codes[64];
    for (;;) {
        ssize_t got = read(wakeReadFd, codes, sizeof codes);
        // The pipe does not block, so a read fails once it is empty. Close codes need no action
        // here, as the flag already carries the request.
        if (got <= 0) break;
        for (ssize_t i = 0; i < got; ++i) {
            if (codes[i] == kWakeScreenshot && screenshotAction) screenshotAction();
        }
    }
}

// Pulls one byte from the keyboard fd into the lookahead without waiting.
// The fd is asked whether a byte is there instead of being made
// non-blocking: that flag belongs to the open file, which standard input
// shares with the shell and with whatever runs on it after this program.
void fetchKeyboardByte() {
    if (lookahead >= 0 || keyboardClosed || keyboardFd < 0) return;
    pollfd source{keyboardFd, POLLIN, 0};
    int ready = 0;
    do {
        ready = poll(&source, 1, 0);
    } while (ready < 0 && errno == EINTR);
    // Nothing there, or no answer: the next look may tell. An end, a hang-up
    // or an error shows as readable, and the read says which it is.
    if (ready <= 0) return;
    unsigned char byte = 0;
    ssize_t got = read(keyboardFd, &byte, 1);
    if (got == 1) {
        lookahead = byte;
    } else if (got == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
        keyboardClosed = true;
    }
}

}  // namespace

void installWakeups() {
    if (wakeReadFd >= 0) return;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeReadFd = fds[0];
        wakeWriteFd = fds[1];
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    // Spares interrupted reads and writes elsewhere from failing with EINTR; poll fails with it
    // all the same, and the wait loop handles that.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
    sigaction(SIGUSR1, &action, nullptr);
    signal(SIGPIPE, SIG_IGN);
}

void requestClose() {
    // Set before the byte is written, so that a wait woken by it finds the flag.
    closing.store(true);
    if (wakeWriteFd >= 0) {
        char code = kWakeClose;
        ssize_t ignored = write(wakeWriteFd, &code, 1);
        (void)ignored;
    }
}

bool closeRequested() {
    return closing.load();
}

void setScreenshotAction(void (*action)()) {
    screenshotAction = action;
}

void setKeyboardFd(int fd) {
    keyboardFd = fd;
    keyboardClosed = false;
    lookahead = -1;
}

bool keyboardByteWaiting() {
    fetchKeyboardByte();
    return lookahead >= 0;
}

int takeKeyboardByte() {
    fetchKeyboardByte();
    int byte = lookahead;
    lookahead = -1;
    return byte;
}

bool keyboardEnded() {
    return keyboardClosed && lookahead < 0;
}

std::uint64_t monotonicMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

std::uint64_t keyWaitsBegun() {
    return keyWaitCount.load();
}

WaitResult waitFor(int fd, short events, KeyWake keyWake, int timeoutMs) {
    Watch watch{fd, events};
    return waitForAny(std::span<Watch>(&watch, 1), keyWake, timeoutMs);
}

// Closing outranks everything. A key already there returns before the watches are polled, but
// after a poll a ready watch is reported ahead of the keyboard.
WaitResult waitForAny(std::span<Watch> watches, KeyWake keyWake, int timeoutMs) {
    const bool watchKeys = keyWake == KeyWake::Wake;
    // Counted even if the wait returns at once; the computer player compares this count to tell
    // that a new key wait has begun.
    if (watchKeys) keyWaitCount.fetch_add(1);
    // Fixed once, so that wake-ups do not lengthen the wait: with 500 ms asked and a screenshot
    // done at 200, the next poll gets 300.
    const std::uint64_t deadline =
        timeoutMs < 0 ? 0 : monotonicMs() + static_cast<std::uint64_t>(timeoutMs);
    if (watches.size() > kMaxWatches) watches = watches.first(kMaxWatches);
    for (Watch& watch : watches) watch.revents = 0;
    for (;;) {
        if (closing.load()) return WaitResult::Closing;
        // An input that has ended wakes a key wait for good: the reader
        // learns at once that no key will come, and the player has left.
        if (watchKeys && (keyboardByteWaiting() || keyboardEnded())) return WaitResult::KeyReady;

        // The watches take the first slots, in their order: slot i of the
        // set is watches[i].
        std::array<pollfd, kMaxWatches + 2> set{};
        nfds_t count = 0;
        for (const Watch& watch : watches) set[count++] = {watch.fd, watch.events, 0};
        int keySlot = -1;
        int wakeSlot = -1;
        if (watchKeys && keyboardFd >= 0 && !keyboardClosed) {
            keySlot = static_cast<int>(count);
            set[count++] = {keyboardFd, POLLIN, 0};
        }
        if (wakeReadFd >= 0) {
            wakeSlot = static_cast<int>(count);
            set[count++] = {wakeReadFd, POLLIN, 0};
        }

        int waitMs = -1;
        if (timeoutMs >= 0) {
            std::uint64_t now = monotonicMs();
            waitMs = now >= deadline ? 0 : static_cast<int>(deadline - now);
        }
        int ready = poll(set.data(), count, waitMs);
        if (ready < 0) {
            if (errno == EINTR) continue;
            return WaitResult::TimedOut;
        }
        if (wakeSlot >= 0 && set[wakeSlot].revents) serviceWakeups();
        if (closing.load()) return WaitResult::Closing;
        bool anyReady = false;
        for (std::size_t slot = 0; slot < watches.size(); ++slot) {
            // poll() leaves a negative fd's slot alone and reports nothing for it.
            watches[slot].revents = set[slot].revents;
            anyReady = anyReady || set[slot].revents != 0;
        }
        if (anyReady) return WaitResult::Ready;
        // Readable does not promise a byte; if the fetch brings neither a key nor the end of
        // input, the loop waits again.
        if (keySlot >= 0 && set[keySlot].revents) {
            fetchKeyboardByte();
            if (lookahead >= 0 || keyboardEnded()) return WaitResult::KeyReady;
        }
        if (ready == 0 && timeoutMs >= 0 && monotonicMs() >= deadline) return WaitResult::TimedOut;
    }
}

}  // namespace platform
