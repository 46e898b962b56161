#pragma once
// Every wait of the program ends up here: one poll() over the fd being
// waited for, the keyboard and a wake-up pipe through which signals and the
// window's close button arrive. Nothing spins.

#include <cstddef>
#include <cstdint>
#include <span>

#include "link/line.h"

namespace platform {

// Ignores SIGPIPE and routes SIGINT, SIGTERM and SIGUSR1 into the wake-up
// pipe. Call once, before any thread starts.
void installWakeups();

// Asks the run to end as closing the window does. Safe from any thread and
// from a signal handler.
void requestClose();
bool closeRequested();

// Called on the waiting thread, inside any wait, when SIGUSR1 arrives.
void setScreenshotAction(void (*action)());

// The keyboard's byte source: stdin in headless mode, the window thread's
// pipe otherwise. Reads one byte at a time, only once one is there, and
// notices the end of input; the fd's own flags are left as they were found.
void setKeyboardFd(int fd);
bool keyboardByteWaiting();  // never blocks
int takeKeyboardByte();      // -1 if none is waiting
bool keyboardEnded();        // the byte source has closed and nothing is left

enum class WaitResult { Ready, KeyReady, TimedOut, Closing };

// Waits until fd shows any of events (fd < 0: no fd), a key byte is
// waiting or the keyboard input has ended (only with KeyWake::Wake),
// timeoutMs passes (negative: no limit),
// or a close is requested. Screenshots asked for meanwhile are taken
// without ending the wait.
WaitResult waitFor(int fd, short events, KeyWake keyWake, int timeoutMs);

// One descriptor of a wait over several, and what it showed.
struct Watch {
    int fd = -1;  // negative: left out
    short events = 0;
    short revents = 0;  // filled in by the wait; non-zero only when it ended Ready
};

// The most descriptors one wait watches besides the keyboard and the
// wake-up pipe; the poll set lives on the stack.
inline constexpr std::size_t kMaxWatches = 8;

// As waitFor, over up to kMaxWatches descriptors at once: Ready when any of
// them shows one of its events, with each one's revents telling which.
WaitResult waitForAny(std::span<Watch> watches, KeyWake keyWake, int timeoutMs);

std::uint64_t monotonicMs();

// How many waits that watch the keyboard have begun: a player who types
// only once this has grown since a prompt showed types into a wait, never
// into the flush before it. Safe from any thread.
std::uint64_t keyWaitsBegun();

}  // namespace platform
