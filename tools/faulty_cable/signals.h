#pragma once
// SIGUSR1 (a cut), SIGTERM, SIGINT and SIGHUP (the end of the run) reach
// the cable's one wait as a byte on a pipe: 'c' or 'q'.

namespace faulty_cable {

// The pipe's two ends; the cable waits on the first.
extern int signalPipe[2];

// Makes the pipe and routes the signals to it; SIGPIPE is ignored.
void installSignals();

}  // namespace faulty_cable
