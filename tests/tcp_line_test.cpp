// The TCP cable over loopback: both stations in one process, plus plain
// sockets where the test needs to see what a line does on the wire.

#include "platform/line/tcp_line.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_wait.h"
#include "platform/line/line_common.h"
#include "tests/support/line_driving.h"
#include "tests/support/test_cases.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using platform::TcpCalls;
using platform::TcpEndpoint;
using platform::TcpRole;

// The tests poll both stations from one thread, so a wait on one line delays the other; it has to
// be short for them to take turns quickly.
constexpr int kByteTimeoutMs = 20;
// Upper bound for anything that must simply not hang.
constexpr auto kBound = std::chrono::seconds(5);
// Several retry periods: a line that still reconnected would have done so.
constexpr auto kQuietWindow = std::chrono::milliseconds(1000);

const Bytes kReady{'R', 'E', 'A', 'D', 'Y', '#'};
const Bytes kReadyReply{'R', 'E', 'A', 'D', 'Y', '#', '*'};

// Owns one descriptor and closes it when it goes out of scope; -1 stands for none. Declaring the
// moves removes the copies, so two objects cannot end up closing the same descriptor.
class Socket {
  public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    // Swapping hands the old descriptor to the right-hand side, which closes it when it dies. With
    // a temporary that is the end of the statement, so `station = Socket()` hangs up at once.
    Socket& operator=(Socket&& other) noexcept {
        std::swap(fd_, other.fd_);
        return *this;
    }
    ~Socket() {
        if (fd_ >= 0) close(fd_);
    }
    int get() const { return fd_; }

  private:
    int fd_;
};

