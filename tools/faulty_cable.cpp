// faulty-cable: joins two stations through a line that misbehaves on
// purpose. Each byte that crosses it may be dropped, damaged (one bit
// flipped, as noise on a serial line does), sent twice, or held back with
// everything behind it (a stalled line); a single byte can be damaged or
// lost right after a chosen text, to aim one fault at one place; the line
// can also be cut for good after a number of bytes, after a chosen text
// has crossed, or when SIGUSR1 comes. Every fault and every cut is logged,
// one line each, and so may be every text the stations sent, so that a run
// can be told from its log.
//
// The two stations reach the cable either as two TCP clients (one listener
// for each) or through two pseudo-terminal pairs whose slave ends are linked
// at given paths. After a cut the cable takes new stations again: TCP
// listeners stay open, pty pairs are made afresh behind the same links.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/socket.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

// A station that never reads must not make the cable grow without bound;
// past this, bytes are lost as on a cable with nobody listening.
constexpr std::size_t kQueueLimitBytes = 64 * 1024;
// A cut that waits for queued bytes to go out gives up waiting after this.
constexpr int kCutDrainLimitMs = 2000;
constexpr std::size_t kReadChunkBytes = 4096;

[[noreturn]] void usageError(const std::string& message) {
    std::fprintf(stderr, "faulty-cable: %s (see --help)\n", message.c_str());
    std::exit(2);
}

const char kUsage[] =
    "usage: faulty-cable (--listen-a [HOST:]PORT --listen-b [HOST:]PORT | --pty-a PATH --pty-b "
    "PATH)\n"
    "                    [--drop R] [--corrupt R] [--duplicate R] [--delay R:MAXMS]\n"
    "                    [--stall-after-text TEXT:MS] [--drop-byte C|0xHH]\n"
    "                    [--damage-after-text TEXT] [--drop-after-text TEXT] [--log-texts]\n"
    "                    [--cut-after-bytes N] [--cut-after-text TEXT] [--cut-on-signal]\n"
    "                    [--seed S] [--log FILE]\n"
    "\n"
    "Joins station a and station b. Rates R are per byte, as a fraction (0.01) or a\n"
    "percentage (1%). A delayed byte holds back the bytes behind it for 1..MAXMS ms.\n"
    "--stall-after-text holds back the byte after each crossing of TEXT for MS ms;\n"
    "--drop-byte loses every byte of that value.\n"
    "--damage-after-text changes the byte after the first crossing of TEXT, either way,\n"
    "into another printable one (a digit or letter into the next of its kind, any\n"
    "other byte into '?', a '?' into '!'); --drop-after-text loses that byte.\n"
    "Each happens once.\n"
    "--log-texts logs every text that crosses as it arrives: the printable bytes\n"
    "before each '#', from the last '#', '*', '$', '&' or unprintable byte.\n"
    "TCP: PORT 0 picks a free port; HOST defaults to 127.0.0.1. The first line on\n"
    "standard output names the ports or pty paths once the cable is ready.\n"
    "Cuts close both sides; the cable then takes new stations again.\n"
    "SIGUSR1 cuts (with --cut-on-signal); SIGTERM or SIGINT ends the run with a summary.\n";

std::uint64_t nowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000u +
           static_cast<std::uint64_t>(now.tv_nsec / 1000000);
}

// ---------------------------------------------------------------- options

struct FaultRates {
    double drop = 0;
    double corrupt = 0;
    double duplicate = 0;
    double delay = 0;
    int maxDelayMs = 0;
    // Every time this text has crossed, the byte after it is held back
    // stallMs: a stall at a chosen place, to show what one does there.
    std::string stallAfterText;
    int stallMs = 0;
    // Every byte of this value is lost (-1: none), to show what losing one
    // kind of byte (an acknowledgement, say) does.
    int dropByte = -1;
    // The byte after the first crossing of these texts is damaged, or lost,
    // once: one fault at a chosen place, whichever station sends it.
    std::string damageAfterText;
    std::string dropAfterText;
    bool logTexts = false;
};

