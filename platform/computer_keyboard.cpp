#include "platform/computer_keyboard.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/event_wait.h"
#include "platform/line_common.h"

namespace platform {
namespace {

// How long a shot waits for the report of the last hit before it goes
// without it: the report follows the answer within a fanfare's 150 ms, so
// only a damaged line keeps it away this long.
constexpr int kReportPatienceMs = 3000;
// How often a typed action looks whether the station has begun to wait for
// a key; only while an action is due.
constexpr int kKeyWaitLookMs = 5;

struct Event {
    GameEvent event;
    std::uint64_t keyWaitsBefore;  // the station's key waits begun by then
};

struct Due {
    player::KeyAction action;
    std::chrono::steady_clock::time_point at;
    std::uint64_t afterKeyWaits;
};

}  // namespace

struct ComputerKeyboard::Shared {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<Event> events;
    UniqueFd readEnd;
    UniqueFd writeEnd;
};

namespace {

void typeKeys(int fd, const std::string& keys) {
    std::size_t sent = 0;
    while (sent < keys.size()) {
        const ssize_t wrote = write(fd, keys.data() + sent, keys.size() - sent);
        if (wrote > 0) {
            sent += static_cast<std::size_t>(wrote);
        } else if (wrote < 0 && errno != EINTR) {
            return;  // nobody reads the keyboard any more
        }
    }
}

// The player's own thread: events in, keys out. A key is typed only once
// the station has begun to wait for one after the event that asked for it,
// as a person reacts to a prompt only after it shows: a prompt may drop the
// keys typed before it waits.
void runPlayer(std::shared_ptr<ComputerKeyboard::Shared> shared, player::ComputerPlayer player) {
    using Clock = std::chrono::steady_clock;
    std::optional<Due> due;
    std::optional<Clock::time_point> reportDeadline;
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        if (!shared->events.empty()) {
            Event event = std::move(shared->events.front());
            shared->events.pop_front();
            lock.unlock();
            player.observe(event.event);
            if (std::optional<player::KeyAction> action = player.takeAction()) {
                due = Due{std::move(*action),
                          Clock::now() + std::chrono::milliseconds(action->delayMs),
                          event.keyWaitsBefore};
            }
            reportDeadline.reset();
            if (player.awaitingReport()) {
                reportDeadline = Clock::now() + std::chrono::milliseconds(kReportPatienceMs);
            }
            lock.lock();
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (due && now >= due->at && keyWaitsBegun() > due->afterKeyWaits) {
            lock.unlock();
            typeKeys(shared->writeEnd.get(), due->action.keys);
            due.reset();
            lock.lock();
            continue;
        }
        if (reportDeadline && now >= *reportDeadline) {
            reportDeadline.reset();
            lock.unlock();
            player.reportOverdue();
            if (std::optional<player::KeyAction> action = player.takeAction()) {
                due =
                    Due{std::move(*action),
                        Clock::now() + std::chrono::milliseconds(action->delayMs), keyWaitsBegun()};
            }
            lock.lock();
            continue;
        }
        if (due) {
            const Clock::time_point until =
                std::max(due->at, now + std::chrono::milliseconds(kKeyWaitLookMs));
            shared->wake.wait_until(lock,
                                    reportDeadline ? std::min(until, *reportDeadline) : until);
        } else if (reportDeadline) {
            shared->wake.wait_until(lock, *reportDeadline);
        } else {
            shared->wake.wait(lock);
        }
    }
}

}  // namespace

ComputerKeyboard::~ComputerKeyboard() = default;

std::unique_ptr<ComputerKeyboard> ComputerKeyboard::start(player::Level level, std::uint64_t seed,
                                                          player::Pace pace, std::string& error) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = "cannot make the computer player's keyboard: " + errnoText(errno);
        return nullptr;
    }
    auto shared = std::make_shared<Shared>();
    shared->readEnd.reset(fds[0]);
    shared->writeEnd.reset(fds[1]);
    try {
        std::thread(runPlayer, shared, player::ComputerPlayer(level, seed, pace)).detach();
    } catch (const std::system_error& failure) {
        error = std::string("cannot start the computer player: ") + failure.what();
        return nullptr;
    }
    return std::unique_ptr<ComputerKeyboard>(new ComputerKeyboard(std::move(shared)));
}

int ComputerKeyboard::keyboardFd() const {
    return shared_->readEnd.get();
}

void ComputerKeyboard::onGameEvent(const GameEvent& gameEvent) {
    Event event{gameEvent, keyWaitsBegun()};
    {
        std::lock_guard<std::mutex> lock(shared_->mutex);
        shared_->events.push_back(std::move(event));
    }
    shared_->wake.notify_one();
}

}  // namespace platform
