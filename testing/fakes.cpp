/*
 * Wires the game to in-memory doubles for the length of one test and searches the lines they
 * recorded. The constructor fills the global surface table, removes optional extensions and resets
 * the program; the destructor undoes the wiring. The table and the hooks are global, so two
 * machines must not be alive at once.
 */
#include "testing/fakes.h"

#include <algorithm>

#include "board/ship_walk.h"
#include "game/after_game.h"
#include "game/dispatcher.h"
#include "game/game_state.h"
#include "game/lifecycle.h"
#include "game/line_extension.h"
#include "game/ready_wait.h"
#include "game/ready_words.h"
#include "game/score_keeper.h"
#include "game/stack_overflow.h"
#include "game/turn_order.h"
#include "link/framing.h"
#include "link/port.h"
#include "screen/console.h"
#include "screen/graphics.h"
#include "screen/message_panel.h"
#include "screen/starfield.h"

bool RecordingTranscript::has(const std::string& line) const {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

std::vector<std::string> RecordingTranscript::linesStartingWith(const std::string& prefix) const {
    std::vector<std::string> found;
    for (const std::string& line : lines) {
        // A line shorter than the prefix compares as different, so it is left out and textsAfter
        // can erase the full prefix length.
        if (line.compare(0, prefix.size(), prefix) == 0) found.push_back(line);
    }
    return found;
}

std::vector<std::string> RecordingTranscript::textsAfter(const std::string& prefix) const {
    std::vector<std::string> texts = linesStartingWith(prefix);
    for (std::string& text : texts) text.erase(0, prefix.size());
    return texts;
}

FakeMachine::FakeMachine() {
    Surfaces& s = surfaces();
    s.clock = &clock;
    s.keyboard = &keyboard;
    s.speaker = &speaker;
    s.video = &video;
    s.host = &host;
    s.transcript = &transcript;
    s.line = &cable.endA();
    // When the station is about to wait on an empty line, the next group of scripted keys may be
    // typed, which lets a script answer prompts in turn.
    cable.endA().onIdle = [this](KeyWake keyWake) { keyboard.releaseLater(keyWake); };
    // The game's own protocol unless a test installs an extension or
    // offers a word.
    installLineExtension(nullptr);
    installAfterGame(nullptr);
    installScoreKeeper(nullptr);
    withholdReadyWords();
    resetProgram();
    // Key waits serve the line and the walk reports its overflow, as they
    // always do in the game.
    setKeyWait(serveLineUntilKey);
    setStackOverflowHandler(reportStackOverflow);
}

void FakeMachine::enterGraphics() {
    int driver = VGA;
    int mode = VGAHI;
    initgraph(&driver, &mode, "");
}

void FakeMachine::useTheGamesWaysOut() {
    setCloseHandler(leaveAtOnce);
    setWaitGuard(guardUnboundedWait);
}

FakeMachine::~FakeMachine() {
    if (graphicsActive()) closegraph();
    setWaitGuard(nullptr);
    setStackOverflowHandler(nullptr);
    installLineExtension(nullptr);
    installAfterGame(nullptr);
    installScoreKeeper(nullptr);
    withholdReadyWords();
    // The table points into this object's members, which are destroyed next. Clearing it last
    // keeps the doubles reachable during the steps above.
    surfaces() = Surfaces{};
}

std::string FakeMachine::takeSent() {
    // What the station writes at its end lies in the other end's inbox until taken, so a second
    // call returns only newer bytes.
    return peer().takeInbox();
}