enum class EndKind { Tcp, Pty };

struct Options {
    EndKind kind = EndKind::Tcp;
    std::string endA;  // [HOST:]PORT or a path
    std::string endB;
    FaultRates rates;
    long long cutAfterBytes = -1;
    std::string cutAfterText;
    bool cutOnSignal = false;
    std::uint64_t seed = 1;
    std::string logPath;
};

double parseRate(const std::string& option, const std::string& text) {
    std::string digits = text;
    double scale = 1.0;
    if (!digits.empty() && digits.back() == '%') {
        digits.pop_back();
        scale = 0.01;
    }
    char* end = nullptr;
    errno = 0;
    const double value = std::strtod(digits.c_str(), &end);
    if (digits.empty() || *end != '\0' || errno != 0 || value < 0) {
        usageError(option + ": not a rate: '" + text + "'");
    }
    const double rate = value * scale;
    if (rate > 1.0) usageError(option + ": a rate cannot exceed 1 (100%): '" + text + "'");
    return rate;
}

long long parseCount(const std::string& option, const std::string& text, long long largest) {
    char* end = nullptr;
    errno = 0;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || errno != 0 || value < 0 || value > largest) {
        usageError(option + ": not a number from 0 to " + std::to_string(largest) + ": '" + text +
                   "'");
    }
    return value;
}

Options parseOptions(int argc, char** argv) {
    Options options;
    bool tcpGiven = false;
    bool ptyGiven = false;
    std::vector<std::string> args(argv + 1, argv + argc);
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& option = args[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (option == "--cut-on-signal") {
            options.cutOnSignal = true;
            continue;
        }
        if (option == "--log-texts") {
            options.rates.logTexts = true;
            continue;
        }
        if (i + 1 >= args.size()) usageError(option + " needs a value");
        const std::string& value = args[++i];
        if (option == "--listen-a" || option == "--listen-b") {
            tcpGiven = true;
            (option == "--listen-a" ? options.endA : options.endB) = value;
        } else if (option == "--pty-a" || option == "--pty-b") {
            ptyGiven = true;
            (option == "--pty-a" ? options.endA : options.endB) = value;
        } else if (option == "--drop") {
            options.rates.drop = parseRate(option, value);
        } else if (option == "--corrupt") {
            options.rates.corrupt = parseRate(option, value);
        } else if (option == "--duplicate") {
            options.rates.duplicate = parseRate(option, value);
        } else if (option == "--delay") {
            const std::size_t colon = value.find(':');
            if (colon == std::string::npos)
                usageError("--delay wants RATE:MAXMS, got '" + value + "'");
            options.rates.delay = parseRate(option, value.substr(0, colon));
            options.rates.maxDelayMs =
                static_cast<int>(parseCount(option, value.substr(colon + 1), 60000));
            if (options.rates.maxDelayMs == 0 && options.rates.delay > 0) {
                usageError("--delay: MAXMS must be at least 1");
            }
        } else if (option == "--stall-after-text") {
            const std::size_t colon = value.rfind(':');
            if (colon == std::string::npos || colon == 0) {
                usageError("--stall-after-text wants TEXT:MS, got '" + value + "'");
            }
            options.rates.stallAfterText = value.substr(0, colon);
            options.rates.stallMs =
                static_cast<int>(parseCount(option, value.substr(colon + 1), 60000));
        } else if (option == "--drop-byte") {
            if (value.size() == 1) {
                options.rates.dropByte = static_cast<unsigned char>(value[0]);
            } else if (value.size() > 2 && value.compare(0, 2, "0x") == 0) {
                char* end = nullptr;
                const long byte = std::strtol(value.c_str() + 2, &end, 16);
                if (*end != '\0' || byte < 0 || byte > 255) {
                    usageError("--drop-byte: not a byte: '" + value + "'");
                }
                options.rates.dropByte = static_cast<int>(byte);
            } else {
                usageError("--drop-byte wants one character or 0xHH, got '" + value + "'");
            }
        } else if (option == "--damage-after-text" || option == "--drop-after-text") {
            if (value.empty()) usageError(option + " needs a non-empty text");
            (option == "--damage-after-text" ? options.rates.damageAfterText
                                             : options.rates.dropAfterText) = value;
        } else if (option == "--cut-after-bytes") {
            options.cutAfterBytes = parseCount(option, value, 1LL << 40);
        } else if (option == "--cut-after-text") {
            if (value.empty()) usageError("--cut-after-text needs a non-empty text");
            options.cutAfterText = value;
        } else if (option == "--seed") {
            options.seed = static_cast<std::uint64_t>(parseCount(option, value, 1LL << 62));
        } else if (option == "--log") {
            options.logPath = value;
        } else {
            usageError("unknown option " + option);
        }
    }
    if (tcpGiven == ptyGiven) usageError("give either --listen-a/--listen-b or --pty-a/--pty-b");
    if (options.endA.empty() || options.endB.empty()) usageError("both ends, a and b, are needed");
    options.kind = tcpGiven ? EndKind::Tcp : EndKind::Pty;
    const FaultRates& r = options.rates;
    if (r.drop + r.corrupt + r.duplicate + r.delay > 1.0) {
        usageError("the fault rates add up to more than 1");
    }
    return options;
}

