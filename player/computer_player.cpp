#include "player/computer_player.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "board/board.h"
#include "player/fleet.h"
#include "player/random.h"
#include "player/shapes.h"
#include "screen/keys.h"

namespace player {
namespace {

constexpr int kMostRefusals = 2;
// The fleet and the shots draw from streams of their own, so that the same
// seed gives the same fleet whatever the shots do.
constexpr std::uint64_t kShotStream = 0x5A17D0C0FFEEULL;
constexpr std::uint64_t kGameStream = 0x9E3779B97F4A7C15ULL;

std::string keyString(int key) {
    return std::string(1, static_cast<char>(key));
}

std::string arrow(int scanCode) {
    return keyString(kExtendedKey) + keyString(scanCode);
}

}  // namespace

Pace paceFrom(int paceMs) {
    return Pace{paceMs, paceMs / 4, paceMs};
}

ComputerPlayer::ComputerPlayer(Level level, std::uint64_t seed, Pace pace, std::stop_token stop)
    : level_(level),
      seed_(seed),
      stop_(std::move(stop)),
      pace_(pace),
      shooter_(makeShooter(level, seed ^ kShotStream, stop_)) {
    Random random(seed);
    randomFleet(random).occupied().forEach([this](int index) { fleet_.push_back(cellAt(index)); });
}

void ComputerPlayer::beginGame(int number) {
    // Each game draws from seeds of its own, so that the same seed still
    // gives the same games.
    const std::uint64_t seed = seed_ + static_cast<std::uint64_t>(number) * kGameStream;
    ComputerPlayer fresh(level_, seed, pace_, stop_);
    fresh.seed_ = seed_;
    *this = std::move(fresh);
}

void ComputerPlayer::observe(const GameEvent& event) {
    switch (event.kind) {
        case GameEventKind::Asked:
            onAsked(event);
            break;
        case GameEventKind::TargetCell:
            onTargetCell(event);
            break;
        case GameEventKind::ShipReported:
            onShipReported(event);
            break;
        case GameEventKind::NewGameOffered:
            newGameOffered_ = true;
            break;
        case GameEventKind::PeerWantsNewGame:
            // It accepts at once; before its own end shows, the end will.
            if (choiceAwaited_) act(keyString(kNewGameKey), pace_.endTextMs);
            choiceAwaited_ = false;
            wishSeen_ = true;
            break;
        case GameEventKind::PeerLeft:
            if (choiceAwaited_) act(keyString(kEnter), pace_.endTextMs);
            choiceAwaited_ = false;
            peerLeft_ = true;
            break;
        case GameEventKind::NewGameBegins:
            beginGame(event.number);
            break;
        case GameEventKind::CursorShown:
        case GameEventKind::CursorHidden:
        case GameEventKind::ShotLanded:
        case GameEventKind::FleetRevealed:
            break;
    }
}

std::optional<KeyAction> ComputerPlayer::takeAction() {
    std::optional<KeyAction> action = std::move(action_);
    action_.reset();
    return action;
}

void ComputerPlayer::reportOverdue() {
    if (state_ != State::AwaitingReport || !pendingHit_) return;
    tell({*pendingHit_, Result::Hit, std::nullopt});
    pendingHit_.reset();
    state_ = State::Idle;
    if (shotPrompted_) shoot();
}

void ComputerPlayer::onAsked(const GameEvent& event) {
    switch (event.prompt) {
        case Prompt::PlaceSegment:
            if (refusals_ > kMostRefusals) {
                act(keyString(kEscape), pace_.segmentMs);
                return;
            }
            placeSegment(event.number);
            return;
        case Prompt::FleetRefused:
            // The last segment comes off at any key; it goes down again at
            // the next prompt. A fleet of ours is never refused, so this is
            // only a way on should the game say otherwise.
            ++refusals_;
            act(keyString(kEnter), pace_.segmentMs);
            return;
        case Prompt::Aim:
            // The answer to the last shot is told before the next prompt;
            // one that told nothing (no station sends it) left the cell
            // unknown.
            forgetUnansweredShot();
            shotPrompted_ = true;
            if (state_ == State::Idle) shoot();
            return;
        case Prompt::Receive:
            forgetUnansweredShot();
            return;
        case Prompt::Overflow:
            // The overflow text serves the line until a key comes, then ends.
        case Prompt::EnterToLeave:
            // Offered a new game, it waits for the other player's choice
            // and follows it.
            if (event.prompt == Prompt::EnterToLeave && newGameOffered_ && !peerLeft_) {
                if (wishSeen_) {
                    act(keyString(kNewGameKey), pace_.endTextMs);
                } else {
                    // Nothing to type, and nothing of the prompt before
                    // either: a shot still due would end the wait with its
                    // Enter.
                    choiceAwaited_ = true;
                    act("", 0);
                }
                return;
            }
            act(keyString(kEnter), pace_.endTextMs);
            return;
        case Prompt::AwaitPeer:
        case Prompt::ChatLine:
            return;
    }
}

void ComputerPlayer::onTargetCell(const GameEvent& event) {
    // Water marked beside a sunk ship is as known as a cell fired at: the
    // station refuses a shot there.
    if (event.cell == CellNews::SunkWater && insideBoard(event.x, event.y)) {
        fired_[static_cast<std::size_t>(cellIndex(Cell{event.x, event.y}))] = true;
    }
    if (!pendingShot_ || event.x != pendingShot_->x || event.y != pendingShot_->y) return;
    const Cell shot = *pendingShot_;
    if (event.cell == CellNews::Hit) {
        // Its report (the ship's size, or a sinking) follows the answer.
        pendingHit_ = shot;
    } else if (event.cell == CellNews::Water) {
        tell({shot, Result::Miss, std::nullopt});
    } else {
        return;
    }
    pendingShot_.reset();
}

void ComputerPlayer::onShipReported(const GameEvent& event) {
    if (!pendingHit_) return;
    const int size = event.shipSize >= 1 && event.shipSize <= 5 ? event.shipSize : 0;
    tell({*pendingHit_, event.ship == ShipNews::Sunk ? Result::Sunk : Result::Hit,
          size > 0 ? std::optional<int>(size) : std::nullopt});
    pendingHit_.reset();
    if (state_ == State::AwaitingReport) {
        state_ = State::Idle;
        if (shotPrompted_) shoot();
    }
}

void ComputerPlayer::forgetUnansweredShot() {
    if (!pendingShot_) return;
    fired_[static_cast<std::size_t>(cellIndex(*pendingShot_))] = false;
    pendingShot_.reset();
}

void ComputerPlayer::placeSegment(int number) {
    if (number < 1 || number > static_cast<int>(fleet_.size())) return;
    const std::string keys = steerTo(ownCursor_, fleet_[static_cast<std::size_t>(number - 1)]);
    act(keys + keyString(kEnter), pace_.segmentMs);
}

void ComputerPlayer::shoot() {
    if (pendingHit_) {
        // A sinking report marks the water round the cursor's cell: the
        // cursor stays on the hit until the report has come.
        state_ = State::AwaitingReport;
        return;
    }
    shotPrompted_ = false;
    const Cell cell = nextTarget();
    fired_[static_cast<std::size_t>(cellIndex(cell))] = true;
    act(steerTo(targetCursor_, cell) + keyString(kEnter), pace_.shotMs);
    pendingShot_ = cell;
}

void ComputerPlayer::tell(const Answer& answer) {
    if (answer.result == Result::Sunk && answer.shipSegments) segmentsSunk_ += *answer.shipSegments;
    if (segmentsSunk_ < kFleetSegments) shooter_->tell(answer);
}

// The half-turn goes on after the last ship sinks, until the other station
// has counted its three shots: those go anywhere not yet fired at.
Cell ComputerPlayer::nextTarget() {
    if (segmentsSunk_ < kFleetSegments) return shooter_->nextShot();
    for (int index = 0; index < kCellCount; ++index) {
        if (!fired_[static_cast<std::size_t>(index)]) return cellAt(index);
    }
    return cellAt(0);
}

void ComputerPlayer::act(std::string keys, int delayMs) {
    action_ = KeyAction{std::move(keys), delayMs};
}

std::string ComputerPlayer::steerTo(Cell& cursor, Cell to) const {
    std::string keys;
    for (; cursor.x < to.x; ++cursor.x) keys += arrow(kArrowRight);
    for (; cursor.x > to.x; --cursor.x) keys += arrow(kArrowLeft);
    for (; cursor.y < to.y; ++cursor.y) keys += arrow(kArrowDown);
    for (; cursor.y > to.y; --cursor.y) keys += arrow(kArrowUp);
    return keys;
}

}  // namespace player
