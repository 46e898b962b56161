/*
 * Moves bytes between two stations in a single-threaded poll loop, with one Direction for each
 * way. A station's bytes pass through its Direction's faults into a queue, and the queue is
 * written to the opposite side once the release times allow. Byte and text triggers arm a cut,
 * which stops further reading and lets the queues drain before the session closes, while a signal
 * cuts at once. Closing a session puts its descriptors back to -1, and the next loop pass works
 * out from those what to poll.
 */
#include "tools/faulty_cable/cable.h"

#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "tools/faulty_cable/clock.h"
#include "tools/faulty_cable/ends.h"
#include "tools/faulty_cable/faults.h"
#include "tools/faulty_cable/log.h"
#include "tools/faulty_cable/signals.h"

namespace faulty_cable {

namespace {

// A cut that waits for queued bytes to go out gives up waiting after this.
constexpr int kCutDrainLimitMs = 2000;
constexpr std::size_t kReadChunkBytes = 4096;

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
            // Done before the poll set is built, because a cut closes or replaces the descriptors
            // that set would hold. A cut armed at 10000 ms happens as soon as both queues are
            // empty, or at 12000 ms if a station does not read.
            if (cutPending_ && (drained() || nowMs() >= cutDeadlineMs_)) cut(cutReason_);
            std::vector<pollfd> set;
            set.push_back({signalPipe[0], POLLIN, 0});
            std::array<int, 2> listenerSlot{-1, -1};
            std::array<int, 2> fdSlot{-1, -1};
            for (int s = 0; s < 2; ++s) {
                Side& side = sides_[s];
                // A listener is polled only while its side has no station, so a second caller
                // waits in the backlog until the first has gone.
                if (side.listener >= 0 && side.fd < 0) {
                    listenerSlot[s] = static_cast<int>(set.size());
                    set.push_back({side.listener, POLLIN, 0});
                }
                if (side.fd >= 0) {
                    // Taking no more input lets the queues empty ahead of the cut. poll still
                    // reports POLLHUP and POLLERR with no events asked for.
                    short events = cutPending_ ? 0 : POLLIN;
                    // POLLOUT is asked for only when the head byte is due; a writable sink would
                    // otherwise wake the loop at once, again and again, for a byte still held
                    // back.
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
            // A timeout usually means that a held-back byte has come due, so the queues are tried
            // before the set is rebuilt.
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
                // Side a's hang-up, handled earlier in this same pass, may already have closed
                // side b's socket.
                if (fdSlot[s] < 0 || sides_[s].fd < 0) continue;
                const short revents = set[fdSlot[s]].revents;
                if (cutPending_ && (revents & (POLLHUP | POLLERR))) {
                    cut(cutReason_);  // the line goes anyway: do not wait for it
                    break;
                }
                // A hang-up or error also goes through read(), which hands over what is still
                // buffered before it reports the end.
                if (!cutPending_ && (revents & (POLLIN | POLLHUP | POLLERR))) readFrom(s);
            }
            sendAll();
        }
    }

