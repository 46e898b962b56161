// The TCP cable over loopback: both stations in one process, plus plain
// sockets where the test needs to see what a line does on the wire.

#include "platform/tcp_line.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/event_wait.h"
#include "testing/line_driving.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;
using platform::TcpEndpoint;
using platform::TcpRole;

constexpr int kByteTimeoutMs = 20;
// Upper bound for anything that must simply not hang.
constexpr auto kBound = std::chrono::seconds(5);
// Several retry periods: a line that still reconnected would have done so.
constexpr auto kQuietWindow = std::chrono::milliseconds(1000);

const Bytes kReady{'R', 'E', 'A', 'D', 'Y', '#'};
const Bytes kReadyReply{'R', 'E', 'A', 'D', 'Y', '#', '*'};

class Socket {
  public:
    explicit Socket(int fd = -1) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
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
    Socket scratch(socket(AF_INET, SOCK_STREAM, 0));
    sockaddr_in address = loopback(0);
    if (bind(scratch.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return -1;
    socklen_t length = sizeof address;
    getsockname(scratch.get(), reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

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

Socket plainClient(int port) {
    Socket client(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address = loopback(port);
    if (connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        return Socket();
    }
    return client;
}

bool readable(int fd, int waitMs) {
    pollfd ready{fd, POLLIN, 0};
    return poll(&ready, 1, waitMs) == 1;
}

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
    Bytes heard;
    const auto giveUp = Clock::now() + kBound;
    while (heard.size() < kReady.size() && Clock::now() < giveUp) {
        caller.writeBytes(kReady.data(), kReady.size());
        std::uint8_t byte = 0;
        while (pollOnce(answerer, byte) == LineRead::Byte) heard.push_back(byte);
        pollOnce(caller, byte);
    }
    answerer.writeBytes(kReadyReply.data(), kReadyReply.size());
    EXPECT_EQ(readFromLine(caller, kReadyReply.size()), kReadyReply);
    return heard;
}

bool wholeReadyFrames(const Bytes& heard) {
    if (heard.empty() || heard.size() % kReady.size() != 0) return false;
    for (std::size_t at = 0; at < heard.size(); at += kReady.size()) {
        if (!std::equal(kReady.begin(), kReady.end(), heard.begin() + static_cast<long>(at))) {
            return false;
        }
    }
    return true;
}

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
    ssize_t got = recv(fd, &byte, 1, MSG_DONTWAIT);
    return got == 0 || (got < 0 && errno == ECONNRESET);
}

class TcpLineTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_GT(port, 0); }
    const int port = freePort();
};

struct HostPair {
    const char* name;
    const char* listenHost;
    const char* connectHost;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const HostPair& testCase, std::ostream* out) {
    *out << testCase.name;
}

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

INSTANTIATE_TEST_SUITE_P(Hosts, TcpLineHostsTest, testing::ValuesIn(kHostPairs),
                         [](const testing::TestParamInfo<HostPair>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST_F(TcpLineTest, ConnectsOnceTheListenerAppears) {
    auto caller = openLine(TcpRole::Connect, "127.0.0.1", port);
    ASSERT_TRUE(caller);
    // Refused attempts meanwhile; what is written now goes nowhere.
    const Bytes early{'E', 'A', 'R', 'L', 'Y'};
    std::uint8_t byte = 0;
    for (int poll = 0; poll < 10; ++poll) {
        EXPECT_EQ(pollOnce(*caller, byte), LineRead::TimedOut);
        caller->writeBytes(early.data(), early.size());
    }
    EXPECT_FALSE(caller->lost());

    auto listener = openLine(TcpRole::Listen, "", port);
    ASSERT_TRUE(listener);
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
        EXPECT_EQ(pollOnce(*listener, byte), LineRead::TimedOut);
        turnedAway = readable(intruder.get(), 0) && closedByPeer(intruder.get());
    }
    EXPECT_TRUE(turnedAway);

    expectExchange(*caller, *listener);
    EXPECT_FALSE(listener->lost());
}

TEST_F(TcpLineTest, ListenerTakesANewStationBeforeTheConnectionIsHeld) {
    auto listener = openLine(TcpRole::Listen, "127.0.0.1", port);
    auto first = openLine(TcpRole::Connect, "127.0.0.1", port);
    ASSERT_TRUE(listener && first);
    ASSERT_TRUE(wholeReadyFrames(synchronise(*first, *listener)));

    first.reset();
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
    ASSERT_GE(latecomer.get(), 0);
    const auto until = Clock::now() + kQuietWindow;
    std::uint8_t byte = 0;
    while (Clock::now() < until) {
        ASSERT_EQ(pollOnce(*listener, byte), LineRead::TimedOut);
        listener->writeBytes(kReady.data(), kReady.size());
        if (readable(latecomer.get(), 0)) break;
    }
    EXPECT_TRUE(readable(latecomer.get(), static_cast<int>(kBound.count() * 1000)));
    EXPECT_TRUE(closedByPeer(latecomer.get()));
    EXPECT_TRUE(listener->lost());
}

struct HoldCase {
    const char* name;
    bool hold;
    bool reconnects;
};

void PrintTo(const HoldCase& testCase, std::ostream* out) {
    *out << testCase.name;
}

const HoldCase kHoldCases[] = {
    {"RetriesBeforeTheConnectionIsHeld", false, true},
    {"StaysLostOnceTheConnectionIsHeld", true, false},
};

class TcpLineCallerTest : public testing::TestWithParam<HoldCase> {};

TEST_P(TcpLineCallerTest, AfterThePeerCloses) {
    const int port = freePort();
    ASSERT_GT(port, 0);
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
    ASSERT_TRUE(readable(station.get(), static_cast<int>(kBound.count() * 1000)));
    ASSERT_EQ(recv(station.get(), heard.data(), heard.size(), MSG_WAITALL),
              static_cast<ssize_t>(heard.size()));
    EXPECT_EQ(heard, kReady);

    if (GetParam().hold) caller->holdConnection();
    station = Socket();
    EXPECT_TRUE(becomesLost(*caller));

    bool reconnected = false;
    const auto until = Clock::now() + (GetParam().reconnects ? kBound : kQuietWindow);
    while (!reconnected && Clock::now() < until) {
        EXPECT_EQ(pollOnce(*caller, byte), LineRead::TimedOut);
        caller->writeBytes(kReady.data(), kReady.size());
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

INSTANTIATE_TEST_SUITE_P(Hold, TcpLineCallerTest, testing::ValuesIn(kHoldCases),
                         [](const testing::TestParamInfo<HoldCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

TEST_F(TcpLineTest, KeyWakesAWaitForTheConnection) {
    auto caller = openLine(TcpRole::Connect, "127.0.0.1", port);
    ASSERT_TRUE(caller);
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    platform::setKeyboardFd(keys[0]);
    ASSERT_EQ(write(keys[1], "k", 1), 1);

    std::uint8_t byte = 0;
    EXPECT_EQ(caller->readByte(byte, kByteTimeoutMs, KeyWake::Ignore), LineRead::TimedOut);
    const auto started = Clock::now();
    EXPECT_EQ(caller->readByte(byte, 60 * 1000, KeyWake::Wake), LineRead::KeyWaiting);
    EXPECT_LT(Clock::now() - started, kBound);

    EXPECT_EQ(platform::takeKeyboardByte(), 'k');
    platform::setKeyboardFd(-1);
    close(keys[0]);
    close(keys[1]);
}

enum class PortChoice { Free, TakenBySomeoneElse, Zero, TooLarge };

struct RefusedEndpoint {
    const char* name;
    TcpRole role;
    const char* host;
    PortChoice port;
    // Expected start of the message; "@" stands for the port number.
    const char* message;
};

void PrintTo(const RefusedEndpoint& testCase, std::ostream* out) {
    *out << testCase.name;
}

const RefusedEndpoint kRefusedEndpoints[] = {
    {"UnresolvableHost", TcpRole::Connect, "no-such-station.invalid", PortChoice::Free,
     "cannot resolve the host: "},
    {"UnresolvableListenHost", TcpRole::Listen, "no-such-station.invalid", PortChoice::Free,
     "cannot resolve the host: "},
    {"PortTaken", TcpRole::Listen, "127.0.0.1", PortChoice::TakenBySomeoneElse,
     "cannot listen on 127.0.0.1:@: Address already in use"},
    {"PortTakenDefaultHost", TcpRole::Listen, "", PortChoice::TakenBySomeoneElse,
     "cannot listen on 127.0.0.1:@: Address already in use"},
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
    EXPECT_FALSE(platform::openTcpLine(TcpEndpoint{refused.role, refused.host, port}, error));
    std::string expected = refused.message;
    if (auto at = expected.find('@'); at != std::string::npos) {
        expected.replace(at, 1, std::to_string(port));
    }
    EXPECT_EQ(error.substr(0, expected.size()), expected) << error;
    // A message that ends in ": " goes on to give the resolver's reason.
    if (expected.ends_with(": ")) {
        EXPECT_GT(error.size(), expected.size()) << error;
    }
}

INSTANTIATE_TEST_SUITE_P(Endpoints, TcpLineRefusesTest, testing::ValuesIn(kRefusedEndpoints),
                         [](const testing::TestParamInfo<RefusedEndpoint>& testCase) {
                             return std::string(testCase.param.name);
                         });

}  // namespace
