// Fuzz target: the wait at the end of a game between two stations that
// agree on the after-game, reached the way the game reaches each end (the
// other's END or ESC taken, our fleet gone, our give-up), while arbitrary
// bytes arrive and the player presses N, Enter and anything else. Once the
// script has run out the player presses Enter, so every input must end:
// by the departure, or by a new game that both players asked for. The
// boards never change, and every text sent is the after-game's own as this
// station would write it.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "after_game/after_game.h"
#include "after_game/frames.h"
#include "fuzz/harness.h"
#include "game/dispatcher.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/ready_words.h"
#include "game/turn_order.h"
#include "link/catalogue.h"
#include "link/framing.h"
#include "screen/keys.h"

namespace {

constexpr Ending kEndings[] = {Ending::Won, Ending::Lost, Ending::GaveUp, Ending::PeerGaveUp};

// The end as the game comes to it.
void reachEnd(Ending ending) {
    switch (ending) {
        case Ending::Won:
        case Ending::PeerGaveUp:
            std::memset(rxBuffer, 0, sizeof rxBuffer);
            std::strcpy(rxBuffer, ending == Ending::Won ? kEndText : kGiveUpText);
            actOnMessage();
            break;
        case Ending::Lost:
            endDefeated();
        case Ending::GaveUp:
            giveUp();
        default:
            break;
    }
}

std::string text(void (*format)(char*, std::size_t, unsigned), unsigned game) {
    char formatted[32];
    format(formatted, sizeof formatted, game);
    return formatted;
}

std::string newGameText(unsigned game, Started started) {
    char formatted[32];
    formatNewGame(formatted, sizeof formatted, game, started);
    return formatted;
}

// Whether the line carried the other's wish for a new game after `game`,
// whole: both copies alike, as the after-game takes it.
bool lineCarriedWish(const std::string& line, unsigned game) {
    for (Started started : {Started::Not, Started::Already}) {
        const std::string wish = newGameText(game, started);
        if (line.find(wish + kSeparator + wish + kSeparator) != std::string::npos) return true;
    }
    return false;
}

// What this station sends at the end of game `game` with its fleet on
// `ownBoard`: its reveal, receipts of this game's reveals or an earlier's,
// its wish, an answer to an earlier game's wish, its departure, and after
// a defeat END to a winner still asking for its shot's answer.
void checkSentTexts(const std::vector<std::string>& texts, unsigned game, bool cableCut) {
    char reveal[96];
    formatReveal(reveal, sizeof reveal, game, ownBoard);
    // The fleet goes out as the end's text shows, before anything else can
    // happen (after our ESC, when we gave up).
    fuzzCheck(cableCut || std::find(texts.begin(), texts.end(), reveal) != texts.end(),
              "the end did not show the other station our fleet");
    for (const std::string& sent : texts) {
        unsigned named = 0;
        FleetCells cells{};
        Started started = Started::Not;
        const char* whole = sent.c_str();
        if (parseReveal(whole, named, cells)) {
            fuzzCheck(sent == reveal, "a reveal that is not our fleet of this game", sent);
        } else if (parseRevealReceived(whole, named)) {
            fuzzCheck(named <= game, "a receipt of a game not yet played", sent);
        } else if (parseNewGame(whole, named, started)) {
            fuzzCheck(named == game || (named < game && started == Started::Already),
                      "a wish for a new game that names the wrong game", sent);
        } else if (parseDeparture(whole, named)) {
            fuzzCheck(named == game, "a departure that names the wrong game", sent);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    InputReader input(data, size);
    // options: bits 0-1 the ending, bits 2-3 our fleet, bits 4-5 the games
    // played before this one, bit 6 both stations played by the computer
    // (no offer of a new game), bit 7 the target board from the input.
    const std::uint8_t options = input.byte();
    const Ending ending = kEndings[options & 3];
    FuzzStation station;
    fillFleet(ownBoard, fleetStateFrom(static_cast<std::uint8_t>(options >> 2)));
    if ((options & 0x80) != 0) {
        // What the other station's answers painted, raw cell values.
        fillBoardFrom(targetBoard, input);
        for (std::uint8_t& cell : targetBoard.cells) cell &= 0x0F;
    }
    AfterGameExtension& afterGame = offerAfterGame();
    for (int earlier = 0; earlier < ((options >> 4) & 3); ++earlier) afterGame.beginNextGame();
    const bool bothComputers = (options & 0x40) != 0;
    if (bothComputers) {
        setReadyWordOffer(ReadyWord::PlayedByComputer1, Offer::Made);
        notePeerOffers(ReadyWord::PlayedByComputer3);
    }
    turnOrder.sent = true;
    turnOrder.heardPeer = true;
    const unsigned game = afterGame.game();
    const Board ownBefore = ownBoard;
    const Board targetBefore = targetBoard;

    const std::vector<Event> script = readScript(input);
    std::string line;
    for (const Event& event : script) {
        if (event.kind == Event::Kind::Line) line += event.bytes;
    }
    const FuzzStation::Ending end = station.run(
        script, [ending] { reachEnd(ending); }, FuzzStation::AfterScript::PressesEnter);
    const std::vector<std::string> texts = sentTexts(station.takeSent());
    checkSentTexts(texts, game, station.cableCut());

    fuzzCheck(std::equal(std::begin(ownBoard.cells), std::end(ownBoard.cells),
                         std::begin(ownBefore.cells)),
              "our board changed at the end");
    fuzzCheck(std::equal(std::begin(targetBoard.cells), std::end(targetBoard.cells),
                         std::begin(targetBefore.cells)),
              "the target board changed at the end");
    const std::size_t revealed = static_cast<std::size_t>(
        std::count(theGame.revealed.begin(), theGame.revealed.end(), true));
    fuzzCheck(revealed <= kMostRevealedSegments, "more segments revealed than a fleet has");
    fuzzCheck(revealed == 0 || line.find(std::string(kRevealKeyword) + " " + std::to_string(game) +
                                         " ") != std::string::npos,
              "a fleet drawn that no reveal of this game brought");

    switch (end) {
        case FuzzStation::Ending::Exited:
            // The departure is the last word, unless the cable went and
            // took every word with it.
            fuzzCheck(station.cableCut() ||
                          (!texts.empty() && texts.back() == text(formatDeparture, game)),
                      "the station ended without its departure");
            break;
        case FuzzStation::Ending::NewGame: {
            const std::string& keys = station.keysRead();
            const bool pressedN =
                keys.find(static_cast<char>(kNewGameKey)) != std::string::npos ||
                keys.find(static_cast<char>(kNewGameCapitalKey)) != std::string::npos;
            fuzzCheck(!bothComputers, "a new game where none was offered");
            fuzzCheck(pressedN, "a new game that our player did not ask for");
            fuzzCheck(lineCarriedWish(line, game), "a new game that the other did not ask for");
            fuzzCheck(station.nextGame() == game + 1, "the new game has the wrong number",
                      std::to_string(station.nextGame()));
            break;
        }
        case FuzzStation::Ending::Returned:
            fuzzFailure("the end's wait returned into the game");
        case FuzzStation::Ending::LineDry:
            fuzzFailure("the end's wait went on after the player pressed Enter");
    }
    return 0;
}
