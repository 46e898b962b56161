// The tty cable against real pty pairs: the test holds the master end the
// way the other station (or a relay) would.

#include "platform/line/tty_line.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/event_wait.h"
#include "tests/support/line_driving.h"
#include "tests/support/test_cases.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

constexpr int kByteTimeoutMs = 20;
// Upper bound for anything that must simply not hang.
constexpr auto kBound = std::chrono::seconds(5);

Bytes allByteValues() {
    Bytes bytes(256);
    for (int value = 0; value < 256; ++value) bytes[value] = static_cast<std::uint8_t>(value);
    return bytes;
}

class PtyPair {
  public:
    PtyPair() {
        std::array<char, 128> name{};
        if (openpty(&master_, &slave_, name.data(), nullptr, nullptr) != 0) return;
        path_ = name.data();
        // The test's own slave fd keeps the pty number reserved after the
        // master closes, so no other pty can appear under this path. Raw,
        // so that nothing the master writes is echoed back before the line
        // under test opens.
        termios raw{};
        tcgetattr(slave_, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
        fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        closeMaster();
        if (slave_ >= 0) close(slave_);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    bool ok() const { return master_ >= 0 && !path_.empty(); }
    const std::string& path() const { return path_; }
    int slave() const { return slave_; }

    void closeMaster() {
        if (master_ >= 0) close(master_);
        master_ = -1;
    }

    bool writeMaster(const Bytes& bytes) {
        std::size_t sent = 0;
        const auto giveUp = Clock::now() + kBound;
        while (sent < bytes.size() && Clock::now() < giveUp) {
            ssize_t wrote = write(master_, bytes.data() + sent, bytes.size() - sent);
            if (wrote > 0) {
                sent += static_cast<std::size_t>(wrote);
            } else {
                pollfd ready{master_, POLLOUT, 0};
                poll(&ready, 1, 10);
            }
        }
        return sent == bytes.size();
    }

    // Reads until count bytes came or the bound passed.
    Bytes readMaster(std::size_t count) {
        Bytes got;
        const auto giveUp = Clock::now() + kBound;
        while (got.size() < count && Clock::now() < giveUp) {
            if (!readAvailable(got)) waitReadable();
        }
        return got;
    }

    void waitReadable() {
        pollfd ready{master_, POLLIN, 0};
        poll(&ready, 1, 10);
    }

    // Appends what the master can read right now; false if nothing.
    bool readAvailable(Bytes& into) {
        std::array<std::uint8_t, 4096> chunk{};
        bool any = false;
        for (;;) {
            ssize_t got = read(master_, chunk.data(), chunk.size());
            if (got <= 0) return any;
            into.insert(into.end(), chunk.begin(), chunk.begin() + got);
            any = true;
        }
    }

    // Waits until what the master wrote has reached the slave's input queue.
    bool slaveHasInput() {
        pollfd ready{slave_, POLLIN, 0};
        return poll(&ready, 1, static_cast<int>(kBound.count() * 1000)) == 1;
    }

  private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

bool endsWith(const Bytes& bytes, const Bytes& end) {
    return bytes.size() >= end.size() &&
           std::equal(end.begin(), end.end(), bytes.end() - static_cast<long>(end.size()));
}

class TtyLineTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(pty.ok()) << "openpty failed"; }

    std::unique_ptr<LineSurface> open(const std::string& path) {
        std::string error;
        auto opened = platform::openTtyLine(path, error);
        EXPECT_TRUE(opened) << error;
        return opened;
    }

    // Declared before any line so that lines close first.
    PtyPair pty;
};

TEST_F(TtyLineTest, CarriesEveryByteValueBothWaysUnchanged) {
    auto line = open(pty.path());
    ASSERT_TRUE(line);

    // 0x11/0x13 (XON/XOFF), 0x0D/0x0A (CR/NL), 0x03 (INTR) and 0x7F all
    // included: none may be translated or swallowed.
    const Bytes toLine = allByteValues();
    ASSERT_TRUE(pty.writeMaster(toLine));
    EXPECT_EQ(readFromLine(*line, toLine.size()), toLine);

    const Bytes fromLine(toLine.rbegin(), toLine.rend());
    line->writeBytes(fromLine.data(), fromLine.size());
    EXPECT_EQ(pty.readMaster(fromLine.size()), fromLine);
    EXPECT_FALSE(line->lost());
}

TEST_F(TtyLineTest, DiscardsBytesThatArrivedBeforeOpening) {
    ASSERT_TRUE(pty.writeMaster({'o', 'l', 'd'}));
    ASSERT_TRUE(pty.slaveHasInput());

    auto line = open(pty.path());
    ASSERT_TRUE(line);
    ASSERT_TRUE(pty.writeMaster({'n'}));
    EXPECT_EQ(readFromLine(*line, 1), Bytes{'n'});
    std::uint8_t byte = 0;
    EXPECT_EQ(line->readByte(byte, kByteTimeoutMs, KeyWake::Ignore), LineRead::TimedOut);
}

// Line editing, echo, flow control and 9600 baud: what a terminal that is
// not ours might have had, and must have again.
bool makeCooked(int fd) {
    termios cooked{};
    if (tcgetattr(fd, &cooked) != 0) return false;
    cooked.c_lflag |= ICANON | ECHO;
    cooked.c_iflag |= IXON | ICRNL;
    cfsetispeed(&cooked, B9600);
    cfsetospeed(&cooked, B9600);
    return tcsetattr(fd, TCSANOW, &cooked) == 0;
}

TEST_F(TtyLineTest, AppliesRawSettingsAndRestoresThemOnClose) {
    ASSERT_TRUE(makeCooked(pty.slave()));

    auto line = open(pty.path());
    ASSERT_TRUE(line);
    termios during{};
    ASSERT_EQ(tcgetattr(pty.slave(), &during), 0);
    EXPECT_EQ(during.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(during.c_iflag & (IXON | IXOFF | IXANY | ICRNL), 0u);
    EXPECT_EQ(during.c_oflag & OPOST, 0u);
    EXPECT_EQ(during.c_cflag & (CSIZE | CSTOPB | PARENB | CRTSCTS), static_cast<tcflag_t>(CS8));
    EXPECT_EQ(during.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(during.c_cc[VMIN], 0);
    EXPECT_EQ(during.c_cc[VTIME], 0);
    EXPECT_EQ(cfgetospeed(&during), static_cast<speed_t>(B38400));

    line.reset();
    termios after{};
    ASSERT_EQ(tcgetattr(pty.slave(), &after), 0);
    EXPECT_EQ(after.c_lflag & (ICANON | ECHO), static_cast<tcflag_t>(ICANON | ECHO));
    EXPECT_EQ(after.c_iflag & (IXON | ICRNL), static_cast<tcflag_t>(IXON | ICRNL));
    EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B9600));
}

TEST_F(TtyLineTest, SetupDropsInputWaitingInTheLine) {
    auto line = open(pty.path());
    ASSERT_TRUE(line);
    ASSERT_TRUE(pty.writeMaster({'o', 'l', 'd'}));
    ASSERT_TRUE(pty.slaveHasInput());
    // One byte read pulls the rest into the line's own buffer.
    EXPECT_EQ(readFromLine(*line, 1), Bytes{'o'});

    line->setup();
    ASSERT_TRUE(pty.writeMaster({'n'}));
    EXPECT_EQ(readFromLine(*line, 1), Bytes{'n'});
}

TEST_F(TtyLineTest, MasterClosedIsLostAndReadsTimeOut) {
    auto line = open(pty.path());
    ASSERT_TRUE(line);
    ASSERT_FALSE(line->lost());

    pty.closeMaster();
    EXPECT_TRUE(becomesLost(*line));
    const auto started = Clock::now();
    std::uint8_t byte = 0;
    EXPECT_EQ(line->readByte(byte, kByteTimeoutMs, KeyWake::Ignore), LineRead::TimedOut);
    const Bytes frame{'F', 'I', 'R', 'E', '#'};
    line->writeBytes(frame.data(), frame.size());
    EXPECT_LT(Clock::now() - started, kBound);
    EXPECT_TRUE(line->lost());
}

TEST_F(TtyLineTest, WriteNobodyReadsDropsAndRecoversOnceDrained) {
    auto line = open(pty.path());
    ASSERT_TRUE(line);

    // Far more than any pty holds; no byte value 'A'..'C' so the recovery
    // frame stands out.
    Bytes flood(1 << 20);
    for (std::size_t i = 0; i < flood.size(); ++i) {
        flood[i] = static_cast<std::uint8_t>(0x80 + i % 0x7f);
    }
    const auto started = Clock::now();
    line->writeBytes(flood.data(), flood.size());
    EXPECT_LT(Clock::now() - started, kBound);

    // Empty the pty until the line has room again.
    Bytes got;
    const auto giveUp = Clock::now() + kBound;
    for (;;) {
        pty.readAvailable(got);
        pollfd room{pty.slave(), POLLOUT, 0};
        if (poll(&room, 1, 10) == 1 && !pty.readAvailable(got)) break;
        ASSERT_LT(Clock::now(), giveUp) << "pty never drained";
    }
    const Bytes frame{'A', 'B', 'C'};
    line->writeBytes(frame.data(), frame.size());
    const auto frameBy = Clock::now() + kBound;
    while (!endsWith(got, frame) && Clock::now() < frameBy) {
        if (!pty.readAvailable(got)) pty.waitReadable();
    }

    // What arrived is the start of the flood, nothing reordered or repeated,
    // then the frame written after the drain.
    ASSERT_GE(got.size(), frame.size());
    const std::size_t floodPart = got.size() - frame.size();
    EXPECT_LT(floodPart, flood.size());
    EXPECT_TRUE(std::equal(got.begin(), got.begin() + static_cast<long>(floodPart), flood.begin()));
    EXPECT_EQ(Bytes(got.end() - static_cast<long>(frame.size()), got.end()), frame);
    EXPECT_FALSE(line->lost());
}

TEST_F(TtyLineTest, SecondOpenOfTheSamePortIsBusy) {
    auto line = open(pty.path());
    ASSERT_TRUE(line);

    std::string error;
    EXPECT_FALSE(platform::openTtyLine(pty.path(), error));
    EXPECT_EQ(error, "in use by another program");

    // The first holder is unaffected, and closing it frees the port.
    ASSERT_TRUE(pty.writeMaster({'x'}));
    EXPECT_EQ(readFromLine(*line, 1), Bytes{'x'});
    line.reset();
    EXPECT_TRUE(open(pty.path()));
}

TEST_F(TtyLineTest, KeyWakesAByteWaitOnlyWhenAsked) {
    auto line = open(pty.path());
    ASSERT_TRUE(line);
    ASSERT_TRUE(pty.writeMaster({'b', 'c'}));
    ASSERT_TRUE(pty.slaveHasInput());
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    platform::setKeyboardFd(keys[0]);
    ASSERT_EQ(write(keys[1], "k", 1), 1);

    std::uint8_t byte = 0;
    EXPECT_EQ(line->readByte(byte, kByteTimeoutMs, KeyWake::Ignore), LineRead::Byte);
    EXPECT_EQ(byte, 'b');
    // A byte the line already holds comes before the key.
    EXPECT_EQ(line->readByte(byte, kByteTimeoutMs, KeyWake::Wake), LineRead::Byte);
    EXPECT_EQ(byte, 'c');
    const auto started = Clock::now();
    EXPECT_EQ(line->readByte(byte, 60 * 1000, KeyWake::Wake), LineRead::KeyWaiting);
    EXPECT_LT(Clock::now() - started, kBound);
    EXPECT_EQ(line->readByte(byte, kByteTimeoutMs, KeyWake::Ignore), LineRead::TimedOut);

    EXPECT_EQ(platform::takeKeyboardByte(), 'k');
    platform::setKeyboardFd(-1);
    close(keys[0]);
    close(keys[1]);
}

void expectSameSettings(const termios& expected, const termios& actual, const std::string& who) {
    EXPECT_EQ(actual.c_iflag, expected.c_iflag) << who;
    EXPECT_EQ(actual.c_oflag, expected.c_oflag) << who;
    EXPECT_EQ(actual.c_cflag, expected.c_cflag) << who;
    EXPECT_EQ(actual.c_lflag, expected.c_lflag) << who;
    EXPECT_EQ(cfgetispeed(&actual), cfgetispeed(&expected)) << who;
    EXPECT_EQ(cfgetospeed(&actual), cfgetospeed(&expected)) << who;
    for (std::size_t i = 0; i < NCCS; ++i) {
        EXPECT_EQ(actual.c_cc[i], expected.c_cc[i]) << who << ", control character " << i;
    }
}

// What becomes of each line before the process exits.
enum class Fate { LeftOpen, DestroyedFirst };

struct ExitCase {
    const char* name;
    std::vector<Fate> lines;  // one pty each, opened in this order
};

const ExitCase kExitCases[] = {
    {"OneLeftOpen", {Fate::LeftOpen}},
    {"TwoLeftOpen", {Fate::LeftOpen, Fate::LeftOpen}},
    {"FirstDestroyed", {Fate::DestroyedFirst, Fate::LeftOpen}},
    {"LastDestroyed", {Fate::LeftOpen, Fate::DestroyedFirst}},
    {"MiddleDestroyed", {Fate::LeftOpen, Fate::DestroyedFirst, Fate::LeftOpen}},
};

class TtyLineExitTest : public testing::TestWithParam<ExitCase> {};

// Backends are not destroyed on the way out: the process just exits.
TEST_P(TtyLineExitTest, GivesEveryDeviceBackAsItWasFound) {
    const std::vector<Fate>& fates = GetParam().lines;
    std::vector<std::unique_ptr<PtyPair>> ptys;
    std::vector<termios> found(fates.size());
    for (std::size_t i = 0; i < fates.size(); ++i) {
        ptys.push_back(std::make_unique<PtyPair>());
        ASSERT_TRUE(ptys[i]->ok());
        ASSERT_TRUE(makeCooked(ptys[i]->slave()));
        ASSERT_EQ(tcgetattr(ptys[i]->slave(), &found[i]), 0);
    }

    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        bool allOpened = true;
        std::vector<std::unique_ptr<LineSurface>> destroyedFirst;
        // Never destroyed, as the station's own backends are not.
        static auto* leftOpen = new std::vector<std::unique_ptr<LineSurface>>;
        for (std::size_t i = 0; i < fates.size(); ++i) {
            std::string error;
            std::unique_ptr<LineSurface> line = platform::openTtyLine(ptys[i]->path(), error);
            allOpened = allOpened && line;
            termios during{};
            allOpened = allOpened && tcgetattr(ptys[i]->slave(), &during) == 0 &&
                        (during.c_lflag & ICANON) == 0;
            if (fates[i] == Fate::DestroyedFirst) {
                destroyedFirst.push_back(std::move(line));
            } else {
                leftOpen->push_back(std::move(line));
            }
        }
        destroyedFirst.clear();
        std::exit(allOpened ? 0 : 2);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0)
        << "the lines did not open raw, or the exit failed (status " << status << ")";