  private:
    // from(s) is the way that station s feeds and towards(s) the way it receives: from(0) is
    // aToB_, and its sink is side 1.
    Direction& from(int s) { return s == 0 ? aToB_ : bToA_; }
    Direction& towards(int s) { return s == 0 ? bToA_ : aToB_; }
    // Compares addresses, so it must be given one of the two members themselves; a copy would be
    // taken for bToA_.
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
            // Both pty masters exist from here on, so the session starts without waiting for
            // anyone to connect.
            beginSession();
            std::printf("pty a=%s b=%s\n", sides_[0].endpoint.c_str(), sides_[1].endpoint.c_str());
        }
        // Standard output is fully buffered when it is a pipe, and a program waiting for the
        // banner would not see it without this.
        std::fflush(stdout);
        return true;
    }

    void beginSession() {
        ++sessions_;
        sessionActive_ = true;
        sessionBytes_ = {0, 0};
        log_.line("session %d open", sessions_);
        // passed() runs only after a byte has been queued, so a limit of zero has to be armed
        // here.
        if (!triggerSpent_ && options_.cutAfterBytes == 0) armCut("after 0 bytes");
    }

    void acceptOn(int s) {
        Side& side = sides_[s];
        // The socket must not block: readFrom() and sendReady() both count on EAGAIN to get back
        // to the loop.
        const int fd = accept4(side.listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;
        const int yes = 1;
        setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &yes, sizeof yes);
        side.fd = fd;
        log_.line("station %c connected", side.name);
        if (sides_[0].fd >= 0 && sides_[1].fd >= 0) beginSession();
    }

    // Reads even when no session is active, so that a lone station's departure is noticed; what it
    // sent is thrown away.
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
        // Called through take() for each byte that enters a queue: a duplicated byte counts twice,
        // a dropped or overflowed one not at all.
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
            // Keeps a window as long as the wanted text. For "AB", the bytes X, A, B leave "X",
            // "XA" and then "AB", which matches even when the bytes came in separate reads.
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
        // Not set back anywhere, so a byte or text trigger fires once in a run and later sessions
        // go on without it.
        triggerSpent_ = true;
        cutPending_ = true;
        cutReason_ = reason;
        cutDeadlineMs_ = nowMs() + kCutDrainLimitMs;
    }

    bool drained() { return aToB_.queue().empty() && bToA_.queue().empty(); }

    void cut(const std::string& reason) {
        ++cuts_;
        // Logged before the session is closed and reopened, since beginSession() raises the
        // session number and zeroes these byte counts.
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
        // Bytes still queued are lost here. The text windows are emptied too, so that a trigger
        // text cannot match across two sessions.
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
        // With TCP the listeners stay open, and both sides wait for new stations afterwards.
        Side& side = sides_[s];
        if (options_.kind == EndKind::Pty) {
            // The cable holds both slave ends open, so this is the pty itself
            // failing: start over with fresh pairs.
            cut(std::string("pty ") + side.name + " failed");
            return;
        }
        closeFd(side.fd);
        // Bytes on their way to the station that left have no reader any more.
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
        // Looking at the head is enough, because bytes leave in order and a held-back head holds
        // everything behind it.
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
            // Bytes already due are left out: counting them would make the timeout zero and spin
            // the loop while their sink is full.
            if (!direction->queue().empty() && direction->queue().front().releaseMs > now) {
                soonest = std::min(soonest, direction->queue().front().releaseMs);
            }
        }
        if (cutPending_) soonest = std::min(soonest, cutDeadlineMs_);
        // With nothing held back and no cut pending there is no moment to wake for, so poll waits
        // for a descriptor alone.
        if (soonest == UINT64_MAX) return -1;
        // A byte due in 40 ms gives 40. One due in 3000 ms gives 1000 and the wait is worked out
        // again, which also keeps the value within an int.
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
            // Stops at the first byte not yet due, even if later ones are. With release times 100,
            // 150, 100 and a clock of 120, only the first byte is sent.
            for (const Pending& pending : queue) {
                if (length == sizeof chunk) break;
                if (check == ReleaseCheck::Honour && pending.releaseMs > now) break;
                chunk[length++] = pending.byte;
            }
            if (length == 0) return;
            const ssize_t wrote = write(sides_[sink].fd, chunk, length);
            if (wrote > 0) {
                // A short write takes just its own bytes off the queue, and the loop offers the
                // rest again.
                queue.erase(queue.begin(), queue.begin() + wrote);
                continue;
            }
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
            // hangUp() makes the Ignore call and closes the session itself right after, so a
            // failed write must not call hangUp() again from here.
            if (check == ReleaseCheck::Ignore) return;
            hangUp(sink);
            return;
        }
    }

    int finish() {
        // The a>b and b>a figures count bytes taken from each source before faults, over all
        // sessions, since Direction::reset() leaves them alone.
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
            // For a pty side the endpoint is the path of the link; for TCP it is an address with
            // nothing to remove.
            if (options_.kind == EndKind::Pty) unlink(side.endpoint.c_str());
        }
        return 0;
    }

    // Must stay declared ahead of log_ and the two directions, whose initialisers read the log
    // path and the seed from it.
    Options options_;
    Log log_;
    std::array<Side, 2> sides_;
    // Each direction gets its own seed, and neighbouring runs share none: seed 7 gives 15 and 16,
    // seed 8 gives 17 and 18.
    Direction aToB_{"a>b", options_.seed * 2 + 1};
    Direction bToA_{"b>a", options_.seed * 2 + 2};
    FaultCounts counts_;
    // Shared by both directions and kept across sessions, so an aimed damage or drop happens once
    // in a run.
    AimedClaims claims_;
    std::array<std::uint64_t, 2> sessionBytes_{0, 0};
    std::array<std::string, 2> recentText_;
    // Both directions and all sessions together; this is what the byte limit is compared with.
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

int runCable(Options options) {
    Cable cable(std::move(options));
    return cable.run();
}

}  // namespace faulty_cable