// ---------------------------------------------------------------- the log

class Log {
  public:
    explicit Log(const std::string& path) {
        if (path.empty()) return;
        file_ = std::fopen(path.c_str(), "w");
        if (!file_) {
            std::fprintf(stderr, "faulty-cable: --log %s: %s\n", path.c_str(),
                         std::strerror(errno));
            std::exit(1);
        }
    }
    Log(const Log&) = delete;
    Log& operator=(const Log&) = delete;
    ~Log() {
        if (file_) std::fclose(file_);
    }

    // Each line is flushed at once: tests watch the log while the cable runs.
    [[gnu::format(printf, 2, 3)]] void line(const char* format, ...) {
        if (!file_) return;
        va_list args;
        va_start(args, format);
        std::vfprintf(file_, format, args);
        va_end(args);
        std::fputc('\n', file_);
        std::fflush(file_);
    }

  private:
    std::FILE* file_ = nullptr;
};

// ---------------------------------------------------------------- signals

int signalPipe[2] = {-1, -1};

void onSignal(int signalNumber) {
    const int savedErrno = errno;
    const char code = signalNumber == SIGUSR1 ? 'c' : 'q';
    const ssize_t ignored = write(signalPipe[1], &code, 1);
    (void)ignored;
    errno = savedErrno;
}

void installSignals() {
    if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        std::perror("faulty-cable: pipe");
        std::exit(1);
    }
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signalNumber : {SIGUSR1, SIGTERM, SIGINT, SIGHUP}) {
        sigaction(signalNumber, &action, nullptr);
    }
    signal(SIGPIPE, SIG_IGN);
}

// ---------------------------------------------------------------- faults

struct Pending {
    std::uint8_t byte;
    std::uint64_t releaseMs;  // not before this; bytes behind it wait too
};

enum class Fault { None, Drop, Corrupt, Duplicate, Delay, Damage };

struct FaultCounts {
    std::uint64_t drop = 0;
    std::uint64_t corrupt = 0;
    std::uint64_t duplicate = 0;
    std::uint64_t delay = 0;
    std::uint64_t stall = 0;
};

// Which of the faults aimed after a text has been taken by a direction: the
// first crossing either way claims it, so that it happens once in all.
struct AimedClaims {
    bool damage = false;
    bool drop = false;
};

// A longer text cannot be one of the stations' frames (their receive
// buffer holds 255 bytes): only its end is logged.
constexpr std::size_t kLongestLoggedText = 255;

bool endsWith(const std::string& recent, const std::string& text) {
    return !text.empty() && recent.size() >= text.size() &&
           recent.compare(recent.size() - text.size(), text.size(), text) == 0;
}

