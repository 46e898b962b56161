#include "game/dispatcher.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "board/board.h"
#include "game/after_game.h"
#include "game/board_view.h"
#include "game/game_events.h"
#include "game/game_record.h"
#include "game/game_state.h"
#include "game/host_notices.h"
#include "game/lifecycle.h"
#include "game/line_extension.h"
#include "game/look.h"
#include "game/shots.h"
#include "game/turn_order.h"
#include "link/catalogue.h"
#include "link/framing.h"
#include "link/port.h"
#include "screen/console.h"
#include "screen/message_panel.h"
#include "screen/status_box.h"
#include "screen/surfaces.h"
#include "screen/translation.h"

namespace {

// The longest wait on an idle line before the loop looks again at what no
// wait wakes for: a link that went while the wait was on.
constexpr int kIdleLineWaitMs = 250;

// The text a message shows starts `offset` bytes into its keyword; a cut
// message may end before that, and then shows nothing.
char* shownText(char* keyword, std::size_t offset) {
    static char nothing[1];
    nothing[0] = '\0';
    return std::strlen(keyword) >= offset ? keyword + offset : nothing;
}

void sendRaw(std::uint8_t value) {
    const char byte = static_cast<char>(value);
    sendByte(&byte);
}

void tone(int toneHz, int lengthMs) {
    sound(toneHz);
    delay(lengthMs);
}

// Ten cells of one column of our board, each after a pause. A column off
// the board answers as open water, so the other station still gets the
// ten bytes it waits for.
void answerPeek(const char* keyword) {
    const int x = keyword[lengthOf(kPeekKeyword)] - kFirstColumnLetter;
    for (int y = 0; y < kBoardSize; ++y) {
        const std::uint8_t cell = ownBoard.get(x, y);
        delay(kPeekPaceMs);
        sendRaw(cell);
    }
}

// One shot at our board: the cell changes, the shooter gets its value and,
// after a hit, the fanfare and the report.
PollResult answerShot(const char* keyword) {
    const char* cell = keyword + lengthOf(kShotKeyword);
    const int x = cell[0] - kFirstColumnLetter;
    // The digit is read only where the text has one: a keyword at the very
    // end of the text must not read past it.
    const int y = cell[0] != '\0' ? cell[1] - kFirstRowDigit : -1;
    const std::optional<LandedShot> landed = landShot(x, y);
    if (!landed) return PollResult::NothingToDo;
    sendRaw(landed->answer);
    if (landed->report == ShotReport::None) return PollResult::GotShot;

    playHitFanfare();
    const char size = static_cast<char>('0' + landed->shipSize);
    char report[48];
    if (landed->report == ShotReport::Hit) {
        std::snprintf(report, sizeof report, kHitReportFormat, size);
    } else {
        std::snprintf(report, sizeof report, kSunkReportFormat, size);
    }
    sendMessage(report);
    return PollResult::GotShot;
}

[[noreturn]] void endWithText(const char* text, Ending ending) {
    // Keys typed before the text shows were meant for the prompt it
    // replaces: the Enter that fired a shot as the END came must not end
    // the run before the player has read that he won.
    flushKeyboard();
    recordGame(ending);
    const char* shown = tr(text);
    showStatusText(shown, 10, 300);
    awaitEndChoice(ending, shown, 300);
}

}  // namespace

void playHitFanfare() {
    tone(500, 50);
    tone(1000, 50);
    tone(1500, 50);
    nosound();
}

void showChat(char* shown) {
    logMessage("<other>", shown, 10);
    drawMessagePanel();
    tone(1000, 50);
    nosound();
}

namespace {

// A report as it came, or in the player's language where it has one: the
// line always carries the words of the game's own report.
char* inPlayersLanguage(char* shown, const char* format, int shipSize,
                        char (&translated)[kLogTextBytes]) {
    const char* words = tr(format);
    if (words == format || shipSize <= 0) return shown;
        // The format is one of the catalogue's two, whose translations msgfmt
        // --check holds to the same single %c.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    std::snprintf(translated, sizeof translated, words, static_cast<char>('0' + shipSize));
#pragma GCC diagnostic pop
    return translated;
}

}  // namespace

void showHitReport(int x, int y, int shipSize, char* shown) {
    char translated[kLogTextBytes];
    shown = inPlayersLanguage(shown, kHitReportShownFormat, shipSize, translated);
    logMessage("<CPU>", shown, 4);
    drawMessagePanel();
    tellShipReported(x, y, ShipNews::Floats, shipSize);
}

void showSunkReport(int x, int y, int shipSize, char* shown) {
    char translated[kLogTextBytes];
    shown = inPlayersLanguage(shown, kSunkReportShownFormat, shipSize, translated);
    const Board before = targetBoard;
    targetBoard.walkShip(x, y, WalkMode::MarkSurroundings);
    if (salvoLook()) noteShipSunk(targetBoard, x, y);
    showBoard(targetBoard);
    logMessage("<CPU>", shown, 12);
    drawMessagePanel();
    tellShipReported(x, y, ShipNews::Sunk, shipSize);
    for (int cellX = 0; cellX < kBoardSize; ++cellX) {
        for (int cellY = 0; cellY < kBoardSize; ++cellY) {
            if (targetBoard.get(cellX, cellY) != before.get(cellX, cellY)) {
                tellTargetCell(cellX, cellY, CellNews::SunkWater);
            }
        }
    }
}

