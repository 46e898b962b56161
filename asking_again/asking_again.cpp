#include "asking_again/asking_again.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

#include "asking_again/checked_texts.h"
#include "game/answers.h"
#include "game/game_state.h"
#include "game/ready_words.h"
#include "game/shots.h"
#include "game/turn_order.h"
#include "link/catalogue.h"
#include "link/framing.h"
#include "link/port.h"
#include "screen/console.h"
#include "screen/message_panel.h"
#include "screen/surfaces.h"
#include "screen/translation.h"

namespace {

std::uint64_t nowMs() {
    return surfaces().clock->nowMs();
}

// Only a station that heard our offer and makes the same one sends these
// frames: one of them is its offer, should its READY have been lost.
void noteOffer() {
    notePeerOffersExtension();
}

// Serves the line until `done` or the deadline: every message is acted on
// as any wait for a key would, raw bytes and stray acknowledgements are
// dropped, and the wait guard keeps Escape and a lost link working.
// Returns whether `done` came.
template <typename Done>
bool serveUntil(LineExtension& extension, std::uint64_t deadlineMs, Done done) {
    while (!done()) {
        if (nowMs() >= deadlineMs) return false;
        guardWait();
        extension.serviceDue();
        const char byte = receiveByte();
        if (linkTimedOut != 0) continue;
        if (static_cast<unsigned char>(byte) < 32 || byte == kAcknowledgement) continue;
        receiveMessageAfter(byte);
        actOnMessage();
    }
    return true;
}

// The report as the player sees it: the game's own report, past its keyword.
void showReport(const ShotAnswer& answer, int x, int y) {
    char report[48];
    const char size = static_cast<char>('0' + answer.shipSize);
    if (answer.report == Report::Hit) {
        std::snprintf(report, sizeof report, kHitReportFormat, size);
        showHitReport(x, y, answer.shipSize, report + kReportTextOffset);
    } else if (answer.report == Report::Sunk) {
        std::snprintf(report, sizeof report, kSunkReportFormat, size);
        showSunkReport(x, y, answer.shipSize, report + kReportTextOffset);
    }
}

}  // namespace

template <typename Done>
void AskingAgain::askUntil(const char* request, const char* answerKeyword, int silenceMs,
                           FirstAsk firstAsk, Done done) {
    awaitedKeyword_ = answerKeyword;
    int waitMs = silenceMs;
    bool ask = firstAsk == FirstAsk::Now;
    while (!done()) {
        if (ask) sendText(request);
        ask = true;
        const std::uint64_t askedAtMs = nowMs();
        damagedAnswer_ = false;
        const bool spoke = serveUntil(*this, askedAtMs + static_cast<std::uint64_t>(waitMs), [&] {
            return done() || (damagedAnswer_ && nowMs() >= askedAtMs + kSoonestAskAgainMs);
        });
        // Only a silence lengthens the next wait: a damaged answer shows
        // that the other station is there, and the next copy may come whole.
        if (!spoke) waitMs = std::min(waitMs + waitMs / 2, kLongestSilenceMs);
    }
    awaitedKeyword_ = nullptr;
}

namespace {

constexpr int kMostCopies = 4;

// Every piece of a received frame that a '#' ends is a copy, whole or
// damaged; a frame caught from its middle begins with a piece of one. A
// copy whose check fails is dropped: it is damaged.
int splitCopies(const char* received, char (&copies)[kMostCopies][kLongestCopy]) {
    int count = 0;
    const char* start = received;
    for (const char* end = std::strchr(start, kSeparator); end != nullptr && count < kMostCopies;
         start = end + 1, end = std::strchr(start, kSeparator)) {
        const auto length = static_cast<std::size_t>(end - start);
        if (length == 0 || length >= sizeof copies[0]) continue;
        std::memcpy(copies[count], start, length);
        copies[count][length] = '\0';
        if (takeCopy(copies[count])) ++count;
    }
    return count;
}

}  // namespace

