#include "platform/line/tty_line.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <utility>

#include "platform/formatted.h"
#include "platform/line/line_common.h"
#include "screen/translation.h"

namespace platform {
namespace {

// A pty whose master went away may come back (a relay restarted); a USB
// adapter may be plugged in again. Looking for it twice a second is plenty.
constexpr int kReopenIntervalMs = 500;

// On the way out, give bytes still queued for a real UART this long to leave
// before the original (possibly slower) settings come back.
constexpr int kDrainOnCloseMs = 500;
constexpr int kDrainPollMs = 10;

enum class DeviceKind { SerialPort, Pty };

DeviceKind kindOf(dev_t rdev) {
    // Unix98 pty slaves use majors 136-143, the old BSD ones major 3.
    unsigned int deviceMajor = major(rdev);
    bool pty = (deviceMajor >= 136 && deviceMajor <= 143) || deviceMajor == 3;
    return pty ? DeviceKind::Pty : DeviceKind::SerialPort;
}

// The controlling terminal from /proc/self/stat (field 7, tty_nr), or 0.
dev_t controllingTerminal() {
    std::ifstream statFile("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(statFile)), std::istreambuf_iterator<char>());
    // The command name in field 2 may hold spaces and parentheses; the
    // fields after the last ')' are plain numbers.
    std::string::size_type close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string state;
    long long parent = 0, group = 0, session = 0, ttyNumber = 0;
    if (!(fields >> state >> parent >> group >> session >> ttyNumber) || ttyNumber == 0) return 0;
    auto encoded = static_cast<unsigned long long>(ttyNumber);
    unsigned int ttyMajor = static_cast<unsigned int>((encoded >> 8) & 0xfff);
    unsigned int ttyMinor =
        static_cast<unsigned int>((encoded & 0xff) | ((encoded >> 12) & 0xfff00));
    return makedev(ttyMajor, ttyMinor);
}

bool sameDevice(const char* path, dev_t rdev) {
    struct stat info {};
    return stat(path, &info) == 0 && S_ISCHR(info.st_mode) && info.st_rdev == rdev;
}

bool listedConsole(dev_t rdev) {
    // Lines look like "ttyS0                -W- (EC p a)    4:64".
    std::ifstream consoles("/proc/consoles");
    std::string line;
    while (std::getline(consoles, line)) {
        std::istringstream words(line);
        std::string name;
        if (!(words >> name)) continue;
        if (sameDevice(("/dev/" + name).c_str(), rdev)) return true;
        std::string::size_type colon = line.rfind(':');
        std::string::size_type start = line.find_last_of(" \t", colon);
        if (colon == std::string::npos || start == std::string::npos) continue;
        unsigned int listedMajor = 0, listedMinor = 0;
        std::istringstream numbers(line.substr(start + 1));
        char separator = 0;
        if (numbers >> listedMajor >> separator >> listedMinor && separator == ':' &&
            makedev(listedMajor, listedMinor) == rdev) {
            return true;
        }
    }
    return false;
}

// Reconfiguring any of these would wreck the terminal the player is using
// or the machine's console.
bool protectedTerminal(dev_t rdev) {
    if (rdev == makedev(5, 0) || rdev == makedev(5, 1)) return true;  // /dev/tty, /dev/console
    dev_t controlling = controllingTerminal();
    if (controlling != 0 && controlling == rdev) return true;
    for (int stdFd = 0; stdFd <= 2; ++stdFd) {
        struct stat info {};
        if (isatty(stdFd) && fstat(stdFd, &info) == 0 && info.st_rdev == rdev) return true;
    }
    return listedConsole(rdev);
}

// 38,400 baud 8N1, raw, no flow control of either kind, poll-driven reads.
// Returns an empty string on success.
std::string configure(int fd, DeviceKind kind) {
    termios wanted{};
    if (tcgetattr(fd, &wanted) != 0) return errnoText(errno);
    cfmakeraw(&wanted);
    wanted.c_cflag |= CLOCAL | CREAD | CS8;
    // A three-wire null-modem cable has no handshake lines: CRTSCTS would
    // block every write. XON/XOFF would swallow the bytes 0x11 and 0x13.
    wanted.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
    wanted.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // Time-outs come from poll(); VTIME would only start after a first byte.
    wanted.c_cc[VMIN] = 0;
    wanted.c_cc[VTIME] = 0;
    if (cfsetispeed(&wanted, B38400) != 0 || cfsetospeed(&wanted, B38400) != 0) {
        return errnoText(errno);
    }
    if (tcsetattr(fd, TCSANOW, &wanted) != 0) return errnoText(errno);

    // tcsetattr succeeds if any one change took, so check what the driver kept.
    termios kept{};
    if (tcgetattr(fd, &kept) != 0) return errnoText(errno);
    const tcflag_t controlMask = CSIZE | CSTOPB | PARENB | CRTSCTS | CLOCAL | CREAD;
    const tcflag_t inputMask =
        IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT | PARMRK | IGNBRK | INPCK;
    const tcflag_t localMask = ICANON | ECHO | ECHONL | ISIG | IEXTEN;
    const char* differs = nullptr;
    if ((kept.c_cflag & controlMask) != (wanted.c_cflag & controlMask)) {
        differs = trUtf8("character format or flow control");
    } else if ((kept.c_iflag & inputMask) != (wanted.c_iflag & inputMask)) {
        differs = trUtf8("input processing");
    } else if ((kept.c_oflag & OPOST) != (wanted.c_oflag & OPOST)) {
        differs = trUtf8("output processing");
    } else if ((kept.c_lflag & localMask) != (wanted.c_lflag & localMask)) {
        differs = trUtf8("line editing");
    } else if (kept.c_cc[VMIN] != 0 || kept.c_cc[VTIME] != 0) {
        differs = trUtf8("read timing");
    } else if (kind == DeviceKind::SerialPort &&
               (cfgetispeed(&kept) != B38400 || cfgetospeed(&kept) != B38400)) {
        // A pty has no baud rate; only a real port must honour it.
        differs = trUtf8("speed");
    }
    if (differs)
        return formatted(trUtf8("the device did not accept 38400 baud 8N1 raw (%s)"), differs);

    // Whatever arrived before now belongs to no game of ours.
    tcflush(fd, TCIFLUSH);
    return {};
}

// An open, locked, configured device and what it looked like before.
struct Device {
    UniqueFd fd;
    termios saved{};
    DeviceKind kind = DeviceKind::SerialPort;
    bool lowLatencyAdded = false;
};

// USB adapters hold received bytes back for a latency timer (often 16 ms),
// which every turn of a stop-and-wait exchange pays. Drivers that know the
// low-latency flag shorten it; others (and ptys) simply refuse.
void askForLowLatency(Device& device) {
    serial_struct serial{};
    if (ioctl(device.fd.get(), TIOCGSERIAL, &serial) != 0) return;
    if (serial.flags & ASYNC_LOW_LATENCY) return;
    serial.flags |= ASYNC_LOW_LATENCY;
    device.lowLatencyAdded = ioctl(device.fd.get(), TIOCSSERIAL, &serial) == 0;
}

void giveBackLatency(Device& device) {
    serial_struct serial{};
    if (!device.lowLatencyAdded || ioctl(device.fd.get(), TIOCGSERIAL, &serial) != 0) return;
    serial.flags &= ~ASYNC_LOW_LATENCY;
    ioctl(device.fd.get(), TIOCSSERIAL, &serial);
}

void waitForOutputToLeave(int fd) {
    const Deadline until = Deadline::afterMs(kDrainOnCloseMs);
    int queued = 0;
    while (ioctl(fd, TIOCOUTQ, &queued) == 0 && queued > 0 && !until.passed()) {
        if (waitFor(-1, 0, KeyWake::Ignore, until.remainingMs(kDrainPollMs)) ==
            WaitResult::Closing) {
            return;
        }
    }
}

// Gives the device back as it was found. Failures are ignored: a device that
// has gone away has nothing left to restore.
void release(Device& device) {
    if (!device.fd.valid()) return;
    const int fd = device.fd.get();
    waitForOutputToLeave(fd);
    tcsetattr(fd, TCSANOW, &device.saved);
    giveBackLatency(device);
    ioctl(fd, TIOCNXCL);
    flock(fd, LOCK_UN);
    device.fd.reset();
}

bool openDevice(const std::string& path, Device& device, std::string& error) {
    UniqueFd fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid()) {
        // EBUSY: another program holds the port with TIOCEXCL.
        error = errno == EBUSY ? trUtf8("in use by another program")
                               : formatted(trUtf8("cannot open: %s"), errnoText(errno).c_str());
        return false;
    }
    struct stat info {};
    if (!isatty(fd.get()) || fstat(fd.get(), &info) != 0 || !S_ISCHR(info.st_mode)) {
        error = trUtf8("not a serial device");
        return false;
    }
    if (protectedTerminal(info.st_rdev)) {
        error = trUtf8("the console/controlling terminal; refusing to reconfigure it");
        return false;
    }
    // The lock comes first: TIOCEXCL on a port someone else already holds
    // would be theirs to clear, not ours.
    if (flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        error = errno == EWOULDBLOCK
                    ? trUtf8("in use by another program")
                    : formatted(trUtf8("cannot lock: %s"), errnoText(errno).c_str());
        return false;
    }
    Device opened;
    opened.kind = kindOf(info.st_rdev);
    if (tcgetattr(fd.get(), &opened.saved) != 0) {
        error = formatted(trUtf8("cannot read its settings: %s"), errnoText(errno).c_str());
        return false;
    }
    ioctl(fd.get(), TIOCEXCL);
    opened.fd = std::move(fd);
    if (opened.kind == DeviceKind::SerialPort) askForLowLatency(opened);
    std::string problem = configure(opened.fd.get(), opened.kind);
    if (!problem.empty()) {
        release(opened);
        error = formatted(trUtf8("cannot configure: %s"), problem.c_str());
        return false;
    }
    release(device);
    device = std::move(opened);
    return true;
}

class TtyTransport;

// Every tty line not yet destroyed. Each way out of the process (quitGame, a
// start refused once the port was open, a close after SIGTERM) ends in
// std::exit, which destroys no backend; the devices still open are given
// back from an exit handler instead. A bare pointer, not a container, so
// that nothing about the list is torn down before that handler runs.
TtyTransport* openTransports = nullptr;

void releaseOpenDevices();

class TtyTransport final : public LineTransport {
  public:
    TtyTransport(std::string path, Device device)
        : path_(std::move(path)), device_(std::move(device)) {
        static const bool releasedAtExit = std::atexit(releaseOpenDevices) == 0;
        (void)releasedAtExit;
        next_ = openTransports;
        if (next_) next_->previous_ = this;
        openTransports = this;
    }
    ~TtyTransport() override {
        release(device_);
        if (previous_) {
            previous_->next_ = next_;
        } else {
            openTransports = next_;
        }
        if (next_) next_->previous_ = previous_;
    }
    TtyTransport(const TtyTransport&) = delete;
    TtyTransport& operator=(const TtyTransport&) = delete;

