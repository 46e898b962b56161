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

constexpr int kReportColourHit = 4;
constexpr int kReportColourSunk = 12;
constexpr const char* kOwnPrefix = "<CPU> ";
constexpr const char* kHitReport = "Acertou num barco de ";
constexpr const char* kSunkReport = "Afundou um barco de ";
constexpr int kMostRefusals = 2;
// The fleet and the shots draw from streams of their own, so that the same
// seed gives the same fleet whatever the shots do.
constexpr std::uint64_t kShotStream = 0x5A17D0C0FFEEULL;

// The texts after which only Enter goes on.
constexpr const char* kEnterTexts[] = {
    "Desistiu de jogar...Prima tecla ENTER.",
    "O outro jogador desistiu...prima ENTER",
    "O outro jogador j\u00e1 era...voc\u00ea ganhou...Prima ENTER",
    "JOGO TERMINADO...prima ENTER",
    "Liga\u00e7\u00e3o perdida com o outro computador...prima ENTER",
};

bool startsWith(const std::string& text, const char* prefix) {
    return text.compare(0, std::strlen(prefix), prefix) == 0;
}

std::string keyString(int key) {
    return std::string(1, static_cast<char>(key));
}

std::string arrow(int scanCode) {
    return keyString(kExtendedKey) + keyString(scanCode);
}

// "N canos." right behind a report's words: the ship's size, or 0.
int toldSize(const std::string& text, std::size_t at) {
    if (at >= text.size()) return 0;
    const int size = text[at] - '0';
    return size >= 1 && size <= 5 ? size : 0;
}

}  // namespace

std::optional<std::string> statusTextOf(const std::string& event) {
    int x = 0;
    int y = 0;
    int consumed = 0;
    if (!startsWith(event, "status ")) return std::nullopt;
    if (std::sscanf(event.c_str(), "status %d %d %n", &x, &y, &consumed) != 2) return std::nullopt;
    return event.substr(static_cast<std::size_t>(consumed));
}

bool asksForEnter(const std::string& statusText) {
    for (const char* endText : kEnterTexts) {
        if (statusText == endText) return true;
    }
    return false;
}

bool asksForAnyKey(const std::string& statusText) {
    return startsWith(statusText, "BATOTA") || startsWith(statusText, "PILHAXY:");
}

Pace paceFrom(int paceMs) {
    return Pace{paceMs, paceMs / 4, paceMs};
}

ComputerPlayer::ComputerPlayer(Level level, std::uint64_t seed, Pace pace, std::stop_token stop)
    : pace_(pace), shooter_(makeShooter(level, seed ^ kShotStream, std::move(stop))) {
    Random random(seed);
    randomFleet(random).occupied().forEach([this](int index) { fleet_.push_back(cellAt(index)); });
}

void ComputerPlayer::observe(const std::string& event, const TargetView& target) {
    // "status X Y TEXT" or "log COLOUR TEXT".
    if (const std::optional<std::string> text = statusTextOf(event)) {
        onStatus(*text, target);
    } else if (startsWith(event, "log ")) {
        int colour = 0;
        int consumed = 0;
        if (std::sscanf(event.c_str(), "log %d %n", &colour, &consumed) != 1) return;
        onLog(colour, event.substr(static_cast<std::size_t>(consumed)));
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

void ComputerPlayer::onStatus(const std::string& text, const TargetView& target) {
    // Every prompt after a shot is drawn after the target board: the
    // answer shows by then.
    settlePendingShot(target);
    int number = 0;
    if (std::sscanf(text.c_str(), "POSICIONE O CANO <%d> de 25.", &number) == 1) {
        if (refusals_ > kMostRefusals) {
            act(keyString(kEscape), pace_.segmentMs);
            return;
        }
        placeSegment(number);
        return;
    }
    if (startsWith(text, "BATOTA")) {
        // The last segment comes off at any key; it goes down again at the
        // next prompt. A fleet of ours is never refused, so this is only a
        // way on should the screen say otherwise.
        ++refusals_;
        act(keyString(kEnter), pace_.segmentMs);
        return;
    }
    if (startsWith(text, "ENVIAR TIRO ")) {
        shotPrompted_ = true;
        if (state_ == State::Idle) shoot();
        return;
    }
    if (asksForAnyKey(text)) {
        // The overflow text serves the line until a key comes, then ends.
        act(keyString(kEnter), pace_.endTextMs);
        return;
    }
    if (asksForEnter(text)) act(keyString(kEnter), pace_.endTextMs);
}

void ComputerPlayer::onLog(int colour, const std::string& text) {
    if (!startsWith(text, kOwnPrefix) || !pendingHit_) return;
    const std::string report = text.substr(std::strlen(kOwnPrefix));
    const bool hit = colour == kReportColourHit && startsWith(report, kHitReport);
    const bool sunk = colour == kReportColourSunk && startsWith(report, kSunkReport);
    if (!hit && !sunk) return;
    const std::size_t sizeAt = std::strlen(hit ? kHitReport : kSunkReport);
    const int size = toldSize(report, sizeAt);
    tell({*pendingHit_, sunk ? Result::Sunk : Result::Hit,
          size > 0 ? std::optional<int>(size) : std::nullopt});
    pendingHit_.reset();
    if (state_ == State::AwaitingReport) {
        state_ = State::Idle;
        if (shotPrompted_) shoot();
    }
}

void ComputerPlayer::settlePendingShot(const TargetView& target) {
    if (!pendingShot_) return;
    const Cell shot = *pendingShot_;
    const std::uint8_t cell = target[static_cast<std::size_t>(shot.x * kBoardSize + shot.y)];
    if (cell == CELL_SHIP) {
        // Its report (the ship's size, or a sinking) follows the answer.
        pendingHit_ = shot;
    } else if (cell != CELL_CURSOR) {
        tell({shot, Result::Miss, std::nullopt});
    } else {
        return;  // not answered yet
    }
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