// What a text of asking again asks or answers: its kind and its number
// (the column's letter for a column), so that two texts with the same one
// are two readings of the same frame; nothing for any other text, which is
// never remembered.
std::optional<AskingAgain::CopyKey> AskingAgain::keyOf(const char* text) {
    char copy[kLongestCopy];
    std::snprintf(copy, sizeof copy, "%s", text);
    NumberedShot shot;
    ShotAnswer answer;
    std::uint32_t number = 0;
    char* line = nullptr;
    int x = 0;
    std::uint8_t cells[kBoardSize];
    if (parseShot(copy, shot)) return CopyKey{CopyKind::Shot, shot.number};
    if (parseAnswer(copy, answer)) return CopyKey{CopyKind::Answer, answer.number};
    if (parseSeen(copy, number)) return CopyKey{CopyKind::Seen, number};
    if (parseChat(copy, number, line)) return CopyKey{CopyKind::Chat, number};
    if (parseChatRead(copy, number)) return CopyKey{CopyKind::ChatRead, number};
    if (parseColumnRequest(copy, x)) {
        return CopyKey{CopyKind::ColumnRequest, static_cast<std::uint32_t>(x)};
    }
    if (parseColumn(copy, x, cells))
        return CopyKey{CopyKind::Column, static_cast<std::uint32_t>(x)};
    return std::nullopt;
}

int AskingAgain::remember(const char* copy, int votes) {
    if (std::strlen(copy) >= kLongestCopy) return 0;
    const std::optional<CopyKey> key = keyOf(copy);
    if (!key) return 0;
    for (RememberedCopy& remembered : copies_) {
        if (remembered.votes > 0 && std::strcmp(copy, remembered.text) == 0) {
            remembered.votes += votes;
            return remembered.votes;
        }
    }
    RememberedCopy& slot = copies_[nextCopySlot_];
    nextCopySlot_ = (nextCopySlot_ + 1) % kRememberedCopies;
    std::snprintf(slot.text, sizeof slot.text, "%s", copy);
    slot.key = *key;
    slot.votes = votes;
    return votes;
}

bool AskingAgain::outvoted(const char* copy, int votes) const {
    const std::optional<CopyKey> key = keyOf(copy);
    if (!key) return false;
    for (const RememberedCopy& other : copies_) {
        if (other.votes >= votes && other.key == *key && std::strcmp(copy, other.text) != 0) {
            return true;
        }
    }
    return false;
}

bool AskingAgain::agreedText(const char* received, char* text, std::size_t size) {
    // Each copy is a vote for its text: a frame whole gives two, and a copy
    // alike with one of an earlier frame adds to it, so that two frames each
    // damaged in one copy are enough. Two copies can still be damaged alike
    // (the same bit of the same byte, in a frame and its repeat): a text is
    // taken from copies only while no other reading of the same request
    // has as many votes, and the next repeat settles it.
    if (takeWholeText(received, text, size)) {
        // A whole frame is taken unless another reading has more votes; a
        // chat line too long to remember is taken as it came.
        const int votes = remember(text, 2);
        return votes == 0 || !outvoted(text, votes + 1);
    }
    char copies[kMostCopies][kLongestCopy];
    const int count = splitCopies(received, copies);
    int votes[kMostCopies] = {};
    for (int i = 0; i < count; ++i) votes[i] = remember(copies[i], 1);
    for (int i = 0; i < count; ++i) {
        if (votes[i] >= 2 && !outvoted(copies[i], votes[i]) && std::strlen(copies[i]) < size) {
            std::snprintf(text, size, "%s", copies[i]);
            return true;
        }
    }
    return false;
}