sockaddr_in loopback(int port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

// A port nobody uses right now: bind port 0 and see what the kernel gave.
int freePort() {
    // The socket neither listens nor connects and is closed on return, so the port can be bound
    // again straight away. The port is not reserved, though: it is only known to have been free a
    // moment ago.
    Socket scratch(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address = loopback(0);
    // Callers check the result with ASSERT_GT(port, 0), so -1 ends the test before it opens a
    // line.
    if (bind(scratch.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    socklen_t length = sizeof address;
    getsockname(scratch.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

// Listens but does not accept. The kernel completes up to a few connections by itself, and a test
// sees one waiting when the descriptor turns readable. An empty Socket means the port could not be
// bound or listened on.
Socket plainListener(int port) {
    Socket listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    int yes = 1;
    setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in address = loopback(port);
    if (bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener.get(), 4) != 0) {
        return Socket();
    }
    return listener;
}

// connect() succeeds once the kernel has queued the connection, before the listening program
// accepts it. A valid socket is therefore no proof that a line has taken this client; takenBy()
// gives that.
Socket plainClient(int port) {
    Socket client(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = loopback(port);
    if (connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return Socket();
    }
    return client;
}

// Counts an end of stream or an error as readable too, since poll() reports those unasked; on a
// listening socket it means that a connection is waiting. A wait of 0 just looks, and descriptor
// -1 is ignored by poll() and gives false.
bool readable(int fd, int waitMs) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, waitMs) == 1;
}

// ASSERT macros need a function that returns void, so a failure here is only recorded and a null
// line returned. Callers must assert on the pointer before they use it.
std::unique_ptr<LineSurface> openLine(TcpRole role, const std::string& host, int port) {
    std::string error;
    auto line = platform::openTcpLine(TcpEndpoint{role, host, port}, error);
    EXPECT_TRUE(line) << error;
    return line;
}

// One short byte wait, the way the game polls its line.
LineRead pollOnce(LineSurface& line, std::uint8_t& byte) {
    return line.readByte(byte, kByteTimeoutMs, KeyWake::Ignore);
}

// Start-up as the stations do it: the caller offers READY# until the
// answerer has one, and the answerer replies READY#*. Returns everything
// the answerer received, which must be whole READY# frames only.
Bytes synchronise(LineSurface& caller, LineSurface& answerer) {
    // Collects over several rounds, because an offer written before the two are connected is lost
    // and a frame may arrive in pieces. The answerer is read until a wait brings nothing, which
    // also leaves its line empty for an exchange that follows.
    Bytes heard;
    const auto giveUp = Clock::now() + kBound;
    while (heard.size() < kReady.size() && Clock::now() < giveUp) {
        caller.writeBytes(kReady.data(), kReady.size());
        std::uint8_t byte = 0;
        while (pollOnce(answerer, byte) == LineRead::Byte) heard.push_back(byte);
        // The caller is polled in each round as well. The byte is ignored: the reply goes out only
        // after the loop.
        pollOnce(caller, byte);
    }
    // Sent even when the loop ran out of time. In that case fewer than six bytes were heard, which
    // wholeReadyFrames() turns down.
    answerer.writeBytes(kReadyReply.data(), kReadyReply.size());
    EXPECT_EQ(readFromLine(caller, kReadyReply.size()), kReadyReply);
    return heard;
}

// Twelve bytes READY#READY# pass; eight bytes fail on the length, and EARLYREADY# fails as well,
// with 11 bytes. Nothing heard is a failure too, so a synchronisation that timed out cannot pass
// for a good one.
bool wholeReadyFrames(const Bytes& heard) {
    if (heard.empty() || heard.size() % kReady.size() != 0) return false;
    for (std::size_t at = 0; at < heard.size(); at += kReady.size()) {
        if (!std::equal(kReady.begin(), kReady.end(), heard.begin() + static_cast<long>(at))) {
            return false;
        }
    }
    return true;
}

// Sends all 256 byte values, so a line that changed or swallowed a zero, a control character or
// 255 would be caught. The way back runs from 255 down to 0, so an echo of the first half would
// not match. Both lines must be empty beforehand, as the first bytes read are compared.
void expectExchange(LineSurface& one, LineSurface& other) {
    Bytes forward(256);
    for (int value = 0; value < 256; ++value) forward[value] = static_cast<std::uint8_t>(value);
    const Bytes backward(forward.rbegin(), forward.rend());
    one.writeBytes(forward.data(), forward.size());
    EXPECT_EQ(readFromLine(other, forward.size()), forward);
    other.writeBytes(backward.data(), backward.size());
    EXPECT_EQ(readFromLine(one, backward.size()), backward);
}

// True when the socket sees the other end close (or reset) it.
bool closedByPeer(int fd) {
    char byte = 0;
    // Takes one byte off the socket if there is one and then answers false, so this suits a socket
    // that should have received nothing before the close. An open, quiet connection gives -1 with
    // another errno, hence false.
    ssize_t got = recv(fd, &byte, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno == ECONNRESET);
}

// Everything the peer sent is read, then: true if the other end has closed
// (or reset) the connection, false while it stays open.
bool closedAfterDraining(int fd) {
    char bytes[4096];
    for (;;) {
        // Data sent before a close is delivered ahead of the end of the stream, so it has to be
        // read away before the close shows. With the connection still open the loop ends on
        // EAGAIN, which gives false.
        ssize_t got = recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
        if (got > 0) continue;
        return got == 0 || errno == ECONNRESET;
    }
}

// The searched part may stand anywhere, so READY# is found even behind stray bytes, as in
// xxREADY#.
bool contains(const Bytes& heard, const Bytes& part) {
    return std::search(heard.begin(), heard.end(), part.begin(), part.end()) != heard.end();
}

// Pumps a listening line, as a synchronising station does, until a plain
// client hears it: the line has taken that client.
bool takenBy(LineSurface& listener, int client) {
    const auto giveUp = Clock::now() + kBound;
    std::uint8_t byte = 0;
    while (Clock::now() < giveUp) {
        // Only a client that has been accepted can receive this, which is what makes it evidence.
        // Repeated rounds may leave further READY# frames unread in the client, so later checks on
        // that socket drain it first.
        listener.writeBytes(kReady.data(), kReady.size());
        pollOnce(listener, byte);
        if (readable(client, 0)) {
            char heard[64];
            // Readable may also mean closed: recv() then returns 0 and the client counts as not
            // taken.
            return recv(client, heard, sizeof heard, 0) > 0;
        }
    }
    return false;
}

// Binds to ::1 with the port left at 0, so the kernel picks a free one and only a missing IPv6
// loopback, not a busy port, should make it fail.
bool ipv6Loopback() {
    Socket probe(socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in6 address{};
    address.sin6_family = AF_INET6;
    address.sin6_addr = in6addr_loopback;
    return probe.get() >= 0 &&
           bind(probe.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
}

// A made-up name that gives both loopback addresses, IPv6 first, as
// localhost does on most systems (though not on every one).
constexpr char kBothLoopbacks[] = "both-loopbacks.test";

// The list entries and the addresses they point to live in one object. Once linked, it must not be
// copied or moved, since the pointers would still lead to the old one.
struct BothLoopbacks {
    addrinfo six{};
    addrinfo four{};
    sockaddr_in6 sixAddress{};
    sockaddr_in fourAddress{};
};
// The one result that resolveBothLoopbacks() hands out. Each call for the made-up name rebuilds
// it, so an earlier list must no longer be in use by then.
BothLoopbacks bothLoopbacks;

int resolveBothLoopbacks(const char* host, const char* service, const addrinfo* hints,
                         addrinfo** found) {
    // Other names go to the real resolver, so a line using these calls can still resolve ordinary
    // hosts.
    if (std::strcmp(host, kBothLoopbacks) != 0) return getaddrinfo(host, service, hints, found);
    // The service must be a decimal port: std::stoi throws on a service name such as "http".
    const auto port = htons(static_cast<std::uint16_t>(std::stoi(service)));
    bothLoopbacks = BothLoopbacks{};
    bothLoopbacks.sixAddress.sin6_family = AF_INET6;
    bothLoopbacks.sixAddress.sin6_port = port;
    bothLoopbacks.sixAddress.sin6_addr = in6addr_loopback;
    // loopback() converts to network order itself, so the port is turned back to host order first;
    // passing it as it is would swap its bytes twice on a little-endian machine.
    bothLoopbacks.fourAddress = loopback(ntohs(port));
    bothLoopbacks.six.ai_family = AF_INET6;
    bothLoopbacks.six.ai_socktype = SOCK_STREAM;
    bothLoopbacks.six.ai_addrlen = sizeof bothLoopbacks.sixAddress;
    bothLoopbacks.six.ai_addr = reinterpret_cast<sockaddr*>(&bothLoopbacks.sixAddress);
    // IPv6 leads and IPv4 follows; the null ai_next left in the second entry ends the list.
    bothLoopbacks.six.ai_next = &bothLoopbacks.four;
    bothLoopbacks.four.ai_family = AF_INET;
    bothLoopbacks.four.ai_socktype = SOCK_STREAM;
    bothLoopbacks.four.ai_addrlen = sizeof bothLoopbacks.fourAddress;
    bothLoopbacks.four.ai_addr = reinterpret_cast<sockaddr*>(&bothLoopbacks.fourAddress);
    *found = &bothLoopbacks.six;
    return 0;
}

// The made-up list is static storage, which freeaddrinfo() must not be given; its address tells it
// apart from a list the real resolver allocated.
void freeBothLoopbacks(addrinfo* found) {
    if (found != &bothLoopbacks.six) freeaddrinfo(found);
}

const TcpCalls kBothLoopbacksCalls{.resolve = resolveBothLoopbacks,
                                   .freeResolved = freeBothLoopbacks};

// Whether the name, resolved as the line resolves it, gives this address.
bool nameGives(const TcpCalls& calls, const char* host, const char* address) {
    // The family stays 0, which is AF_UNSPEC, so both IPv4 and IPv6 addresses are asked for. The
    // service "1" is only there to be a valid number; the port is not looked at.
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (calls.resolve(host, "1", &hints, &found) != 0) return false;
    bool gives = false;
    for (addrinfo* entry = found; entry; entry = entry->ai_next) {
        char numeric[NI_MAXHOST] = "";
        // NI_NUMERICHOST gives the address as text without a reverse lookup. The comparison is
        // between strings, so callers must use the short form, ::1 and not 0:0:0:0:0:0:0:1.
        getnameinfo(entry->ai_addr, entry->ai_addrlen, numeric, sizeof numeric, nullptr, 0,
                    NI_NUMERICHOST);
        gives = gives || std::strcmp(numeric, address) == 0;
    }
    calls.freeResolved(found);
    return gives;
}

class TcpLineTest : public testing::Test {
  protected:
    // A fatal failure in SetUp() keeps the test body from running. GoogleTest builds a new fixture
    // for each test, so each one also picks its port anew.
    void SetUp() override { ASSERT_GT(port, 0); }
    const int port = freePort();
};

// An empty listenHost asks for the line's default, which the refused endpoints further down expect
// to be 127.0.0.1.
struct HostPair {
    const char* name;
    const char* listenHost;
    const char* connectHost;
};

// Names the case in test listings instead of dumping its bytes.
// "localhost" may resolve to ::1 first, which nobody listens on here: the
// connecting side must move on to the next address.
const HostPair kHostPairs[] = {
    {"Ipv4", "", "127.0.0.1"},
    {"Ipv6", "::1", "::1"},
    {"NameWithSeveralAddresses", "127.0.0.1", "localhost"},
};

class TcpLineHostsTest : public testing::TestWithParam<HostPair> {};

TEST_P(TcpLineHostsTest, CarriesBytesBothWaysExactly) {
    const int port = freePort();
    ASSERT_GT(port, 0);
    std::string error;
    auto listener =
        platform::openTcpLine(TcpEndpoint{TcpRole::Listen, GetParam().listenHost, port}, error);
    // Only the IPv6 case may be skipped, as a machine can lack ::1. Any other host that cannot be
    // listened on fails the assertion below.
    if (!listener && std::string(GetParam().listenHost) == "::1") {
        GTEST_SKIP() << "no IPv6 loopback here: " << error;
    }
    ASSERT_TRUE(listener) << error;
    auto caller = openLine(TcpRole::Connect, GetParam().connectHost, port);
    ASSERT_TRUE(caller);

    EXPECT_TRUE(wholeReadyFrames(synchronise(*caller, *listener)));
    expectExchange(*caller, *listener);
    EXPECT_FALSE(caller->lost());
    EXPECT_FALSE(listener->lost());
}

INSTANTIATE_TEST_SUITE_P(Hosts, TcpLineHostsTest, testing::ValuesIn(kHostPairs), CaseName{});

TEST_F(TcpLineTest, ConnectsOnceTheListenerAppears) {
    auto caller = openLine(TcpRole::Connect, "127.0.0.1", port);
    ASSERT_TRUE(caller);
    // Refused attempts meanwhile; what is written now goes nowhere.
    const Bytes early{'E', 'A', 'R', 'L', 'Y'};
    std::uint8_t byte = 0;
    for (int poll = 0; poll < 10; ++poll) {
        // Ten polls of 20 ms give the caller about 200 ms with nobody listening. Each must end as
        // a plain time-out, and the line must not count as lost, since it has had no connection
        // yet.
        EXPECT_EQ(pollOnce(*caller, byte), LineRead::TimedOut);
        caller->writeBytes(early.data(), early.size());
    }
    EXPECT_FALSE(caller->lost());

    auto listener = openLine(TcpRole::Listen, "", port);
    ASSERT_TRUE(listener);
    // Had the line stored the early writes, EARLY would come ahead of the first READY# and break
    // the check for whole frames.
    EXPECT_TRUE(wholeReadyFrames(synchronise(*caller, *listener)));
    expectExchange(*listener, *caller);
}

TEST_F(TcpLineTest, TurnsAwayASecondStation) {
    auto listener = openLine(TcpRole::Listen, "127.0.0.1", port);
    auto caller = openLine(TcpRole::Connect, "127.0.0.1", port);
    ASSERT_TRUE(listener && caller);
    ASSERT_TRUE(wholeReadyFrames(synchronise(*caller, *listener)));

    Socket intruder = plainClient(port);
    ASSERT_GE(intruder.get(), 0);
    bool turnedAway = false;
    const auto giveUp = Clock::now() + kBound;
    std::uint8_t byte = 0;
    while (!turnedAway && Clock::now() < giveUp) {
        // The first station is silent here, so any byte would have come from the intruder.
        EXPECT_EQ(pollOnce(*listener, byte), LineRead::TimedOut);
        // The intruder is sent nothing, so the first thing it can notice is the close.
        turnedAway = readable(intruder.get(), 0) && closedByPeer(intruder.get());
    }
    EXPECT_TRUE(turnedAway);

    // Turning the other one away must leave the first connection working in both directions.
    expectExchange(*caller, *listener);
    EXPECT_FALSE(listener->lost());
}

TEST_F(TcpLineTest, ListenerTakesANewStationBeforeTheConnectionIsHeld) {
    auto listener = openLine(TcpRole::Listen, "127.0.0.1", port);
    auto first = openLine(TcpRole::Connect, "127.0.0.1", port);
    ASSERT_TRUE(listener && first);
    ASSERT_TRUE(wholeReadyFrames(synchronise(*first, *listener)));

    first.reset();
    // The listener has to notice the loss before the next station comes; otherwise this would test
    // a second station knocking on a taken line.
    EXPECT_TRUE(becomesLost(*listener));

    auto second = openLine(TcpRole::Connect, "127.0.0.1", port);
    ASSERT_TRUE(second);
    EXPECT_TRUE(wholeReadyFrames(synchronise(*second, *listener)));
    EXPECT_FALSE(listener->lost());
    expectExchange(*second, *listener);
}

TEST_F(TcpLineTest, ListenerStaysLostOnceTheConnectionIsHeld) {
    auto listener = openLine(TcpRole::Listen, "127.0.0.1", port);
    auto first = openLine(TcpRole::Connect, "127.0.0.1", port);
    ASSERT_TRUE(listener && first);
    ASSERT_TRUE(wholeReadyFrames(synchronise(*first, *listener)));
    listener->holdConnection();

    first.reset();
    EXPECT_TRUE(becomesLost(*listener));

    // A station that shows up now is turned away; nothing gets through.
    Socket latecomer = plainClient(port);
    // The connection is still expected to succeed, so the latecomer is turned away by a close and
    // not by a refused connect.
    ASSERT_GE(latecomer.get(), 0);
    const auto until = Clock::now() + kQuietWindow;
    std::uint8_t byte = 0;
    while (Clock::now() < until) {
        ASSERT_EQ(pollOnce(*listener, byte), LineRead::TimedOut);
        // Written on purpose while the latecomer is there: if a single byte reached it,
        // closedByPeer() below would read that byte and answer false.
        listener->writeBytes(kReady.data(), kReady.size());
        if (readable(latecomer.get(), 0)) break;
    }
    EXPECT_TRUE(readable(latecomer.get(), static_cast<int>(kBound.count() * 1000)));
    EXPECT_TRUE(closedByPeer(latecomer.get()));
    EXPECT_TRUE(listener->lost());
}

// `hold` is what the test does before the hang-up, `reconnects` what it then expects of the
// caller.
struct HoldCase {
    const char* name;
    bool hold;
    bool reconnects;
};

const HoldCase kHoldCases[] = {
    {"RetriesBeforeTheConnectionIsHeld", false, true},
    {"StaysLostOnceTheConnectionIsHeld", true, false},
};

class TcpLineCallerTest : public testing::TestWithParam<HoldCase> {};

TEST_P(TcpLineCallerTest, AfterThePeerCloses) {
    const int port = freePort();
    ASSERT_GT(port, 0);
    // A plain socket in place of a listening line lets the test see each connection attempt and
    // decide itself when to accept and when to hang up.
    Socket listener = plainListener(port);
    ASSERT_GE(listener.get(), 0);
    auto caller = openLine(TcpRole::Connect, "127.0.0.1", port);
    ASSERT_TRUE(caller);

    std::uint8_t byte = 0;
    const auto acceptBy = Clock::now() + kBound;
    while (!readable(listener.get(), 0) && Clock::now() < acceptBy) pollOnce(*caller, byte);
    Socket station(accept(listener.get(), nullptr, nullptr));
    ASSERT_GE(station.get(), 0);

    // The connected socket sends small frames at once.
    caller->writeBytes(kReady.data(), kReady.size());
    Bytes heard(kReady.size());
    // MSG_WAITALL blocks until all six bytes are in, so the bounded wait comes first: a caller
    // that sent nothing fails here instead of hanging.
    ASSERT_TRUE(readable(station.get(), static_cast<int>(kBound.count() * 1000)));
    ASSERT_EQ(recv(station.get(), heard.data(), heard.size(), MSG_WAITALL),
              static_cast<ssize_t>(heard.size()));
    EXPECT_EQ(heard, kReady);

    if (GetParam().hold) caller->holdConnection();
    // Hangs up on the caller only. The listening socket stays open, so a retry would find someone
    // to connect to.
    station = Socket();
    EXPECT_TRUE(becomesLost(*caller));

    bool reconnected = false;
    // Where a retry is expected, the loop ends as soon as it is seen and five seconds are just a
    // limit. Where none may come, the full second has to pass before its absence means anything.
    const auto until = Clock::now() + (GetParam().reconnects ? kBound : kQuietWindow);
    while (!reconnected && Clock::now() < until) {
        EXPECT_EQ(pollOnce(*caller, byte), LineRead::TimedOut);
        caller->writeBytes(kReady.data(), kReady.size());
        // The first connection has been accepted, so a readable listener now means a new one is
        // queued.
        reconnected = readable(listener.get(), 0);
    }
    EXPECT_EQ(reconnected, GetParam().reconnects);
    if (reconnected) {
        Socket again(accept(listener.get(), nullptr, nullptr));
        ASSERT_GE(again.get(), 0);
        EXPECT_FALSE(caller->lost());
    } else {
        EXPECT_TRUE(caller->lost());
    }
}

INSTANTIATE_TEST_SUITE_P(Hold, TcpLineCallerTest, testing::ValuesIn(kHoldCases), CaseName{});

TEST_F(TcpLineTest, KeyWakesAWaitForTheConnection) {
    auto caller = openLine(TcpRole::Connect, "127.0.0.1", port);
    ASSERT_TRUE(caller);
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    // The read end of a pipe stands in for the keyboard. The setting outlives this line object, so
    // it is taken back at the end of the test.
    platform::setKeyboardFd(keys[0]);
    ASSERT_EQ(write(keys[1], "k", 1), 1);

    std::uint8_t byte = 0;
    // The key is already in the pipe, yet with KeyWake::Ignore it must neither end the wait nor be
    // consumed.
    EXPECT_EQ(caller->readByte(byte, kByteTimeoutMs, KeyWake::Ignore), LineRead::TimedOut);
    const auto started = Clock::now();
    // The time-out is a minute and the bound below five seconds, so only the key can explain an
    // early return.
    EXPECT_EQ(caller->readByte(byte, 60 * 1000, KeyWake::Wake), LineRead::KeyWaiting);
    EXPECT_LT(Clock::now() - started, kBound);

    // KeyWaiting only announces the key; it must still be there to be read.
    EXPECT_EQ(platform::takeKeyboardByte(), 'k');
    // Withdrawn before the pipe is closed, so that no later wait polls a closed descriptor or one
    // whose number has been reused.
    platform::setKeyboardFd(-1);
    close(keys[0]);
    close(keys[1]);
}

// Ports are picked while a test runs, so the table can only name the kind of port; the test turns
// it into a number.
enum class PortChoice { Free, TakenBySomeoneElse, Zero, TooLarge };

struct RefusedEndpoint {
    const char* name;
    TcpRole role;
    const char* host;
    PortChoice port;
    // Expected start of the message; "@" stands for the port number.
    const char* message;
    TcpCalls calls = {};
};

// Names under .invalid are reserved and do not resolve, so those two rows do not depend on what
// hosts the network knows.
const RefusedEndpoint kRefusedEndpoints[] = {
    {"UnresolvableHost", TcpRole::Connect, "no-such-station.invalid", PortChoice::Free,
     "cannot resolve the host: "},
    {"UnresolvableListenHost", TcpRole::Listen, "no-such-station.invalid", PortChoice::Free,
     "cannot resolve the host: "},
    {"PortTaken", TcpRole::Listen, "127.0.0.1", PortChoice::TakenBySomeoneElse,
     "cannot listen on 127.0.0.1:@: Address already in use"},
    {"PortTakenDefaultHost", TcpRole::Listen, "", PortChoice::TakenBySomeoneElse,
     "cannot listen on 127.0.0.1:@: Address already in use"},
    // Listening on the other address alone would leave the stations that
    // come by this one to someone else's program.
    {"PortTakenOnOneAddressOfTheName", TcpRole::Listen, kBothLoopbacks,
     PortChoice::TakenBySomeoneElse,
     "cannot listen on both-loopbacks.test:@ (127.0.0.1): Address already in use",
     kBothLoopbacksCalls},
    {"PortZero", TcpRole::Connect, "127.0.0.1", PortChoice::Zero, "invalid port 0"},
    {"PortTooLarge", TcpRole::Listen, "127.0.0.1", PortChoice::TooLarge, "invalid port 65536"},
};

class TcpLineRefusesTest : public testing::TestWithParam<RefusedEndpoint> {};

TEST_P(TcpLineRefusesTest, NamesTheCause) {
    const RefusedEndpoint& refused = GetParam();
    int port = freePort();
    ASSERT_GT(port, 0);
    Socket someoneElse;
    if (refused.port == PortChoice::TakenBySomeoneElse) {
        someoneElse = plainListener(port);
        ASSERT_GE(someoneElse.get(), 0);
    } else if (refused.port == PortChoice::Zero) {
        port = 0;
    } else if (refused.port == PortChoice::TooLarge) {
        port = 65536;
    }

    std::string error;
    EXPECT_FALSE(
        platform::openTcpLine(TcpEndpoint{refused.role, refused.host, port}, error, refused.calls));
    std::string expected = refused.message;
    if (auto at = expected.find('@'); at != std::string::npos) {
        expected.replace(at, 1, std::to_string(port));
    }
    // Only the start is compared, because the resolver's own wording differs between systems.
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    // A message that ends in ": " goes on to give the resolver's reason.
    if (expected.ends_with(": ")) {
        EXPECT_GT(error.size(), expected.size()) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Endpoints, TcpLineRefusesTest, testing::ValuesIn(kRefusedEndpoints),
                         CaseName{});

// --- a listening line and the stations that knock ---------------------------

// accept(2) as the listening line calls it, counted.
int acceptCalls = 0;

// Passes the arguments, result and errno through unchanged, so the line behaves as with the real
// call. The count is global and has to be set to zero by the test that uses it.
int countedAccept(int listeningFd, sockaddr* address, socklen_t* length, int flags) {
    ++acceptCalls;
    return accept4(listeningFd, address, length, flags);
}

enum class Hold { Open, Held };

struct FloodCase {
    const char* name;
    Hold hold;
};

const FloodCase kFloodCases[] = {
    {"BeforeTheConnectionIsHeld", Hold::Open},
    {"OnceTheConnectionIsHeld", Hold::Held},
};

class TcpListenerFloodTest : public testing::TestWithParam<FloodCase> {};

// A peer that sends as fast as the line reads must not make the listener
// ask for newcomers at every byte; one who does knock is still shown the
// door, at the cost of two accepts (the newcomer, and finding nobody else).
TEST_P(TcpListenerFloodTest, AsksForNewcomersOnlyWhenOneKnocks) {
    // One accept for each byte read would come to 262144 calls, far from the two allowed.
    constexpr std::size_t kFloodBytes = 256 * 1024;
    constexpr int kAcceptsToTurnOneAway = 2;
    const int port = freePort();
    ASSERT_GT(port, 0);
    acceptCalls = 0;
    TcpCalls calls;
    calls.accept = countedAccept;
    std::string error;
    auto listener =
        platform::openTcpLine(TcpEndpoint{TcpRole::Listen, "127.0.0.1", port}, error, calls);
    ASSERT_TRUE(listener) << error;
    Socket peer = plainClient(port);
    ASSERT_GE(peer.get(), 0);
    ASSERT_TRUE(takenBy(*listener, peer.get()));
    if (GetParam().hold == Hold::Held) listener->holdConnection();
    // The accepts that took the peer itself are left out by subtracting this count at the end.
    const int acceptsBeforeTheFlood = acceptCalls;

    const std::vector<char> junk(4096, 'x');
    Socket intruder;
    std::size_t sent = 0;
    std::size_t received = 0;
    std::uint8_t byte = 0;
    const auto giveUp = Clock::now() + kBound;
    while (received < kFloodBytes && Clock::now() < giveUp) {
        while (sent < kFloodBytes) {
            // This thread is also the one that reads, so a blocking send would hang once the
            // socket buffers were full. When nothing more fits, the rest is sent in a later round.
            ssize_t wrote = send(peer.get(), junk.data(), std::min(junk.size(), kFloodBytes - sent),
                                 MSG_DONTWAIT);
            if (wrote <= 0) break;
            sent += static_cast<std::size_t>(wrote);
        }
        // Knocks once, after at least 128 KiB have been sent, so the newcomer arrives in the
        // middle of the flood; the descriptor test keeps later rounds from knocking again.
        if (sent >= kFloodBytes / 2 && intruder.get() < 0) intruder = plainClient(port);
        // The game's own pattern: a look for a lost line, then bytes until
        // the line has none for a moment.
        EXPECT_FALSE(listener->lost());
        while (received < kFloodBytes && pollOnce(*listener, byte) == LineRead::Byte) ++received;
    }
    // Also shows that turning the intruder away cost the peer none of its bytes.
    EXPECT_EQ(received, kFloodBytes);
    ASSERT_GE(intruder.get(), 0);
    // The last bytes may have come from the line's buffer, without a wait.
    while (!readable(intruder.get(), 0) && Clock::now() < giveUp) pollOnce(*listener, byte);
    EXPECT_TRUE(closedAfterDraining(intruder.get()));
    // Drained before the check, as READY# frames from takenBy() may still lie unread on this
    // socket.
    EXPECT_FALSE(closedAfterDraining(peer.get()));
    EXPECT_LE(acceptCalls - acceptsBeforeTheFlood, kAcceptsToTurnOneAway);
}

INSTANTIATE_TEST_SUITE_P(Flood, TcpListenerFloodTest, testing::ValuesIn(kFloodCases), CaseName{});

// Carries its own resolver calls, so the second row covers a name with both addresses even where
// localhost gives just one.
struct ListenName {
    const char* name;
    const char* host;
    TcpCalls calls;
};

const ListenName kListenNames[] = {
    {"Localhost", "localhost", TcpCalls{}},
    {"NameGivingBothLoopbacks", kBothLoopbacks, kBothLoopbacksCalls},
};

class TcpListenerNamesTest : public testing::TestWithParam<ListenName> {};

// A station may reach the name by any of its addresses: each one is
// tried in turn, against the same listener.
TEST_P(TcpListenerNamesTest, TakesAStationOnEveryLoopbackTheNameGives) {
    const ListenName& listen = GetParam();
    const int port = freePort();
    ASSERT_GT(port, 0);
    std::string error;
    auto listener =
        platform::openTcpLine(TcpEndpoint{TcpRole::Listen, listen.host, port}, error, listen.calls);
    ASSERT_TRUE(listener) << error;
    // Reasons for leaving an address out are collected and reported at the end; skipping at once
    // would drop the addresses that can still be tried.
    std::string untried;
    for (const char* address : {"127.0.0.1", "::1"}) {
        SCOPED_TRACE(address);
        if (!nameGives(listen.calls, listen.host, address)) {
            untried += std::string(" ") + address + " (not given by " + listen.host + ")";
            continue;
        }
        if (std::strcmp(address, "::1") == 0 && !ipv6Loopback()) {
            untried += " ::1 (no IPv6 loopback here)";
            continue;
        }
        auto caller = openLine(TcpRole::Connect, address, port);
        ASSERT_TRUE(caller);
        EXPECT_TRUE(wholeReadyFrames(synchronise(*caller, *listener)));
        expectExchange(*caller, *listener);
        // The line must be free again before the next address is tried, or the next caller would
        // be a second station and not the only one.
        caller.reset();
        EXPECT_TRUE(becomesLost(*listener));
    }
    // Reached after the possible addresses have been tested. GoogleTest still reports a failure
    // among them as a failure, not as a skip.
    if (!untried.empty()) GTEST_SKIP() << "not tried:" << untried;
}

INSTANTIATE_TEST_SUITE_P(Names, TcpListenerNamesTest, testing::ValuesIn(kListenNames), CaseName{});

enum class FirstPeer { Silent, Talking };
enum class Outcome { NewcomerTakesTheLine, FirstKeepsTheLine };

// `first` and `hold` set up the peer that has the line; `outcome` says who must have it in the
// end.
struct KnockCase {
    const char* name;
    FirstPeer first;
    Hold hold;
    Outcome outcome;
};

const KnockCase kKnockCases[] = {
    {"SilentPeerGivesWayWhileSynchronising", FirstPeer::Silent, Hold::Open,
     Outcome::NewcomerTakesTheLine},
    {"TalkingPeerKeepsTheLine", FirstPeer::Talking, Hold::Open, Outcome::FirstKeepsTheLine},
    {"HeldPeerKeepsTheLineThoughSilent", FirstPeer::Silent, Hold::Held, Outcome::FirstKeepsTheLine},
};

class TcpListenerKnockTest : public testing::TestWithParam<KnockCase> {};

// A first connection (a plain client), then a real station that keeps
// knocking and offering READY#, for longer than the silence it takes a
// peer to lose the line before it is held.
TEST_P(TcpListenerKnockTest, NewcomerWhileAPeerHoldsTheLine) {
    constexpr auto kSilenceLimit = std::chrono::milliseconds(platform::kSilentPeerGivesWayMs);
    constexpr auto kTalkInterval = std::chrono::milliseconds(500);
    // How much sooner than the silence limit the test may see a takeover:
    // it learns that the first client was taken a little after the fact.
    constexpr auto kTakenSlack = std::chrono::milliseconds(250);
    const KnockCase& knock = GetParam();
    const int port = freePort();
    ASSERT_GT(port, 0);
    auto listener = openLine(TcpRole::Listen, "127.0.0.1", port);
    ASSERT_TRUE(listener);
    Socket first = plainClient(port);
    ASSERT_GE(first.get(), 0);
    ASSERT_TRUE(takenBy(*listener, first.get()));
    const auto firstTaken = Clock::now();
    if (knock.hold == Hold::Held) listener->holdConnection();

    // A real line and not a plain socket, since it has to go on trying after it is turned away.
    auto newcomer = openLine(TcpRole::Connect, "127.0.0.1", port);
    ASSERT_TRUE(newcomer);
    const bool takesOver = knock.outcome == Outcome::NewcomerTakesTheLine;
    // Counted from when the first client was taken. A takeover gets five seconds beyond the
    // silence limit, while a peer that must keep the line is watched for one second beyond it.
    const auto until = firstTaken + kSilenceLimit + (takesOver ? kBound : kQuietWindow);
    auto nextTalk = Clock::now();
    Bytes heard;
    std::uint8_t byte = 0;
    // The first client sends at most "x", so READY# in what the listener hears can only come from
    // the newcomer.
    while (!contains(heard, kReady) && Clock::now() < until) {
        if (knock.first == FirstPeer::Talking && Clock::now() >= nextTalk) {
            // MSG_NOSIGNAL turns a closed connection into a failed assertion; without it SIGPIPE
            // could end the whole test program. The talk interval must stay below the silence
            // limit for this peer to count as talking.
            ASSERT_EQ(send(first.get(), "x", 1, MSG_NOSIGNAL), 1);
            nextTalk += kTalkInterval;
        }
        newcomer->writeBytes(kReady.data(), kReady.size());
        pollOnce(*newcomer, byte);
        while (pollOnce(*listener, byte) == LineRead::Byte) heard.push_back(byte);
    }
    const auto elapsed = Clock::now() - firstTaken;

    if (takesOver) {
        ASSERT_TRUE(contains(heard, kReady));
        // A takeover must not come early either: the first peer is entitled to its full silence,
        // less the slack.
        EXPECT_GE(elapsed, kSilenceLimit - kTakenSlack);
        listener->writeBytes(kReadyReply.data(), kReadyReply.size());
        EXPECT_TRUE(contains(readFromLine(*newcomer, kReadyReply.size()), kReadyReply));
        EXPECT_TRUE(readable(first.get(), static_cast<int>(kBound.count() * 1000)));
        EXPECT_TRUE(closedAfterDraining(first.get()));
    } else {
        EXPECT_FALSE(contains(heard, kReady));
        // Besides checking that the connection is open, this reads away any READY# frames left
        // from takenBy(), so the bytes compared below begin with the reply.
        EXPECT_FALSE(closedAfterDraining(first.get()));
        listener->writeBytes(kReadyReply.data(), kReadyReply.size());
        ASSERT_TRUE(readable(first.get(), static_cast<int>(kBound.count() * 1000)));
        Bytes got(kReadyReply.size());
        EXPECT_EQ(recv(first.get(), got.data(), got.size(), MSG_WAITALL),
                  static_cast<ssize_t>(got.size()));
        EXPECT_EQ(got, kReadyReply);
    }
    // In each case some station still has the line, so it must not be reported as lost.
    EXPECT_FALSE(listener->lost());
}

INSTANTIATE_TEST_SUITE_P(Knock, TcpListenerKnockTest, testing::ValuesIn(kKnockCases), CaseName{});

}  // namespace
