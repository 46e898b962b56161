/*
 * Makes the descriptors through which stations reach the cable: a listening TCP socket, or a pty
 * pair behind a symbolic link. A listener that cannot be set up ends the process, while a failed
 * pty pair is reported to the caller.
 */
#include "tools/faulty_cable/ends.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pty.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/faulty_cable/options.h"

namespace faulty_cable {

void setNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

// Setting fd to -1 makes a second call harmless and marks the side as free.
void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

int openListener(const std::string& endpoint, std::string& shown) {
    std::string host = "127.0.0.1";
    std::string port = endpoint;
    const std::size_t colon = endpoint.rfind(':');
    if (colon != std::string::npos) {
        host = endpoint.substr(0, colon);
        port = endpoint.substr(colon + 1);
    }
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(parseCount("port", port, 65535)));
    if (inet_pton(AF_INET, host.c_str(), &address.sin_addr) != 1) {
        usageError("not an IPv4 address: '" + host + "'");
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    const int yes = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    if (fd < 0 || bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 ||
        listen(fd, 8) != 0) {
        std::fprintf(stderr, "faulty-cable: cannot listen on %s: %s\n", endpoint.c_str(),
                     std::strerror(errno));
        std::exit(1);
    }
    socklen_t length = sizeof address;
    // Read back because binding to port 0 lets the kernel choose, and the banner must show the
    // real port.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    shown = host + ":" + std::to_string(ntohs(address.sin_port));
    return fd;
}

bool makePtyPair(Side& side, Log& log) {
    termios raw{};
    cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    int master = -1;
    int slave = -1;
    if (openpty(&master, &slave, nullptr, &raw, nullptr) != 0) {
        std::fprintf(stderr, "faulty-cable: openpty: %s\n", std::strerror(errno));
        return false;
    }
    fcntl(master, F_SETFD, FD_CLOEXEC);
    fcntl(slave, F_SETFD, FD_CLOEXEC);
    setNonBlocking(master);
    const char* name = ttyname(slave);
    side.slavePath = name ? name : "";
    // Replaced in one step, so that a station reopening the link never
    // finds it missing.
    const std::string temporary = side.endpoint + ".new";
    // A link left over from an earlier run would make symlink() fail.
    unlink(temporary.c_str());
    if (side.slavePath.empty() || symlink(side.slavePath.c_str(), temporary.c_str()) != 0 ||
        rename(temporary.c_str(), side.endpoint.c_str()) != 0) {
        std::fprintf(stderr, "faulty-cable: cannot link %s: %s\n", side.endpoint.c_str(),
                     std::strerror(errno));
        close(master);
        close(slave);
        return false;
    }
    // Stored only once the link is in place; the failure path above closes both descriptors
    // itself.
    side.fd = master;
    side.ptySlave = slave;
    log.line("pty %c %s -> %s", side.name, side.endpoint.c_str(), side.slavePath.c_str());
    return true;
}

}  // namespace faulty_cable