    for (std::size_t i = 0; i < fates.size(); ++i) {
        termios after{};
        ASSERT_EQ(tcgetattr(ptys[i]->slave(), &after), 0);
        expectSameSettings(found[i], after, "line " + std::to_string(i));
    }
}

INSTANTIATE_TEST_SUITE_P(WaysOut, TtyLineExitTest, testing::ValuesIn(kExitCases), CaseName{});

// The path names whichever pty the link points at, like a device node that
// comes back when a USB adapter is plugged in again.
class TtyLineReopenTest : public TtyLineTest {
  protected:
    void SetUp() override {
        TtyLineTest::SetUp();
        ASSERT_TRUE(next.ok());
        char pattern[] = "/tmp/tty_line_test.XXXXXX";
        ASSERT_TRUE(mkdtemp(pattern));
        dir = pattern;
        link = dir + "/port";
        ASSERT_EQ(symlink(pty.path().c_str(), link.c_str()), 0);
    }
    void TearDown() override {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }

    void pointLinkAtNext() {
        ASSERT_EQ(unlink(link.c_str()), 0);
        ASSERT_EQ(symlink(next.path().c_str(), link.c_str()), 0);
    }

    PtyPair next;
    std::string dir;
    std::string link;
};

TEST_F(TtyLineReopenTest, ReopensThePathBeforeTheConnectionIsHeld) {
    auto line = open(link);
    ASSERT_TRUE(line);
    pty.closeMaster();
    ASSERT_TRUE(becomesLost(*line));
    pointLinkAtNext();

    // Bytes from before the reopen are flushed, so keep offering one.
    bool arrived = false;
    const auto giveUp = Clock::now() + kBound;
    while (!arrived && Clock::now() < giveUp) {
        ASSERT_TRUE(next.writeMaster({'h'}));
        std::uint8_t byte = 0;
        arrived = line->readByte(byte, kByteTimeoutMs, KeyWake::Ignore) == LineRead::Byte;
        if (arrived) {
            EXPECT_EQ(byte, 'h');
        }
    }
    EXPECT_TRUE(arrived);
    EXPECT_FALSE(line->lost());
}

