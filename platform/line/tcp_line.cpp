#include "platform/line/tcp_line.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <span>
#include <utility>
#include <vector>

#include "platform/formatted.h"
#include "platform/line/line_common.h"
#include "screen/translation.h"

namespace platform {
namespace {

// Pause between connection attempts while nobody listens yet.
constexpr int kRetryIntervalMs = 200;
// A connect that neither succeeds nor fails (a silent host) is given up after
// this long, so that the other addresses of the name get their turn.
constexpr int kAttemptLimitMs = 2000;
constexpr int kListenBacklog = 4;

// Keepalive and TCP_USER_TIMEOUT only shorten how long a silently dead peer
// (a cable pulled between two routers) goes unnoticed; the game's own waits
// are the real detector.
constexpr int kKeepIdleS = 5;
constexpr int kKeepIntervalS = 2;
constexpr int kKeepCount = 3;
constexpr unsigned int kUserTimeoutMs = 10000;

struct Address {
    sockaddr_storage storage{};
    socklen_t length = 0;
    int family = AF_UNSPEC;
};

void setIntOption(int fd, int level, int name, int value) {
    setsockopt(fd, level, name, &value, sizeof value);
}

// Small frames go out at once: without TCP_NODELAY, Nagle and delayed
// acknowledgements stall every write-write-read exchange by ~40 ms.
void tuneConnected(int fd) {
    setIntOption(fd, IPPROTO_TCP, TCP_NODELAY, 1);
    setIntOption(fd, SOL_SOCKET, SO_KEEPALIVE, 1);
    setIntOption(fd, IPPROTO_TCP, TCP_KEEPIDLE, kKeepIdleS);
    setIntOption(fd, IPPROTO_TCP, TCP_KEEPINTVL, kKeepIntervalS);
    setIntOption(fd, IPPROTO_TCP, TCP_KEEPCNT, kKeepCount);
    unsigned int userTimeoutMs = kUserTimeoutMs;
    setsockopt(fd, IPPROTO_TCP, TCP_USER_TIMEOUT, &userTimeoutMs, sizeof userTimeoutMs);
}

// A retried connect to a free local port in the ephemeral range can meet
// itself (TCP simultaneous open); such a "peer" would echo our own bytes.
bool connectedToItself(int fd) {
    sockaddr_storage local{}, peer{};
    socklen_t localLength = sizeof local, peerLength = sizeof peer;
    if (getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) != 0 ||
        getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerLength) != 0) {
        return false;
    }
    return localLength == peerLength && std::memcmp(&local, &peer, localLength) == 0;
}

std::string describe(const std::string& host, int port) {
    bool ipv6 = host.find(':') != std::string::npos;
    return (ipv6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool resolve(const TcpCalls& calls, const std::string& host, int port, TcpRole role,
             std::vector<Address>& addresses, std::string& error) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_NUMERICSERV | (role == TcpRole::Listen ? AI_PASSIVE : 0);
    addrinfo* found = nullptr;
    const std::string service = std::to_string(port);
    int status = calls.resolve(host.c_str(), service.c_str(), &hints, &found);
    if (status != 0) {
        error = formatted(
            trUtf8("cannot resolve the host: %s"),
            (status == EAI_SYSTEM ? errnoText(errno) : std::string(gai_strerror(status))).c_str());
        return false;
    }
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        if (entry->ai_addrlen > sizeof(sockaddr_storage)) continue;
        Address address;
        std::memcpy(&address.storage, entry->ai_addr, entry->ai_addrlen);
        address.length = entry->ai_addrlen;
        address.family = entry->ai_family;
        addresses.push_back(address);
    }
    calls.freeResolved(found);
    if (addresses.empty()) {
        error = trUtf8("cannot resolve the host: no usable address");
        return false;
    }
    return true;
}

// What both ends do once a socket is connected.
class TcpTransport : public LineTransport {
  public:
    int fd() const override { return connected_.get(); }

    ssize_t readSome(std::uint8_t* into, std::size_t capacity) override {
        return recv(connected_.get(), into, capacity, 0);
    }

    ssize_t writeSome(const std::uint8_t* bytes, std::size_t count) override {
        // A closed peer must give EPIPE here, not a SIGPIPE that ends the run.
        return send(connected_.get(), bytes, count, MSG_NOSIGNAL);
    }

    InputFlush setup() override { return InputFlush::Kept; }

  protected:
    void adopt(UniqueFd socket) {
        tuneConnected(socket.get());
        connected_ = std::move(socket);
    }

    UniqueFd connected_;
};

class TcpConnector final : public TcpTransport {
  public:
    explicit TcpConnector(std::vector<Address> addresses) : addresses_(std::move(addresses)) {
        // Start at once; the handshake runs in the kernel meanwhile.
        startAttempt();
    }