// Damaged into a byte of the same kind where there is one, so that the
// damage reads as a plausible frame and only the comparison of its two
// copies can tell.
std::uint8_t printableOther(std::uint8_t byte) {
    if (byte >= '0' && byte <= '9') return static_cast<std::uint8_t>(byte == '9' ? '0' : byte + 1);
    if (byte >= 'A' && byte <= 'Z') return static_cast<std::uint8_t>(byte == 'Z' ? 'A' : byte + 1);
    if (byte >= 'a' && byte <= 'z') return static_cast<std::uint8_t>(byte == 'z' ? 'a' : byte + 1);
    return byte == '?' ? '!' : '?';
}

// The bytes that end a text on the stations' line without belonging to it.
bool endsText(std::uint8_t byte) {
    return byte < 0x20 || byte > 0x7E || byte == '*' || byte == '$' || byte == '&';
}

// One way along the cable. Its faults come from its own generator, so that
// a seed gives each direction the same faults at the same byte numbers
// however the two directions' traffic interleaves.
class Direction {
  public:
    Direction(const char* name, std::uint64_t seed) : name_(name), random_(seed) {}

    const char* name() const { return name_; }
    std::deque<Pending>& queue() { return queue_; }
    std::uint64_t bytesIn() const { return bytesIn_; }
    std::uint64_t overflowed() const { return overflowed_; }

    // A new session starts with an empty line.
    void reset() {
        queue_.clear();
        recent_.clear();
        text_.clear();
        stallNext_ = false;
        damageNext_ = false;
        dropNext_ = false;
    }

