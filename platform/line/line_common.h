#pragma once
// What the tty and the TCP cable have in common: a byte stream over one fd
// that may come and go. The stream line below owns the read buffer, the
// lost/held state and the write-with-deadline policy; each backend supplies
// only a transport that knows how to open, read, write and close its fd.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "link/line.h"
#include "platform/event_wait.h"

namespace platform {

// A point on the monotonic clock by which a wait must end, or never.
class Deadline {
  public:
    // Negative: no limit.
    static Deadline afterMs(int delayMs);

    bool passed() const;
    // What is left, 0 once passed; -1 when there is no limit.
    int remainingMs() const;
    // What is left, but no more than capMs (capMs >= 0).
    int remainingMs(int capMs) const;

  private:
    bool unlimited_ = false;
    std::uint64_t atMs_ = 0;
};

// Owns one file descriptor; closes it unless released.
class UniqueFd {
  public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    UniqueFd(UniqueFd&& other) noexcept : fd_(other.release()) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    int release();
    void reset(int fd = -1);

  private:
    int fd_ = -1;
};

// strerror as a string, for error messages.
std::string errnoText(int errorNumber);

// Before the connection is held, a peer that has sent nothing for this long
// gives the line up to a station that knocks: a connection that never
// speaks (a port scanner, a program that connected by mistake) must not keep
// the real station out while the two should be finding each other.
inline constexpr int kSilentPeerGivesWayMs = 3000;

// What becomes of a station that knocks while a peer is connected.
enum class Newcomer { TurnedAway, TakesOver };

// Whether answering a knock changed who is on the other end.
enum class PeerChange { None, NewPeer };

// Whether setup() discarded the input that was waiting.
enum class InputFlush { Kept, Dropped };

// One kind of cable. All calls come from the line's thread.
class LineTransport {
  public:
    virtual ~LineTransport() = default;
    // The connected fd, -1 while there is none.
    virtual int fd() const = 0;
    // read()/write() on the connected fd, returning what the syscall did.
    virtual ssize_t readSome(std::uint8_t* into, std::size_t capacity) = 0;
    virtual ssize_t writeSome(const std::uint8_t* bytes, std::size_t count) = 0;
    // Works towards a connection (connect, accept, reopen) until one is made
    // (Ready), the deadline passes (TimedOut), or the wait is woken
    // (KeyReady, Closing). Never waits past the deadline.
    virtual WaitResult seek(const Deadline& until, KeyWake keyWake) = 0;
    // The peer has gone: release the connected fd.
    virtual void drop() = 0;
    virtual InputFlush setup() = 0;
    // Where other stations knock while one is connected (a TCP listener's
    // sockets). Every wait on the line also watches these, so that they are
    // looked at only when someone is there. None for a cable with no way in.
    virtual std::span<const UniqueFd> doors() const { return {}; }
    // Someone knocks at doors()[door]: they are turned away, or, when
    // newcomer is TakesOver, take the place of the connected peer.
    virtual PeerChange answerDoor(std::size_t door, Newcomer newcomer) {
        (void)door;
        (void)newcomer;
        return PeerChange::None;
    }
};

// The LineSurface over a transport.
std::unique_ptr<LineSurface> makeStreamLine(std::unique_ptr<LineTransport> transport);

}  // namespace platform