void AskingAgain::noteDamaged(const char* received) {
    if (awaitedKeyword_ != nullptr && std::strstr(received, awaitedKeyword_) != nullptr) {
        damagedAnswer_ = true;
    }
    // A column is taken from one copy: its letter must be the one asked
    // for, and each cell one of 1, 8, c and e, none of which a single
    // damaged byte turns into another (nor the letter into the one asked
    // for), while a byte lost or doubled leaves nine or eleven.
    if (awaitedColumn_ < 0 || columnCame_) return;
    char copies[kMostCopies][kLongestCopy];
    const int count = splitCopies(received, copies);
    for (int i = 0; i < count; ++i) {
        int x = 0;
        std::uint8_t cells[kBoardSize];
        if (parseColumn(copies[i], x, cells)) takeColumn(x, cells);
    }
}

std::optional<PollResult> AskingAgain::actOn(const char* received) {
    // Whatever came after the report's moment comes after it on screen too.
    showDueReport(UINT64_MAX);
    char text[kReceiveCapacity + 1];
    const bool agreed = agreedText(received, text, sizeof text);
    // A chat line first, whatever words it holds, as the game does.
    if (looksLikeNumberedChat(received)) {
        std::uint32_t number = 0;
        char* line = nullptr;
        if (!agreed || !parseChat(text, number, line)) {
            return PollResult::NothingToDo;
        }
        noteOffer();
        return showChatOnce(number, line);
    }
    if (looksLikeNumberedShot(received)) {
        NumberedShot shot;
        if (!agreed || !parseShot(text, shot)) {
            return PollResult::NothingToDo;
        }
        noteOffer();
        return answerShot(shot);
    }
    // A damaged numbered shot whose copies both lost their beginning
    // still must not be read the game's old way: it would land now and
    // once more as the numbered shot it is when it comes again, and the
    // two stations would count the half-turn differently. Only a station
    // that heard our offer numbers its shots, so this holds even before
    // we have heard its offer.
    if (mayBeNumberedShot(received)) return PollResult::NothingToDo;
    if (looksLikeColumnRequest(received)) {
        int x = 0;
        if (agreed && parseColumnRequest(text, x)) {
            noteOffer();
            answerColumnRequest(x);
        }
        return PollResult::NothingToDo;
    }
    // A station that offers asking again shoots and peeks only once it has
    // heard our offer, so its shots and column requests are always
    // numbered: one that reads the game's old way is one of ours damaged
    // (a byte turned into a 0 ends the text early), and it is asked again.
    if (peerOffersExtension() && std::strstr(received, kChatKeyword) == nullptr &&
        (std::strstr(received, kShotKeyword) != nullptr ||
         std::strstr(received, kPeekKeyword) != nullptr)) {
        return PollResult::NothingToDo;
    }
    if (!agreed) {
        noteDamaged(received);
        return std::nullopt;
    }
    ShotAnswer answer;
    std::uint32_t number = 0;
    int x = 0;
    std::uint8_t cells[kBoardSize];
    if (parseAnswer(text, answer)) {
        takeAnswer(answer);
    } else if (parseSeen(text, number)) {
        seenByPeer_ = std::max(seenByPeer_, number);
    } else if (parseChatRead(text, number)) {
        takeChatRead(number);
    } else if (parseColumn(text, x, cells)) {
        takeColumn(x, cells);
    } else {
        return std::nullopt;
    }
    noteOffer();
    return PollResult::NothingToDo;
}

PollResult AskingAgain::answerShot(const NumberedShot& shot) {
    // A repeat: our answer was lost or late. It is sent again, whatever
    // the phase, and nothing lands twice.
    if (shot.number == lastShotTaken_ && lastShotTaken_ != 0) {
        sendText(lastAnswer_);
        return PollResult::NothingToDo;
    }
    // The shooter fires its next shot only once the last one is answered,
    // so after the first its numbers go up one at a time: a number that
    // goes back or skips ahead is a damaged or forged frame. The number
    // tells a repeat from a new shot; it never counts for the half-turn,
    // which takes three new shots and no more.
    if (lastShotTaken_ != 0 && shot.number != lastShotTaken_ + 1) return PollResult::NothingToDo;
    // Not ours to take now: the shooter asks again once we receive.
    const std::optional<LandedShot> landed = landShot(shot.x, shot.y);
    if (!landed) return PollResult::NothingToDo;
    ShotAnswer answer{shot.number, landed->answer, Report::None, landed->shipSize};
    if (landed->report == ShotReport::Hit) answer.report = Report::Hit;
    if (landed->report == ShotReport::Sunk) answer.report = Report::Sunk;
    lastShotTaken_ = shot.number;
    formatAnswer(lastAnswer_, sizeof lastAnswer_, answer);
    sendText(lastAnswer_);
    if (landed->report != ShotReport::None) playHitFanfare();
    return PollResult::GotShot;
}

