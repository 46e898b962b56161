#include "platform/line/line_common.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <limits>
#include <span>
#include <utility>

namespace platform {

Deadline Deadline::afterMs(int delayMs) {
    Deadline deadline;
    if (delayMs < 0) {
        deadline.unlimited_ = true;
    } else {
        deadline.atMs_ = monotonicMs() + static_cast<std::uint64_t>(delayMs);
    }
    return deadline;
}

bool Deadline::passed() const {
    return !unlimited_ && monotonicMs() >= atMs_;
}

int Deadline::remainingMs() const {
    if (unlimited_) return -1;
    std::uint64_t now = monotonicMs();
    if (now >= atMs_) return 0;
    std::uint64_t left = atMs_ - now;
    return static_cast<int>(std::min<std::uint64_t>(left, std::numeric_limits<int>::max()));
}

int Deadline::remainingMs(int capMs) const {
    int left = remainingMs();
    return left < 0 ? capMs : std::min(left, capMs);
}

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) reset(other.release());
    return *this;
}

int UniqueFd::release() {
    return std::exchange(fd_, -1);
}

void UniqueFd::reset(int fd) {
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
}

std::string errnoText(int errorNumber) {
    return std::strerror(errorNumber);
}

namespace {

// How long one writeBytes call may wait for a line that does not take bytes.
// Long enough to ride out a full socket or pty buffer being emptied, short
// enough that a station alone never appears frozen.
constexpr int kWriteDeadlineMs = 100;

class StreamLine final : public LineSurface {
  public:
    explicit StreamLine(std::unique_ptr<LineTransport> transport)
        : transport_(std::move(transport)) {}

    LineRead readByte(std::uint8_t& byte, int timeoutMs, KeyWake keyWake) override {
        if (takeBuffered(byte)) return LineRead::Byte;
        const Deadline until = Deadline::afterMs(timeoutMs);
        for (;;) {
            WaitResult result;
            if (transport_->fd() >= 0) {
                result = waitOnLine(keyWake, until);
                if (result == WaitResult::Ready) {
                    fillBuffer();
                    if (takeBuffered(byte)) return LineRead::Byte;
                    continue;
                }
            } else if (mayConnect()) {
                result = transport_->seek(until, keyWake);
                if (result == WaitResult::Ready) {
                    connected();
                    continue;
                }
            } else {
                // Held and lost: nothing will ever arrive, but the caller
                // still gets its whole time-out, as from a dead cable.
                result = waitOnLine(keyWake, until);
            }
            return result == WaitResult::KeyReady ? LineRead::KeyWaiting : LineRead::TimedOut;
        }
    }

    void writeBytes(const std::uint8_t* bytes, std::size_t count) override {
        if (count == 0) return;
        // Only a line that took the previous write gets to wait; once bytes
        // have been dropped, later writes drop at once until one goes through.
        const Deadline until = Deadline::afterMs(dropping_ ? 0 : kWriteDeadlineMs);
        if (transport_->fd() < 0 && mayConnect()) {
            if (transport_->seek(until, KeyWake::Ignore) == WaitResult::Ready) connected();
        }
        const int fd = transport_->fd();
        if (fd < 0) {
            dropping_ = true;
            return;
        }
        std::size_t sent = 0;
        while (sent < count) {
            ssize_t wrote = transport_->writeSome(bytes + sent, count - sent);
            if (wrote > 0) {
                sent += static_cast<std::size_t>(wrote);
                continue;
            }
            if (wrote < 0 && errno == EINTR) continue;
            if (wrote == 0 || errno == EAGAIN || errno == EWOULDBLOCK) {
                if (until.passed()) break;
                if (waitFor(fd, POLLOUT, KeyWake::Ignore, until.remainingMs()) !=
                    WaitResult::Ready) {
                    break;
                }
                continue;
            }
            // EPIPE, ECONNRESET, EIO and the like: the other end is gone.
            markLost();
            dropping_ = true;
            return;
        }
        dropping_ = sent < count;
    }

    void setup() override {
        if (transport_->setup() == InputFlush::Dropped) head_ = tail_ = 0;
    }

