#pragma once
// A TCP connection standing in for the cable.

#include <netdb.h>
#include <sys/socket.h>

#include <memory>
#include <string>

#include "link/line.h"

namespace platform {

enum class TcpRole { Connect, Listen };

struct TcpEndpoint {
    TcpRole role = TcpRole::Connect;
    std::string host;  // without brackets; for Listen, empty means 127.0.0.1
    int port = 0;
};

// The calls into the system where a test stands in: a name that gives the
// addresses it chooses, an accept that counts how often it is asked.
struct TcpCalls {
    int (*resolve)(const char* host, const char* service, const addrinfo* hints,
                   addrinfo** found) = ::getaddrinfo;
    void (*freeResolved)(addrinfo* found) = ::freeaddrinfo;
    int (*accept)(int listeningFd, sockaddr* address, socklen_t* length, int flags) = ::accept4;
};

// Connect: resolves the host now and connects in the background, retrying
// while nobody listens. Listen: binds every address the host gives now and
// accepts one station in the background. Returns null with a message naming
// the cause on failure.
std::unique_ptr<LineSurface> openTcpLine(const TcpEndpoint& endpoint, std::string& error,
                                         const TcpCalls& calls = TcpCalls{});

}  // namespace platform