TEST_F(TtyLineReopenTest, StaysLostOnceTheConnectionIsHeld) {
    auto line = open(link);
    ASSERT_TRUE(line);
    line->holdConnection();
    pty.closeMaster();
    ASSERT_TRUE(becomesLost(*line));
    pointLinkAtNext();

    // Three reopen periods: a line that still reopened would have done so.
    const auto until = Clock::now() + std::chrono::milliseconds(1500);
    while (Clock::now() < until) {
        ASSERT_TRUE(next.writeMaster({'h'}));
        std::uint8_t byte = 0;
        ASSERT_EQ(line->readByte(byte, kByteTimeoutMs, KeyWake::Ignore), LineRead::TimedOut);
        const Bytes frame{'x'};
        line->writeBytes(frame.data(), frame.size());
    }
    EXPECT_TRUE(line->lost());
    // Nobody took the new device.
    EXPECT_TRUE(open(next.path()));
}

struct RefusedPath {
    const char* name;
    // Builds the path inside a scratch directory.
    std::string (*makePath)(const std::string& scratchDir);
    // The whole message: the caller names the device, so it does not.
    const char* message;
};

// Names the case in test listings instead of dumping its bytes.
std::string devNull(const std::string&) {
    return "/dev/null";
}
std::string regularFile(const std::string& scratchDir) {
    std::string path = scratchDir + "/plain-file";
    if (FILE* file = std::fopen(path.c_str(), "w")) std::fclose(file);
    return path;
}
std::string missingPath(const std::string& scratchDir) {
    return scratchDir + "/no-such-port";
}
std::string directory(const std::string& scratchDir) {
    return scratchDir;
}