    // Takes bytes from the source side through the faults into the queue.
    // `accept` is asked after every byte put in the queue whether the line
    // may go on; once it says no, the rest of the bytes are not taken.
    template <typename Accept>
    void take(const std::uint8_t* bytes, std::size_t count, const FaultRates& rates,
              FaultCounts& counts, AimedClaims& claims, Log& log, Accept accept) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::uint8_t byte = bytes[i];
            const std::uint64_t number = bytesIn_++;
            std::uint64_t now = nowMs();
            if (stallNext_) {
                stallNext_ = false;
                ++counts.stall;
                log.line("%s %llu stall 0x%02X %dms", name_,
                         static_cast<unsigned long long>(number), byte, rates.stallMs);
                now += static_cast<std::uint64_t>(rates.stallMs);
            }
            const Line line{rates, claims, log, number};
            Fault fault = chooseFault(rates, byte);
            // An aimed fault stands in for the drawn one; the draw is made
            // all the same, so that the seed's faults stay at their bytes.
            if (dropNext_) {
                dropNext_ = false;
                fault = Fault::Drop;
            } else if (damageNext_) {
                damageNext_ = false;
                fault = Fault::Damage;
            }
            switch (fault) {
                case Fault::None:
                    if (!put(byte, now, line, accept)) return;
                    break;
                case Fault::Drop:
                    ++counts.drop;
                    log.line("%s %llu drop 0x%02X", name_, static_cast<unsigned long long>(number),
                             byte);
                    break;
                case Fault::Corrupt:
                case Fault::Damage: {
                    std::uint8_t damaged = printableOther(byte);
                    if (fault == Fault::Corrupt) {
                        const auto bit = std::uniform_int_distribution<int>(0, 7)(random_);
                        damaged = static_cast<std::uint8_t>(byte ^ (1u << bit));
                    }
                    ++counts.corrupt;
                    log.line("%s %llu corrupt 0x%02X>0x%02X", name_,
                             static_cast<unsigned long long>(number), byte, damaged);
                    if (!put(damaged, now, line, accept)) return;
                    break;
                }
                case Fault::Duplicate:
                    ++counts.duplicate;
                    log.line("%s %llu duplicate 0x%02X", name_,
                             static_cast<unsigned long long>(number), byte);
                    if (!put(byte, now, line, accept) || !put(byte, now, line, accept)) return;
                    break;
                case Fault::Delay: {
                    const int delayMs =
                        std::uniform_int_distribution<int>(1, rates.maxDelayMs)(random_);
                    ++counts.delay;
                    log.line("%s %llu delay 0x%02X %dms", name_,
                             static_cast<unsigned long long>(number), byte, delayMs);
                    if (!put(byte, now + static_cast<std::uint64_t>(delayMs), line, accept)) {
                        return;
                    }
                    break;
                }
            }
        }
    }

  private:
    // What a byte put on the line is watched for, and where it came in.
    struct Line {
        const FaultRates& rates;
        AimedClaims& claims;
        Log& log;
        std::uint64_t number;
    };

    Fault chooseFault(const FaultRates& rates, std::uint8_t byte) {
        if (byte == rates.dropByte) return Fault::Drop;
        const double draw = std::uniform_real_distribution<double>(0.0, 1.0)(random_);
        double bound = rates.drop;
        if (draw < bound) return Fault::Drop;
        bound += rates.corrupt;
        if (draw < bound) return Fault::Corrupt;
        bound += rates.duplicate;
        if (draw < bound) return Fault::Duplicate;
        bound += rates.delay;
        if (draw < bound) return Fault::Delay;
        return Fault::None;
    }

    template <typename Accept>
    bool put(std::uint8_t byte, std::uint64_t releaseMs, const Line& line, Accept accept) {
        if (queue_.size() >= kQueueLimitBytes) {
            ++overflowed_;
            return true;
        }
        queue_.push_back({byte, releaseMs});
        watch(byte, line);
        return accept(byte);
    }

    // The texts are watched in what crosses, faults included: that is what
    // the far station reads.
    void watch(std::uint8_t byte, const Line& line) {
        const FaultRates& rates = line.rates;
        if (rates.logTexts) {
            if (byte == '#') {
                if (!text_.empty()) {
                    line.log.line("%s %llu text %s", name_,
                                  static_cast<unsigned long long>(line.number), text_.c_str());
                }
                text_.clear();
            } else if (endsText(byte)) {
                text_.clear();
            } else {
                if (text_.size() == kLongestLoggedText) text_.erase(0, 1);
                text_.push_back(static_cast<char>(byte));
            }
        }
        const std::size_t longest =
            std::max({rates.stallAfterText.size(), rates.damageAfterText.size(),
                      rates.dropAfterText.size()});
        if (longest == 0) return;
        recent_.push_back(static_cast<char>(byte));
        if (recent_.size() > longest) recent_.erase(0, 1);
        if (endsWith(recent_, rates.stallAfterText)) stallNext_ = true;
        if (!line.claims.damage && endsWith(recent_, rates.damageAfterText)) {
            line.claims.damage = true;
            damageNext_ = true;
        }
        if (!line.claims.drop && endsWith(recent_, rates.dropAfterText)) {
            line.claims.drop = true;
            dropNext_ = true;
        }
    }

    const char* name_;
    std::mt19937_64 random_;
    std::deque<Pending> queue_;
    std::uint64_t bytesIn_ = 0;
    std::uint64_t overflowed_ = 0;  // lost because the sink took nothing
    std::string recent_;            // the last bytes put in, for the texts after which faults come
    std::string text_;              // the text crossing now, for --log-texts
    bool stallNext_ = false;
    bool damageNext_ = false;
    bool dropNext_ = false;
};

// ---------------------------------------------------------------- the ends

void setNonBlocking(int fd) {
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void closeFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

struct Side {
    char name = 'a';
    std::string endpoint;  // as given on the command line
    int listener = -1;     // TCP
    int fd = -1;           // the connected socket, or the pty master
    int ptySlave = -1;     // held open: a station closing its end is not a hang-up
    std::string slavePath;
};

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
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    shown = host + ":" + std::to_string(ntohs(address.sin_port));
    return fd;
}