    TtyTransport* next() const { return next_; }
    void giveBack() { release(device_); }

    int fd() const override { return device_.fd.get(); }

    ssize_t readSome(std::uint8_t* into, std::size_t capacity) override {
        return read(device_.fd.get(), into, capacity);
    }

    ssize_t writeSome(const std::uint8_t* bytes, std::size_t count) override {
        return write(device_.fd.get(), bytes, count);
    }

    WaitResult seek(const Deadline& until, KeyWake keyWake) override {
        for (;;) {
            std::uint64_t now = monotonicMs();
            if (now >= nextReopenMs_) {
                nextReopenMs_ = now + kReopenIntervalMs;
                std::string ignored;
                if (openDevice(path_, device_, ignored)) return WaitResult::Ready;
                now = monotonicMs();
            }
            if (until.passed()) return WaitResult::TimedOut;
            int pauseMs = nextReopenMs_ > now ? static_cast<int>(nextReopenMs_ - now) : 0;
            WaitResult result = waitFor(-1, 0, keyWake, until.remainingMs(pauseMs));
            if (result != WaitResult::TimedOut) return result;
        }
    }

    void drop() override {
        release(device_);
        nextReopenMs_ = monotonicMs() + kReopenIntervalMs;
    }

    InputFlush setup() override {
        if (!device_.fd.valid()) return InputFlush::Kept;
        // No one to tell about a failure here: a device that refuses now
        // also fails its next read, which is where the loss is noticed.
        configure(device_.fd.get(), device_.kind);
        return InputFlush::Dropped;
    }

  private:
    std::string path_;
    Device device_;
    std::uint64_t nextReopenMs_ = 0;
    TtyTransport* previous_ = nullptr;
    TtyTransport* next_ = nullptr;
};

void releaseOpenDevices() {
    for (TtyTransport* transport = openTransports; transport; transport = transport->next()) {
        transport->giveBack();
    }
}

}  // namespace

std::unique_ptr<LineSurface> openTtyLine(const std::string& path, std::string& error) {
    Device device;
    if (!openDevice(path, device, error)) return nullptr;
    return makeStreamLine(std::make_unique<TtyTransport>(path, std::move(device)));
}

}  // namespace platform