const RefusedPath kRefusedPaths[] = {
    {"DevNull", devNull, "not a serial device"},
    {"RegularFile", regularFile, "not a serial device"},
    {"MissingPath", missingPath, "cannot open: No such file or directory"},
    {"Directory", directory, "cannot open: Is a directory"},
};

class TtyLineRefusesTest : public testing::TestWithParam<RefusedPath> {};

TEST_P(TtyLineRefusesTest, NamesTheCause) {
    char pattern[] = "/tmp/tty_line_test.XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    const std::string scratchDir = pattern;
    const std::string path = GetParam().makePath(scratchDir);

    std::string error;
    EXPECT_FALSE(platform::openTtyLine(path, error));
    EXPECT_EQ(error, GetParam().message);

    std::error_code ignored;
    std::filesystem::remove_all(scratchDir, ignored);
}

INSTANTIATE_TEST_SUITE_P(Paths, TtyLineRefusesTest, testing::ValuesIn(kRefusedPaths), CaseName{});

// The terminal the player sits at must never be switched to raw 38,400 baud.
TEST_F(TtyLineTest, RefusesTheControllingTerminal) {
    int results[2];
    ASSERT_EQ(pipe(results), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // A new session whose controlling terminal is this pty.
        close(results[0]);
        std::string report = "no controlling terminal";
        if (setsid() >= 0 && ioctl(pty.slave(), TIOCSCTTY, 0) == 0) {
            std::string first, second;
            bool openedSlave = platform::openTtyLine(pty.path(), first) != nullptr;
            bool openedTty = platform::openTtyLine("/dev/tty", second) != nullptr;
            report = (openedSlave ? "opened" : first) + "\n" + (openedTty ? "opened" : second);
        }
        ssize_t ignored = write(results[1], report.data(), report.size());
        (void)ignored;
        _exit(0);
    }
    close(results[1]);
    std::string report;
    std::array<char, 512> chunk{};
    ssize_t got = 0;
    while ((got = read(results[0], chunk.data(), chunk.size())) > 0)
        report.append(chunk.data(), got);
    close(results[0]);
    int status = 0;
    waitpid(child, &status, 0);

    EXPECT_EQ(report,
              "the console/controlling terminal; refusing to reconfigure it\n"
              "the console/controlling terminal; refusing to reconfigure it");
}

}  // namespace