// A fresh pty pair, raw from the start so that nothing is echoed back into
// the cable before a station opens its end, linked at the side's path.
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
    unlink(temporary.c_str());
    if (side.slavePath.empty() || symlink(side.slavePath.c_str(), temporary.c_str()) != 0 ||
        rename(temporary.c_str(), side.endpoint.c_str()) != 0) {
        std::fprintf(stderr, "faulty-cable: cannot link %s: %s\n", side.endpoint.c_str(),
                     std::strerror(errno));
        close(master);
        close(slave);
        return false;
    }
    side.fd = master;
    side.ptySlave = slave;
    log.line("pty %c %s -> %s", side.name, side.endpoint.c_str(), side.slavePath.c_str());
    return true;
}

// ---------------------------------------------------------------- the cable

class Cable {
  public:
    explicit Cable(Options options) : options_(std::move(options)), log_(options_.logPath) {
        sides_[0].name = 'a';
        sides_[0].endpoint = options_.endA;
        sides_[1].name = 'b';
        sides_[1].endpoint = options_.endB;
    }

    int run() {
        if (!open()) return 1;
        for (;;) {
            if (cutPending_ && (drained() || nowMs() >= cutDeadlineMs_)) cut(cutReason_);
            std::vector<pollfd> set;
            set.push_back({signalPipe[0], POLLIN, 0});
            std::array<int, 2> listenerSlot{-1, -1};
            std::array<int, 2> fdSlot{-1, -1};
            for (int s = 0; s < 2; ++s) {
                Side& side = sides_[s];
                if (side.listener >= 0 && side.fd < 0) {
                    listenerSlot[s] = static_cast<int>(set.size());
                    set.push_back({side.listener, POLLIN, 0});
                }
                if (side.fd >= 0) {
                    short events = cutPending_ ? 0 : POLLIN;
                    if (readyToSend(towards(s))) events |= POLLOUT;
                    fdSlot[s] = static_cast<int>(set.size());
                    set.push_back({side.fd, events, 0});
                }
            }
            const int ready = poll(set.data(), set.size(), waitMs());
            if (ready < 0 && errno != EINTR) {
                std::perror("faulty-cable: poll");
                return 1;
            }
            if (ready <= 0) {
                sendAll();
                continue;
            }
            if (set[0].revents) {
                char codes[16];
                const ssize_t got = read(signalPipe[0], codes, sizeof codes);
                for (ssize_t i = 0; i < got; ++i) {
                    if (codes[i] == 'q') return finish();
                    if (codes[i] == 'c') {
                        if (options_.cutOnSignal) {
                            cut("signal");
                        } else {
                            log_.line("signal ignored (no --cut-on-signal)");
                        }
                    }
                }
                continue;  // the slots may be stale after a cut
            }
            for (int s = 0; s < 2; ++s) {
                if (listenerSlot[s] >= 0 && set[listenerSlot[s]].revents) acceptOn(s);
            }
            for (int s = 0; s < 2; ++s) {
                if (fdSlot[s] < 0 || sides_[s].fd < 0) continue;
                const short revents = set[fdSlot[s]].revents;
                if (cutPending_ && (revents & (POLLHUP | POLLERR))) {
                    cut(cutReason_);  // the line goes anyway: do not wait for it
                    break;
                }
                if (!cutPending_ && (revents & (POLLIN | POLLHUP | POLLERR))) readFrom(s);
            }
            sendAll();
        }
    }

  private:
    Direction& from(int s) { return s == 0 ? aToB_ : bToA_; }
    Direction& towards(int s) { return s == 0 ? bToA_ : aToB_; }
    int sinkOf(const Direction& direction) const { return &direction == &aToB_ ? 1 : 0; }

    bool open() {
        if (options_.kind == EndKind::Tcp) {
            std::string shown[2];
            for (int s = 0; s < 2; ++s)
                sides_[s].listener = openListener(sides_[s].endpoint, shown[s]);
            log_.line("listening a=%s b=%s", shown[0].c_str(), shown[1].c_str());
            std::printf("listening a=%s b=%s\n", shown[0].c_str(), shown[1].c_str());
        } else {
            for (Side& side : sides_) {
                if (!makePtyPair(side, log_)) return false;
            }
            beginSession();
            std::printf("pty a=%s b=%s\n", sides_[0].endpoint.c_str(), sides_[1].endpoint.c_str());
        }
        std::fflush(stdout);
        return true;
    }

