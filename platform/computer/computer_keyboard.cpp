#include "platform/computer/computer_keyboard.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

#include "platform/computer/report_deadline.h"
#include "platform/event_wait.h"
#include "platform/formatted.h"
#include "platform/line/line_common.h"
#include "screen/translation.h"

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
    UniqueFd writeEnd;  // never blocks, so that a stop is seen while typing
    // Asked for under the mutex, so that the player's thread sees it before
    // it next waits.
    std::stop_source stop;
};

namespace {

// A station that has stopped reading keys (it is leaving) leaves a full
// pipe; the stop must still reach the player.
void typeKeys(int fd, const std::string& keys, const std::stop_token& stop) {
    std::size_t sent = 0;
    while (sent < keys.size() && !stop.stop_requested()) {
        const ssize_t wrote = write(fd, keys.data() + sent, keys.size() - sent);
        if (wrote > 0) {
            sent += static_cast<std::size_t>(wrote);
        } else if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd room{fd, POLLOUT, 0};
            poll(&room, 1, kKeyWaitLookMs);
        } else if (wrote < 0 && errno != EINTR) {
            return;  // nobody reads the keyboard any more
        }
    }
}

// The player's own thread: events in, keys out. A key is typed only once
// the station has begun to wait for one after the event that asked for it,
// as a person reacts to a prompt only after it shows: a prompt may drop the
// keys typed before it waits. It returns once a stop is asked for, at the
// latest when the choice under way (which hurries then) is made.
void runPlayer(std::shared_ptr<ComputerKeyboard::Shared> shared, player::ComputerPlayer player) {
    using Clock = std::chrono::steady_clock;
    const std::stop_token stop = shared->stop.get_token();
    std::optional<Due> due;
    ReportDeadline report{std::chrono::milliseconds(kReportPatienceMs)};
    std::unique_lock<std::mutex> lock(shared->mutex);
    for (;;) {
        if (stop.stop_requested()) return;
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
            report.follow(player.awaitingReport(), Clock::now());
            lock.lock();
            continue;
        }
        const Clock::time_point now = Clock::now();
        if (due && now >= due->at && keyWaitsBegun() > due->afterKeyWaits) {
            lock.unlock();
            typeKeys(shared->writeEnd.get(), due->action.keys, stop);
            due.reset();
            lock.lock();
            continue;
        }
        if (report.overdue(now)) {
            report.clear();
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
        const std::optional<Clock::time_point> reportDue = report.due();
        if (due) {
            const Clock::time_point until =
                std::max(due->at, now + std::chrono::milliseconds(kKeyWaitLookMs));
            shared->wake.wait_until(lock, reportDue ? std::min(until, *reportDue) : until);
        } else if (reportDue) {
            shared->wake.wait_until(lock, *reportDue);
        } else {
            shared->wake.wait(lock);
        }
    }
}

}  // namespace

ComputerKeyboard::ComputerKeyboard(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

ComputerKeyboard::~ComputerKeyboard() {
    stop();
}

void ComputerKeyboard::stop() {
    std::call_once(stopped_, [this] {
        {
            std::lock_guard<std::mutex> lock(shared_->mutex);
            shared_->stop.request_stop();
        }
        shared_->wake.notify_all();
        if (thread_.joinable()) thread_.join();
    });
}

std::unique_ptr<ComputerKeyboard> ComputerKeyboard::start(player::Level level, std::uint64_t seed,
                                                          player::Pace pace, std::string& error) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        error = formatted(trUtf8("cannot make the computer player's keyboard: %s"),
                          errnoText(errno).c_str());
        return nullptr;
    }
    auto shared = std::make_shared<Shared>();
    shared->readEnd.reset(fds[0]);
    shared->writeEnd.reset(fds[1]);
    if (fcntl(fds[1], F_SETFL, O_NONBLOCK) != 0) {
        error = formatted(trUtf8("cannot make the computer player's keyboard: %s"),
                          errnoText(errno).c_str());
        return nullptr;
    }
    std::unique_ptr<ComputerKeyboard> keyboard(new ComputerKeyboard(shared));
    try {
        keyboard->thread_ = std::thread(
            runPlayer, shared, player::ComputerPlayer(level, seed, pace, shared->stop.get_token()));
    } catch (const std::system_error& failure) {
        error = formatted(trUtf8("cannot start the computer player: %s"), failure.what());
        return nullptr;
    }
    return keyboard;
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