void AskingAgain::takeAnswer(const ShotAnswer& answer) {
    // An answer we have already: a defeated station asks so whether its
    // answer to the winning shot came, before it sends END.
    if (answer.number == lastStored_ && answer.number != 0 &&
        (answer.number != awaitedShot_ || answered_)) {
        char seen[24];
        formatSeen(seen, sizeof seen, answer.number);
        sendText(seen);
        return;
    }
    if (answer.number != awaitedShot_ || answered_) return;
    // No station answers so; it is asked for again.
    if (!isShotAnswer(answer.cell)) return;
    answer_ = answer;
    answered_ = true;
}

void AskingAgain::shoot(int x, int y) {
    const NumberedShot shot{x, y, ++shotsFired_};
    char request[32];
    formatShot(request, sizeof request, shot);
    // Bytes left over on the line must not be taken for this shot's answer.
    catchUpWithLine(0);
    awaitedShot_ = shot.number;
    answered_ = false;
    askUntil(request, kShotAnswerKeyword, kShotSilenceMs, FirstAsk::Now,
             [this] { return answered_; });
    awaitedShot_ = 0;
    lastStored_ = shot.number;
    storeShotAnswer(x, y, answer_.cell);
    // The report came with the answer, but the player sees it when a
    // report of its own would have come: after the fanfare, at the next
    // wait for a key, once the next prompt shows.
    if (answer_.report != Report::None) {
        report_ = PendingReport{true, answer_, x, y, nowMs() + kFanfareMs};
    }
    // After the last shot of a half-turn nothing else would tell the other
    // station that its answer came, and it may be the one that lost. Where
    // the last segment ends the game, so may a shot that sank a ship: the
    // last segment always falls with one, and the few of a game cost a
    // frame each, where every shot would cost a frame for nothing.
    const bool mayHaveWon = answer_.report == Report::Sunk && agreed(ReadyWord::LastShotEnds);
    if (shotIndex == kShotsPerTurn || mayHaveWon) {
        char seen[24];
        formatSeen(seen, sizeof seen, shot.number);
        sendText(seen);
    }
}

void AskingAgain::beforeDefeat() {
    if (lastShotTaken_ == 0 || seenByPeer_ >= lastShotTaken_) return;
    // Once END has gone the other station stops asking: the answer to its
    // last shot must have reached it first. The answer, sent again, asks
    // whether it did; the shooter says VISTO to an answer it has.
    askUntil(lastAnswer_, kSeenKeyword, kShotSilenceMs, FirstAsk::AfterSilence,
             [this] { return seenByPeer_ >= lastShotTaken_; });
}

void AskingAgain::afterDefeat() {
    // Every END may have been lost; a winner that never heard one is still
    // asking for the answer to a shot, and hears END again instead.
    while (!kbhit()) {
        if (linkLost()) return;
        receiveMessage(kReceiveCapacity, kShotSilenceMs);
        if (linkTimedOut == 0 && looksLikeNumberedShot(rxBuffer)) {
            sendMessageAcknowledgedFrame(kEndText);
        }
    }
}

void AskingAgain::answerColumnRequest(int x) {
    delay(kColumnPauseMs);
    std::uint8_t cells[kBoardSize];
    for (int y = 0; y < kBoardSize; ++y) cells[y] = ownBoard.get(x, y);
    char column[32];
    formatColumn(column, sizeof column, x, cells);
    sendText(column);
}

