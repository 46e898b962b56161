#pragma once
// A TCP connection standing in for the cable.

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

// Connect: resolves the host now and connects in the background, retrying
// while nobody listens. Listen: binds now and accepts one station in the
// background. Returns null with a message naming the cause on failure.
std::unique_ptr<LineSurface> openTcpLine(const TcpEndpoint& endpoint, std::string& error);

}  // namespace platform