    void beginSession() {
        ++sessions_;
        sessionActive_ = true;
        sessionBytes_ = {0, 0};
        log_.line("session %d open", sessions_);
        if (!triggerSpent_ && options_.cutAfterBytes == 0) armCut("after 0 bytes");
    }

    void acceptOn(int s) {
        Side& side = sides_[s];
        const int fd = accept4(side.listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        const int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        side.fd = fd;
        log_.line("station %c connected", side.name);
        if (sides_[0].fd >= 0 && sides_[1].fd >= 0) beginSession();
    }

    void readFrom(int s) {
        std::uint8_t bytes[kReadChunkBytes];
        const ssize_t got = read(sides_[s].fd, bytes, sizeof bytes);
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return;
        if (got <= 0) {
            hangUp(s);
            return;
        }
        // Before both stations are there the cable leads nowhere.
        if (!sessionActive_) return;
        Direction& direction = from(s);
        direction.take(bytes, static_cast<std::size_t>(got), options_.rates, counts_, claims_, log_,
                       [this, s](std::uint8_t byte) { return passed(s, byte); });
    }

    // Every byte put on the line is counted here; a cut trigger that is
    // reached stops the line taking more.
    bool passed(int s, std::uint8_t byte) {
        ++sessionBytes_[s];
        ++bytesTotal_;
        if (triggerSpent_) return true;
        if (options_.cutAfterBytes >= 0 &&
            bytesTotal_ >= static_cast<std::uint64_t>(options_.cutAfterBytes)) {
            armCut("after " + std::to_string(options_.cutAfterBytes) + " bytes");
            return false;
        }
        if (!options_.cutAfterText.empty()) {
            std::string& recent = recentText_[s];
            recent.push_back(static_cast<char>(byte));
            if (recent.size() > options_.cutAfterText.size()) recent.erase(0, 1);
            if (recent == options_.cutAfterText) {
                armCut(std::string("after text ") + (s == 0 ? "a>b" : "b>a") + " '" +
                       options_.cutAfterText + "'");
                return false;
            }
        }
        return true;
    }

    // The bytes already on the line arrive; then the line goes.
    void armCut(const std::string& reason) {
        triggerSpent_ = true;
        cutPending_ = true;
        cutReason_ = reason;
        cutDeadlineMs_ = nowMs() + kCutDrainLimitMs;
    }

    bool drained() { return aToB_.queue().empty() && bToA_.queue().empty(); }

    void cut(const std::string& reason) {
        ++cuts_;
        log_.line("cut session %d (%s) after a>b %llu b>a %llu bytes", sessions_, reason.c_str(),
                  static_cast<unsigned long long>(sessionBytes_[0]),
                  static_cast<unsigned long long>(sessionBytes_[1]));
        cutPending_ = false;
        closeSession();
        if (options_.kind == EndKind::Pty) {
            for (Side& side : sides_) {
                if (!makePtyPair(side, log_)) std::exit(1);
            }
            beginSession();
        }
    }

    void closeSession() {
        aToB_.reset();
        bToA_.reset();
        recentText_[0].clear();
        recentText_[1].clear();
        for (Side& side : sides_) {
            closeFd(side.fd);
            closeFd(side.ptySlave);
        }
        sessionActive_ = false;
    }

    // A station left: its partner loses the line too, as over a direct
    // connection, once what was already on its way has arrived.
    void hangUp(int s) {
        Side& side = sides_[s];
        if (options_.kind == EndKind::Pty) {
            // The cable holds both slave ends open, so this is the pty itself
            // failing: start over with fresh pairs.
            cut(std::string("pty ") + side.name + " failed");
            return;
        }
        closeFd(side.fd);
        towards(s).queue().clear();
        if (!sessionActive_) {
            log_.line("station %c left before its partner came", side.name);
            return;
        }
        log_.line("session %d closed: station %c hung up", sessions_, side.name);
        // Its last words (a give-up, say) still reach the partner, held-back
        // bytes included.
        sendReady(from(s), ReleaseCheck::Ignore);
        closeSession();
    }

    bool readyToSend(Direction& direction) {
        return !direction.queue().empty() && direction.queue().front().releaseMs <= nowMs() &&
               sides_[sinkOf(direction)].fd >= 0;
    }

    // Until the next held-back byte is due; bytes already due wait for
    // their sink to take them (POLLOUT).
    int waitMs() {
        if (cutPending_ && drained()) return 0;
        const std::uint64_t now = nowMs();
        std::uint64_t soonest = UINT64_MAX;
        for (Direction* direction : {&aToB_, &bToA_}) {
            if (!direction->queue().empty() && direction->queue().front().releaseMs > now) {
                soonest = std::min(soonest, direction->queue().front().releaseMs);
            }
        }
        if (cutPending_) soonest = std::min(soonest, cutDeadlineMs_);
        if (soonest == UINT64_MAX) return -1;
        return soonest <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(soonest - now, 1000));
    }