void AskingAgain::takeColumn(int x, const std::uint8_t (&cells)[kBoardSize]) {
    if (x != awaitedColumn_ || columnCame_) return;
    if (!std::all_of(std::begin(cells), std::end(cells), isOwnBoardValue)) return;
    std::memcpy(column_, cells, sizeof column_);
    columnCame_ = true;
}

void AskingAgain::fetchColumn(int x, std::uint8_t (&cells)[kBoardSize]) {
    char request[16];
    formatColumnRequest(request, sizeof request, x);
    awaitedColumn_ = x;
    columnCame_ = false;
    askUntil(request, kColumnKeyword, kColumnSilenceMs, FirstAsk::Now,
             [this] { return columnCame_; });
    awaitedColumn_ = -1;
    std::memcpy(cells, column_, sizeof cells);
}

void AskingAgain::sendChat(const char* typed) {
    PendingChat* slot = &pending_[0];
    for (PendingChat& chat : pending_) {
        if (!chat.waiting) {
            slot = &chat;
            break;
        }
        if (chat.number < slot->number) slot = &chat;
    }
    // With every slot taken the oldest line is given up for lost; it has
    // been asked for longest.
    if (slot->waiting) giveUpChat(*slot);
    char line[100];
    std::snprintf(line, sizeof line, "%s", typed);
    // A '#' would end the text for the other station; it shows up to there.
    if (char* separator = std::strchr(line, '#')) *separator = '\0';
    slot->waiting = true;
    slot->number = ++chatsSent_;
    slot->silenceMs = kChatSilenceMs;
    formatChat(slot->text, sizeof slot->text, slot->number, line);
    slot->askAgainAtMs = nowMs() + kChatSilenceMs;
    sendText(slot->text);
}

void AskingAgain::takeChatRead(std::uint32_t number) {
    for (PendingChat& chat : pending_) {
        if (chat.waiting && chat.number == number) chat.waiting = false;
    }
}

PollResult AskingAgain::showChatOnce(std::uint32_t number, char* line) {
    char read[24];
    formatChatRead(read, sizeof read, number);
    sendText(read);
    for (const std::uint32_t shown : shownChats_) {
        if (shown == number) return PollResult::NothingToDo;
    }
    shownChats_[nextShownSlot_] = number;
    nextShownSlot_ = (nextShownSlot_ + 1) % kRememberedChats;
    showChat(line);
    return PollResult::GotChat;
}

void AskingAgain::showDueReport(std::uint64_t now) {
    if (!report_.waiting || now < report_.dueAtMs) return;
    report_.waiting = false;
    showReport(report_.answer, report_.x, report_.y);
}

std::uint64_t AskingAgain::msUntilDue(std::uint64_t now) const {
    std::uint64_t leftMs = UINT64_MAX;
    if (report_.waiting) leftMs = report_.dueAtMs > now ? report_.dueAtMs - now : 0;
    for (const PendingChat& chat : pending_) {
        if (!chat.waiting) continue;
        leftMs = std::min(leftMs, chat.askAgainAtMs > now ? chat.askAgainAtMs - now : 0);
    }
    return leftMs;
}

void AskingAgain::serviceDue() {
    const std::uint64_t now = nowMs();
    showDueReport(now);
    for (PendingChat& chat : pending_) {
        if (!chat.waiting || now < chat.askAgainAtMs) continue;
        chat.silenceMs = std::min(chat.silenceMs + chat.silenceMs / 2, kLongestSilenceMs);
        chat.askAgainAtMs = now + static_cast<std::uint64_t>(chat.silenceMs);
        sendText(chat.text);
    }
}

void AskingAgain::giveUpChat(PendingChat& chat) {
    chat.waiting = false;
    char lost[kLogTextBytes];
    std::snprintf(lost, sizeof lost, "%s", tr("A mensagem n\x84o chegou ao outro jogador."));
    logMessage("<CPU>", lost, 4);
    drawMessagePanel();
}

void AskingAgain::reset() {
    *this = AskingAgain{};
}