int reportedShipSize(const char* shown) {
    const char* at = std::strstr(shown, kReportSizeWords);
    if (at == nullptr) return 0;
    const char digit = at[sizeof kReportSizeWords - 1];
    return digit >= '1' && digit <= '9' ? digit - '0' : 0;
}

PollResult actOnMessage() {
    if (LineExtension* extension = listeningExtension()) {
        if (const std::optional<PollResult> result = extension->actOn(rxBuffer)) return *result;
    }
    if (AfterGame* afterGame = offeredAfterGame()) {
        if (const std::optional<PollResult> result = afterGame->actOn(rxBuffer)) return *result;
    }
    if (char* keyword = std::strstr(rxBuffer, kChatKeyword)) {
        showChat(shownText(keyword, lengthOf(kChatPrefix)));
        return PollResult::GotChat;
    }
    if (std::strstr(rxBuffer, kReadyKeyword)) {
        bool wantsReply = false;
        const ReadyNews news = takeReady(rxBuffer, wantsReply);
        if (news == ReadyNews::Damaged) {
            // A station that says READY with claims is deciding who starts
            // and will say it again; ours may be what it still lacks.
            if (turnOrder.sent && carriesClaims(rxBuffer)) sendReady();
            return PollResult::NothingToDo;
        }
        // Our READY may come more than once; the player hears of it once.
        if (news == ReadyNews::First) {
            char text[kLogTextBytes];
            std::snprintf(text, sizeof text, "%s", tr("O outro jogador est\xA0 preparado!!!"));
            logMessage("<CPU>", text, 15);
            drawMessagePanel();
        }
        myTurn = 0;
        if (wantsReply && turnOrder.sent) sendReady();
        return PollResult::GotReady;
    }
    if (std::strstr(rxBuffer, kGiveUpText)) {
        endWithText(N_("O outro jogador desistiu...prima ENTER"), Ending::PeerGaveUp);
    }
    if (std::strstr(rxBuffer, kEndText)) {
        endWithText(N_("O outro jogador j\xA0 era...voc\x88 ganhou...Prima ENTER"), Ending::Won);
    }
    if (char* keyword = std::strstr(rxBuffer, kHitReportKeyword)) {
        char* shown = shownText(keyword, kReportTextOffset);
        // The stack error comes as a hit report too, but tells of no ship.
        if (std::strstr(shown, kReportSizeWords) == nullptr) {
            logMessage("<CPU>", shown, 4);
            drawMessagePanel();
            return PollResult::GotHitReport;
        }
        showHitReport(targetBoard.cursorX(), targetBoard.cursorY(), reportedShipSize(shown), shown);
        return PollResult::GotHitReport;
    }
    if (char* keyword = std::strstr(rxBuffer, kSunkReportKeyword)) {
        char* shown = shownText(keyword, kReportTextOffset);
        showSunkReport(targetBoard.cursorX(), targetBoard.cursorY(), reportedShipSize(shown),
                       shown);
        return PollResult::GotSunkReport;
    }
    if (char* keyword = std::strstr(rxBuffer, kPeekKeyword)) answerPeek(keyword);
    if (char* keyword = std::strstr(rxBuffer, kShotKeyword)) return answerShot(keyword);
    return PollResult::NothingToDo;
}

PollResult serveLineUntil(std::uint64_t deadlineMs) {
    for (;;) {
        sayHostNotices();
        if (kbhit()) return PollResult::KeyWaiting;
        if (linkLost()) endForLostLink();
        LineExtension* extension = listeningExtension();
        if (extension != nullptr) extension->serviceDue();
        const std::uint64_t nowMs = surfaces().clock->nowMs();
        if (nowMs >= deadlineMs) return PollResult::DeadlinePassed;
        // A key, a byte or the deadline ends the wait at once, so a long
        // one delays nothing; short ones would only wake the station for
        // nothing fifty times a second.
        std::uint64_t leftMs = std::min<std::uint64_t>(deadlineMs - nowMs, kIdleLineWaitMs);
        if (extension != nullptr) leftMs = std::min(leftMs, extension->msUntilDue(nowMs));
        const int waitMs = static_cast<int>(leftMs);
        receiveMessage(kReceiveCapacity, waitMs);
        const PollResult result = actOnMessage();
        if (result != PollResult::NothingToDo) return result;
    }
}

PollResult pollRemote() {
    return serveLineUntil(UINT64_MAX);
}

void serveLineUntilKey() {
    while (pollRemote() != PollResult::KeyWaiting) {
    }
}

void sendReady() {
    char text[kReadyTextSize];
    formatReady(text, sizeof text);
    sendMessage(text);
    turnOrder.sent = true;
}
