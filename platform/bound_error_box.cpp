#include "platform/bound_error_box.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/event_wait.h"

namespace platform {
namespace {

// The signals that ask a station to end; in the box process each one ends
// the box and everything it started.
constexpr int kEndingSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The signal the box process gets when the station dies.
constexpr int kStationGoneSignal = SIGTERM;

constexpr int kNoBoxStatus = 1;

sigset_t endingSignals() {
    sigset_t set;
    sigemptyset(&set);
    for (int signalNumber : kEndingSignals) sigaddset(&set, signalNumber);
    return set;
}

// SDL shows its X11 box from a process it starts, and waits for that one
// through every interruption: killing the box process alone would leave
// the box on the screen. Everything the box started is in this process's
// group, so the whole group goes.
void endTheWholeGroup(int) {
    kill(0, SIGKILL);
}

// Between fork and the box only async-signal-safe calls: the station may
// have had other threads, whose locks the child inherits held.
[[noreturn]] void becomeBoxProcess(pid_t station, const std::string& line, ErrorBox box) {
    // A group of its own, or ending the group would end the station too.
    if (setpgid(0, 0) != 0) _exit(kNoBoxStatus);
    struct sigaction ending {};
    ending.sa_handler = endTheWholeGroup;
    sigemptyset(&ending.sa_mask);
    for (int signalNumber : kEndingSignals) sigaction(signalNumber, &ending, nullptr);
    // The station may reap its children unasked (a computer station's), but
    // SDL waits for the process that shows its box.
    struct sigaction standard {};
    standard.sa_handler = SIG_DFL;
    sigemptyset(&standard.sa_mask);
    sigaction(SIGCHLD, &standard, nullptr);
    // A screenshot asked for is the station's business; by default the
    // signal would end this process alone and leave the box showing.
    struct sigaction ignored {};
    ignored.sa_handler = SIG_IGN;
    sigemptyset(&ignored.sa_mask);
    sigaction(SIGUSR1, &ignored, nullptr);
    // Told when the station dies, of SIGKILL too; a station already gone
    // before this took effect is seen by the reparenting.
    prctl(PR_SET_PDEATHSIG, kStationGoneSignal);
    if (getppid() != station) _exit(kNoBoxStatus);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    box(line);
    // Never the station's exit handlers: they are the station's to run.
    _exit(0);
}

}  // namespace

void showBoundToStation(const std::string& line, ErrorBox box) {
    // From here on SIGTERM and SIGINT wake the wait below instead of ending
    // the station where it stands.
    installWakeups();
    if (closeRequested()) return;
    // The box process and whatever it starts hold the write end: the read
    // end shows the hang-up once all of them are gone.
    int alive[2];
    if (pipe2(alive, O_CLOEXEC) != 0) return;  // the line is on standard error all the same

    // Until the box process has handlers of its own, an ending signal sent
    // to it waits.
    const sigset_t ending = endingSignals();
    sigset_t before;
    pthread_sigmask(SIG_BLOCK, &ending, &before);
    const pid_t station = getpid();
    const pid_t child = fork();
    if (child == 0) {
        close(alive[0]);
        becomeBoxProcess(station, line, box);
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    close(alive[1]);
    if (child < 0) {
        close(alive[0]);
        return;
    }
    // Both sides make the group, so that it is there whichever runs first.
    setpgid(child, child);

    if (waitFor(alive[0], POLLIN, KeyWake::Ignore, -1) == WaitResult::Closing) {
        kill(-child, SIGKILL);
    }
    close(alive[0]);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
}

}  // namespace platform