    void sendAll() {
        sendReady(aToB_, ReleaseCheck::Honour);
        sendReady(bToA_, ReleaseCheck::Honour);
    }

    enum class ReleaseCheck { Honour, Ignore };

    void sendReady(Direction& direction, ReleaseCheck check) {
        const int sink = sinkOf(direction);
        std::deque<Pending>& queue = direction.queue();
        const std::uint64_t now = nowMs();
        while (!queue.empty() && sides_[sink].fd >= 0) {
            std::uint8_t chunk[kReadChunkBytes];
            std::size_t length = 0;
            for (const Pending& pending : queue) {
                if (length == sizeof chunk) break;
                if (check == ReleaseCheck::Honour && pending.releaseMs > now) break;
                chunk[length++] = pending.byte;
            }
            if (length == 0) return;
            const ssize_t wrote = write(sides_[sink].fd, chunk, length);
            if (wrote > 0) {
                queue.erase(queue.begin(), queue.begin() + wrote);
                continue;
            }
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            if (check == ReleaseCheck::Ignore) return;
            hangUp(sink);
            return;
        }
    }

    int finish() {
        log_.line(
            "summary sessions=%d a>b=%llu b>a=%llu drop=%llu corrupt=%llu duplicate=%llu "
            "delay=%llu stall=%llu cuts=%d overflowed=%llu",
            sessions_, static_cast<unsigned long long>(aToB_.bytesIn()),
            static_cast<unsigned long long>(bToA_.bytesIn()),
            static_cast<unsigned long long>(counts_.drop),
            static_cast<unsigned long long>(counts_.corrupt),
            static_cast<unsigned long long>(counts_.duplicate),
            static_cast<unsigned long long>(counts_.delay),
            static_cast<unsigned long long>(counts_.stall), cuts_,
            static_cast<unsigned long long>(aToB_.overflowed() + bToA_.overflowed()));
        closeSession();
        for (Side& side : sides_) {
            closeFd(side.listener);
            if (options_.kind == EndKind::Pty) unlink(side.endpoint.c_str());
        }
        return 0;
    }

    Options options_;
    Log log_;
    std::array<Side, 2> sides_;
    Direction aToB_{"a>b", options_.seed * 2 + 1};
    Direction bToA_{"b>a", options_.seed * 2 + 2};
    FaultCounts counts_;
    AimedClaims claims_;
    std::array<std::uint64_t, 2> sessionBytes_{0, 0};
    std::array<std::string, 2> recentText_;
    std::uint64_t bytesTotal_ = 0;
    int sessions_ = 0;
    int cuts_ = 0;
    bool sessionActive_ = false;
    bool triggerSpent_ = false;
    bool cutPending_ = false;
    std::string cutReason_;
    std::uint64_t cutDeadlineMs_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
    Options options = parseOptions(argc, argv);
    installSignals();
    Cable cable(std::move(options));
    return cable.run();
}