    bool lost() override {
        if (transport_->fd() >= 0) {
            // A peer that closed shows up as a readable end-of-stream; look
            // for it without waiting, keeping any bytes that come with it.
            if (head_ == tail_ &&
                waitOnLine(KeyWake::Ignore, Deadline::afterMs(0)) == WaitResult::Ready) {
                fillBuffer();
            }
        } else if (mayConnect()) {
            if (transport_->seek(Deadline::afterMs(0), KeyWake::Ignore) == WaitResult::Ready) {
                connected();
            }
        } else if (!transport_->doors().empty()) {
            // Held and lost: whoever knocks now is shown the door.
            waitOnLine(KeyWake::Ignore, Deadline::afterMs(0));
        }
        return lost_;
    }

    void holdConnection() override { held_ = true; }

  private:
    bool mayConnect() const { return !(held_ && lost_); }

    // Waits for the connected fd to become readable (Ready) while answering
    // whoever knocks at the transport's doors; with no connected fd, only
    // the doors are watched. A knock costs nothing until someone is there,
    // however many bytes pass meanwhile.
    WaitResult waitOnLine(KeyWake keyWake, const Deadline& until) {
        for (;;) {
            const std::span<const UniqueFd> doors = transport_->doors();
            std::array<Watch, kMaxWatches> watches;
            const std::size_t doorCount = std::min(doors.size(), watches.size() - 1);
            watches[0] = {transport_->fd(), POLLIN};
            for (std::size_t door = 0; door < doorCount; ++door) {
                watches[1 + door] = {doors[door].get(), POLLIN};
            }
            const WaitResult result =
                waitForAny(std::span(watches.data(), 1 + doorCount), keyWake, until.remainingMs());
            if (result != WaitResult::Ready) return result;
            for (std::size_t door = 0; door < doorCount; ++door) {
                if (watches[1 + door].revents == 0) continue;
                if (transport_->answerDoor(door, newcomerFate()) == PeerChange::NewPeer) {
                    connected();
                    watches[0].revents = 0;
                }
            }
            if (watches[0].revents != 0) return WaitResult::Ready;
        }
    }

    Newcomer newcomerFate() const {
        if (held_ || transport_->fd() < 0) return Newcomer::TurnedAway;
        return monotonicMs() - lastHeardMs_ >= kSilentPeerGivesWayMs ? Newcomer::TakesOver
                                                                     : Newcomer::TurnedAway;
    }

    // A new peer starts with a clean cable: nothing left over from the last.
    void connected() {
        lost_ = false;
        dropping_ = false;
        head_ = tail_ = 0;
        lastHeardMs_ = monotonicMs();
    }

    void markLost() {
        transport_->drop();
        lost_ = true;
    }

    bool takeBuffered(std::uint8_t& byte) {
        if (head_ == tail_) return false;
        byte = buffer_[head_++];
        if (head_ == tail_) head_ = tail_ = 0;
        return true;
    }

    // One read into the buffer after the fd showed readiness. End of stream,
    // a hang-up or a hard error mean the peer has gone.
    void fillBuffer() {
        for (;;) {
            ssize_t got = transport_->readSome(buffer_.data() + tail_, buffer_.size() - tail_);
            if (got > 0) {
                tail_ += static_cast<std::size_t>(got);
                lastHeardMs_ = monotonicMs();
                return;
            }
            if (got < 0 && errno == EINTR) continue;
            if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                if (hungUp()) markLost();
                return;
            }
            markLost();
            return;
        }
    }

    // Readiness with nothing to read: only a hang-up explains it.
    bool hungUp() const {
        pollfd check{transport_->fd(), POLLIN, 0};
        return poll(&check, 1, 0) == 1 && (check.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
    }

    std::unique_ptr<LineTransport> transport_;
    std::array<std::uint8_t, 512> buffer_{};
    std::size_t head_ = 0;
    std::size_t tail_ = 0;
    bool lost_ = false;
    bool held_ = false;
    bool dropping_ = false;
    std::uint64_t lastHeardMs_ = 0;
};

}  // namespace

std::unique_ptr<LineSurface> makeStreamLine(std::unique_ptr<LineTransport> transport) {
    return std::make_unique<StreamLine>(std::move(transport));
}

}  // namespace platform
