/*
 * Turns signals into single bytes on a pipe, so that the code waiting on its read end acts on them
 * outside the handler.
 */
#include "tools/faulty_cable/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>

namespace faulty_cable {

int signalPipe[2] = {-1, -1};

namespace {

void onSignal(int signalNumber) {
    // write may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    const char code = signalNumber == SIGUSR1 ? 'c' : 'q';
    const ssize_t ignored = write(signalPipe[1], &code, 1);
    (void)ignored;
    errno = savedErrno;
}

}  // namespace

void installSignals() {
    // Made before the handlers that write to it; non-blocking, so a full pipe cannot hang a
    // handler.
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("faulty-cable: pipe");
        std::exit(1);
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGUSR1, SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signalNumber, &action, nullptr);
    }
    signal(SIGPIPE, SIG_IGN);
}

}  // namespace faulty_cable