    WaitResult seek(const Deadline& until, KeyWake keyWake) override {
        for (;;) {
            if (connected_.valid()) return WaitResult::Ready;
            std::uint64_t now = monotonicMs();
            if (pending_.valid()) {
                int attemptLeftMs = attemptEndMs_ > now ? static_cast<int>(attemptEndMs_ - now) : 0;
                WaitResult result =
                    waitFor(pending_.get(), POLLOUT, keyWake, until.remainingMs(attemptLeftMs));
                if (result == WaitResult::Ready) {
                    finishAttempt();
                    continue;
                }
                if (result != WaitResult::TimedOut) return result;
                if (monotonicMs() >= attemptEndMs_) giveUpAttempt();
                if (until.passed()) return WaitResult::TimedOut;
                continue;
            }
            if (now >= nextAttemptMs_) {
                startAttempt();
                continue;
            }
            if (until.passed()) return WaitResult::TimedOut;
            WaitResult result =
                waitFor(-1, 0, keyWake, until.remainingMs(static_cast<int>(nextAttemptMs_ - now)));
            if (result != WaitResult::TimedOut) return result;
        }
    }

    void drop() override {
        connected_.reset();
        nextAttemptMs_ = monotonicMs() + kRetryIntervalMs;
    }

  private:
    void startAttempt() {
        const Address& address = addresses_[nextAddress_];
        nextAddress_ = (nextAddress_ + 1) % addresses_.size();
        UniqueFd socket(::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        if (!socket.valid()) {
            giveUpAttempt();
            return;
        }
        if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage),
                    address.length) == 0) {
            succeed(std::move(socket));
        } else if (errno == EINPROGRESS || errno == EINTR) {
            pending_ = std::move(socket);
            attemptEndMs_ = monotonicMs() + kAttemptLimitMs;
        } else {
            giveUpAttempt();
        }
    }

    void finishAttempt() {
        int problem = 0;
        socklen_t length = sizeof problem;
        if (getsockopt(pending_.get(), SOL_SOCKET, SO_ERROR, &problem, &length) != 0) {
            problem = errno;
        }
        if (problem == 0) {
            succeed(std::move(pending_));
        } else {
            giveUpAttempt();
        }
    }

    void succeed(UniqueFd socket) {
        if (connectedToItself(socket.get())) {
            giveUpAttempt();
            return;
        }
        adopt(std::move(socket));
    }

    void giveUpAttempt() {
        pending_.reset();
        nextAttemptMs_ = monotonicMs() + kRetryIntervalMs;
    }

    std::vector<Address> addresses_;
    std::size_t nextAddress_ = 0;
    UniqueFd pending_;
    std::uint64_t attemptEndMs_ = 0;
    std::uint64_t nextAttemptMs_ = 0;
};

class TcpListener final : public TcpTransport {
  public:
    TcpListener(std::vector<UniqueFd> listening, decltype(TcpCalls::accept) accept)
        : listening_(std::move(listening)), accept_(accept) {}

    WaitResult seek(const Deadline& until, KeyWake keyWake) override {
        for (;;) {
            const std::span<const UniqueFd> open = doors();
            if (open.empty()) {
                WaitResult result = waitFor(-1, 0, keyWake, until.remainingMs(kRetryIntervalMs));
                if (result != WaitResult::TimedOut) return result;
                if (until.passed()) return WaitResult::TimedOut;
                continue;
            }
            std::array<Watch, kMaxWatches> watches;
            for (std::size_t door = 0; door < open.size(); ++door) {
                watches[door] = {open[door].get(), POLLIN};
            }
            WaitResult result =
                waitForAny(std::span(watches.data(), open.size()), keyWake, until.remainingMs());
            if (result != WaitResult::Ready) return result;
            for (std::size_t door = 0; door < open.size(); ++door) {
                if (watches[door].revents == 0) continue;
                UniqueFd station = acceptAt(door);
                if (station.valid()) {
                    adopt(std::move(station));
                    return WaitResult::Ready;
                }
            }
            if (until.passed()) return WaitResult::TimedOut;
        }
    }

    void drop() override { connected_.reset(); }

    std::span<const UniqueFd> doors() const override {
        if (pausedUntilMs_ != 0 && monotonicMs() < pausedUntilMs_) return {};
        return listening_;
    }

    // One station at a time: anyone else who connects is let in and shown
    // the door, so that they see a closed connection rather than a hang.
    PeerChange answerDoor(std::size_t door, Newcomer newcomer) override {
        if (newcomer == Newcomer::TakesOver) {
            UniqueFd station = acceptAt(door);
            if (!station.valid()) return PeerChange::None;
            adopt(std::move(station));
            return PeerChange::NewPeer;
        }
        while (acceptAt(door).valid()) {
        }
        return PeerChange::None;
    }

  private:
    // A connection that went wrong while it waited to be accepted: it is
    // gone, and the next one in the queue may be fine.
    static bool connectionFailedBeforeAccept(int errorNumber) {
        switch (errorNumber) {
            case ECONNABORTED:
            case EPROTO:
            case ENETDOWN:
            case ENOPROTOOPT:
            case EHOSTDOWN:
            case ENONET:
            case EHOSTUNREACH:
            case EOPNOTSUPP:
            case ENETUNREACH:
                return true;
            default:
                return false;
        }
    }

