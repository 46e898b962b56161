#pragma once
// The cable's two ends: a TCP listener for each station, or a pty pair
// whose slave end is linked at a given path.

#include <string>

#include "tools/faulty_cable/log.h"

namespace faulty_cable {

void setNonBlocking(int fd);
// Closes fd if open and marks it closed.
void closeFd(int& fd);

struct Side {
    char name = 'a';
    std::string endpoint;  // as given on the command line
    int listener = -1;     // TCP
    int fd = -1;           // the connected socket, or the pty master
    int ptySlave = -1;     // held open: a station closing its end is not a hang-up
    std::string slavePath;
};

// A listening socket on [HOST:]PORT, its address as it is reached in
// `shown`; a bad endpoint is a usage error, -1 when it cannot listen.
int openListener(const std::string& endpoint, std::string& shown);

// A fresh pty pair, raw from the start so that nothing is echoed back into
// the cable before a station opens its end, linked at the side's path.
bool makePtyPair(Side& side, Log& log);

}  // namespace faulty_cable
