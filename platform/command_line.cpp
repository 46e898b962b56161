/*
 * Answers the questions that can be put on the command line and gives the exit status for them, or
 * no status when the game should be played. The arguments are first reduced to a single request,
 * which then picks the text to print or the score report to run. Printed texts share one helper
 * that turns a failed write into status 1.
 */
#include "platform/command_line.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/score_file.h"
#include "platform/score_report.h"
#include "screen/translation.h"

namespace platform {
namespace {

// Play stands for the absence of a question, so it is also what unknown arguments lead to.
enum class Request { Play, Help, Version, Scores };

// The first question asked is the one answered.
Request requestOf(int argc, const char* const* argv) {
    // Starts at 1 because argv[0] is the program's name. With "salvo foo --scores --help" the loop
    // passes over foo and returns Scores, and --help is never looked at.
    for (int index = 1; index < argc; ++index) {
        // As a string_view the argument is compared by its characters, not by its address, and it
        // has to match whole: "--helpful" is no question.
        const std::string_view argument = argv[index];
        if (argument == "--help") return Request::Help;
        if (argument == "--version") return Request::Version;
        if (argument == "--scores") return Request::Scores;
    }
    return Request::Play;
}

// N_ only marks the text for translation; the lookup happens when it is printed. Line breaks and
// spaces in the raw string reach the reader as they stand, and a closing parenthesis directly
// followed by a double quote would end it early. Nothing here ties the text to the code that reads
// the settings, so a changed key or default has to be changed here as well.
constexpr const char* kHelp = N_(R"(Usage: salvo [--help | --version | --scores]
A naval battle for two players at two PCs joined by a serial cable or a
network, or for one player against the computer. The game takes no other
arguments: its settings come from the environment.
--scores prints the record of your games against each kind of opponent.

Keys:
  arrows       move the cursor over a board (it wraps at the edges)
  Enter        place a ship segment; fire at the cell under the cursor;
               leave once the game has ended
  S, Delete    take back the segment under the cursor while placing
  N            ask for a new game once a game has ended; it begins when
               both players have pressed N
  d            type a chat line at any prompt; Enter sends it
  Escape       give up, at any prompt or while waiting for the other PC
In the window also:
  F11          full screen on and off (Alt+Enter too)
  F2           sound on and off
  left click   on a cell of the board you place on or aim at: moves the
               cursor there and acts as Enter; on a text that waits for
               Enter (or any key): answers it
  right click  on your own board while placing: takes that segment back

Settings (environment variables; an empty value counts as unset):
  SALVO_PORT        the cable: a serial device (default /dev/ttyS0),
                    tcp:HOST:PORT (connect), tcp-listen:HOST:PORT or
                    tcp-listen:PORT (listen; HOST 127.0.0.1 unless given),
                    computer or computer:LEVEL (LEVEL 1, 2 or 3; default 3);
                    inherited:FD is set by a station for the computer
                    station it starts
  SALVO_VIDEO       window (default) or headless (keys from standard input)
  SALVO_WINDOW      centre (default), left or right: where the window opens
  SALVO_SOUND       on (default) or off: the window starts muted (F2 turns
                    the sound on)
  SALVO_SCREENSHOT  a PNG file the screen goes to at the end and on SIGUSR1
  SALVO_TRANSCRIPT  a file that gets one line per event
  SALVO_PLAYER      person (default), computer or computer:LEVEL: who plays
                    this station
  SALVO_PACE        milliseconds a computer player waits before each shot,
                    0 to 60000 (default 400)
  SALVO_SEED        a whole number a computer player's choices follow from
  SALVO_PROTOCOL    salvo (default) or design, a switch for tests: design
                    speaks only the plain protocol, without asking again
                    for what the line lost or ending at the last segment
  SALVO_LOOK        salvo (default) or design: design draws the screen as
                    the game first did, without titles, sunk ships' marks,
                    the framed cursor, the panel's shot lines or the refusal
                    of a shot at a known cell
  SALVO_SCORES      on (default) or off: a person's station keeps the
                    record of its games in $XDG_STATE_HOME/salvo/scores
                    (~/.local/state/salvo/scores); off keeps none

Playing on two PCs, over a null-modem serial cable (38,400 baud, 8N1; the
user needs the dialout group), on each PC:
  SALVO_PORT=/dev/ttyS0 salvo
Over a network, one PC listens and the other connects, in either order:
  SALVO_PORT=tcp-listen:0.0.0.0:4780 salvo     on the first PC
  SALVO_PORT=tcp:FIRST-PC:4780 salvo           on the second

Playing against the computer, one PC is enough:
  SALVO_PORT=computer salvo     (computer:1 or computer:2 for an easier game)

A setting or a port that cannot be used ends the program with status 1;
the game's own ways out end with 0.
)");

int answer(const char* text) {
    std::fputs(text, stdout);
    // Output may still sit in the buffer after fputs, so only the flush shows whether it could be
    // delivered: help sent to a full disk gives 1. The ferror test also catches a write that
    // failed earlier, during fputs.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

}  // namespace

// Gives the text as written above, untranslated, unlike what --help prints. The view points at a
// literal, so it stays valid for the whole run.
std::string_view helpText() {
    return kHelp;
}

std::optional<int> answerCommandLine(int argc, const char* const* argv) {
    switch (requestOf(argc, argv)) {
        case Request::Help:
            return answer(trUtf8(kHelp));
        case Request::Version:
            // The literals are joined at compile time, so SALVO_VERSION has to be defined as a
            // quoted string.
            return answer("salvo " SALVO_VERSION "\n");
        case Request::Scores:
            // The folder comes from the same scoreFolder lookup that the station uses when it
            // keeps scores, so the report reads where the games were recorded. The status of
            // printScores is passed on unchanged.
            return printScores(
                scoreFolder([](const char* name) -> const char* { return std::getenv(name); }),
                stdout, stderr);
        case Request::Play:
            break;
    }
    // An empty optional is not the same as status 0: 0 means a question was answered and the
    // program is done.
    return std::nullopt;
}

}  // namespace platform