    // The station waiting at one listening socket, if any. A failure that
    // leaves the socket readable (out of descriptors or the like) closes
    // every door for a while, so that no wait turns into a spin.
    UniqueFd acceptAt(std::size_t door) {
        for (;;) {
            int station =
                accept_(listening_[door].get(), nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
            if (station >= 0) return UniqueFd(station);
            if (errno == EINTR || connectionFailedBeforeAccept(errno)) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) {
                pausedUntilMs_ = monotonicMs() + kRetryIntervalMs;
            }
            return UniqueFd();
        }
    }

    std::vector<UniqueFd> listening_;
    decltype(TcpCalls::accept) accept_;
    std::uint64_t pausedUntilMs_ = 0;
};

// A name may give one address twice (two lines of /etc/hosts); the second
// bind of it would fail as taken.
std::vector<Address> withoutRepeats(const std::vector<Address>& addresses) {
    std::vector<Address> distinct;
    for (const Address& address : addresses) {
        bool repeat = false;
        for (const Address& seen : distinct) {
            repeat = repeat || (seen.length == address.length &&
                                std::memcmp(&seen.storage, &address.storage, seen.length) == 0);
        }
        if (!repeat) distinct.push_back(address);
    }
    return distinct;
}

std::string numericHost(const Address& address) {
    char host[NI_MAXHOST] = "";
    if (getnameinfo(reinterpret_cast<const sockaddr*>(&address.storage), address.length, host,
                    sizeof host, nullptr, 0, NI_NUMERICHOST) != 0) {
        return "?";
    }
    return host;
}

// This machine lacks the address or its family (no IPv6 on loopback, say):
// the other addresses of the name still serve.
bool notOnThisMachine(int errorNumber) {
    return errorNumber == EADDRNOTAVAIL || errorNumber == EAFNOSUPPORT;
}

// A listening socket on every address the name gives, so that a station
// that connects to any of them (localhost as ::1 or as 127.0.0.1) gets
// through. Any other failure on one address fails the whole: a peer that
// reached someone else's program on that address would never find us.
bool bindListeners(const std::string& host, int port, const std::vector<Address>& found,
                   std::vector<UniqueFd>& listening, std::string& error) {
    const std::vector<Address> addresses = withoutRepeats(found);
    // Each listener takes a slot of the waits that also watch the
    // connected socket.
    if (addresses.size() > kMaxWatches - 1) {
        // TRANSLATORS: never fewer than two addresses.
        error =
            formatted(trUtf8("cannot listen on %s: the name gives %zu addresses, more than %zu"),
                      describe(host, port).c_str(), addresses.size(), kMaxWatches - 1);
        return false;
    }
    int lastMissing = EADDRNOTAVAIL;
    for (const Address& address : addresses) {
        UniqueFd socket(::socket(address.family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        int failure = socket.valid() ? 0 : errno;
        if (socket.valid()) {
            setIntOption(socket.get(), SOL_SOCKET, SO_REUSEADDR, 1);
            // Alone, [::] also takes IPv4 stations; beside other addresses
            // it must leave theirs to them.
            if (address.family == AF_INET6 && addresses.size() > 1) {
                setIntOption(socket.get(), IPPROTO_IPV6, IPV6_V6ONLY, 1);
            }
            if (bind(socket.get(), reinterpret_cast<const sockaddr*>(&address.storage),
                     address.length) != 0 ||
                listen(socket.get(), kListenBacklog) != 0) {
                failure = errno;
            }
        }
        if (failure == 0) {
            listening.push_back(std::move(socket));
            continue;
        }
        if (notOnThisMachine(failure)) {
            lastMissing = failure;
            continue;
        }
        const std::string numeric = numericHost(address);
        error =
            numeric == host
                ? formatted(trUtf8("cannot listen on %s: %s"), describe(host, port).c_str(),
                            errnoText(failure).c_str())
                : formatted(trUtf8("cannot listen on %s (%s): %s"), describe(host, port).c_str(),
                            numeric.c_str(), errnoText(failure).c_str());
        listening.clear();
        return false;
    }
    if (listening.empty()) {
        error = formatted(trUtf8("cannot listen on %s: %s"), describe(host, port).c_str(),
                          errnoText(lastMissing).c_str());
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<LineSurface> openTcpLine(const TcpEndpoint& endpoint, std::string& error,
                                         const TcpCalls& calls) {
    const std::string host = endpoint.host.empty() ? "127.0.0.1" : endpoint.host;
    if (endpoint.port < 1 || endpoint.port > 65535) {
        error = formatted(trUtf8("invalid port %d (1-65535)"), endpoint.port);
        return nullptr;
    }
    std::vector<Address> addresses;
    if (!resolve(calls, host, endpoint.port, endpoint.role, addresses, error)) return nullptr;

    if (endpoint.role == TcpRole::Connect) {
        return makeStreamLine(std::make_unique<TcpConnector>(std::move(addresses)));
    }
    std::vector<UniqueFd> listening;
    if (!bindListeners(host, endpoint.port, addresses, listening, error)) return nullptr;
    return makeStreamLine(std::make_unique<TcpListener>(std::move(listening), calls.accept));
}

}  // namespace platform
