#pragma once
// What the fuzz targets share: a station on the fake machine, driven by a
// script read from the fuzz input, and the checks on what it sends.
//
// A script is what happens while the station waits. Each time the station
// looks at an empty line, the next event takes place: bytes arrive, the
// player types, time passes in silence, the window is closed or the cable
// is cut. A station that reads a key when none is waiting blocks, as a
// real one would, until the script brings one. Once the script has run
// out, a station that goes on waiting on the silent line ends the input,
// unless the player is to press Enter at last: then Enter comes at every
// look at the line or the keys, until the station leaves.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "after_game/after_game.h"
#include "board/board.h"
#include "screen/surfaces.h"
#include "testing/board_rows.h"
#include "testing/fakes.h"

// Longer inputs are cut: the bytes past this only slow the run down.
inline constexpr std::size_t kMaxInputBytes = 4096;

// Time-outs on a line with nothing left to bring before the station counts
// as waiting for ever. More than the 255 reads of an acknowledgement wait
// and the 50 time-outs of the first READY repeat, so both still run out.
inline constexpr int kDryLineTimeouts = 300;

// Thrown where the station would wait without end on a line that the
// script has left silent: it ends one input, not the fuzzer.
struct LineDry {};

// Fails the input: prints what broke and aborts, which the fuzzer records
// as a finding and the corpus replay as a failed test.
[[noreturn]] void fuzzFailure(const char* what, const std::string& detail = "");
inline void fuzzCheck(bool holds, const char* what, const std::string& detail = "") {
    if (!holds) fuzzFailure(what, detail);
}

// Fixed fields from the front of an input, then the rest of it.
class InputReader {
  public:
    InputReader(const std::uint8_t* data, std::size_t size);
    std::uint8_t byte();                  // 0 past the end
    std::string take(std::size_t count);  // fewer at the end
    std::string rest();
    bool atEnd() const { return position_ >= size_; }

  private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t position_ = 0;
};

struct Event {
    enum class Kind { Line, Keys, Quiet, Close, Cut };
    Kind kind = Kind::Quiet;
    std::string bytes;  // Line and Keys
    int timeouts = 0;   // Quiet
};

// One tag byte for each event:
//   00nnnnnn  n + 1 line bytes follow        01nnnnnn  n + 1 key bytes follow
//   10nnnnnn  n + 1 time-outs of silence     110nnnnn  n * 256 + next + 1 line bytes
//   1110xxxx  the window is closed           1111xxxx  the cable is cut
std::vector<Event> readScript(InputReader& input);
std::string encodeScript(const std::vector<Event>& events);
Event lineEvent(const std::string& bytes);
Event keysEvent(const std::string& keys);
Event quietEvent(int timeouts);

// The station under test, as the game sets it up: graphics on, the close
// handler and the wait guard in place, the turn order and every other piece
// of game state back at program start.
class FuzzStation {
  public:
    FuzzStation();
    FuzzStation(const FuzzStation&) = delete;
    FuzzStation& operator=(const FuzzStation&) = delete;

    enum class Ending { Returned, Exited, LineDry, NewGame };
    // What the player does once the script has run out.
    enum class AfterScript { Nothing, PressesEnter };
    // Runs `entry` with `script` playing; the ways out end it, not the run.
    // A new game that both players asked for ends it too (nextGame()).
    Ending run(std::vector<Event> script, const std::function<void()>& entry,
               AfterScript afterScript = AfterScript::Nothing);
    // Bytes the station has sent since the last call.
    std::string takeSent();
    // Whether the script cut the cable, which swallows what goes out.
    bool cableCut() { return machine.cable.endA().lost(); }
    // The keys the station read, in order.
    const std::string& keysRead() const { return keysRead_; }
    // The game a NewGame ending starts.
    unsigned nextGame() const { return nextGame_; }

    FakeMachine machine;

  private:
    class BlockingKeyboard final : public KeyboardSurface {
      public:
        explicit BlockingKeyboard(FuzzStation& station) : station_(station) {}
        bool keyWaiting() override;
        int readKey() override;

      private:
        FuzzStation& station_;
    };

    void onIdleLine();
    bool playNext();
    void pressEnterOnceScriptEnds();

    BlockingKeyboard keyboard_{*this};
    std::vector<Event> script_;
    std::size_t next_ = 0;
    int quietLeft_ = 0;
    int dryTimeouts_ = 0;
    AfterScript afterScript_ = AfterScript::Nothing;
    int enterPresses_ = 0;
    std::string keysRead_;
    unsigned nextGame_ = 0;
};

// The texts the station may put on the line; anything else it sends is a
// fault. `sent` is split into frames, raw cell values and acknowledgements;
// the frames' texts are returned in order, and a malformed frame fails the
// input.
std::vector<std::string> sentTexts(const std::string& sent);
bool isCatalogueText(const std::string& text);

// Fleets a station can hold once placement has accepted it.
enum class FleetState { Intact, LastSegmentStanding, Sunk, UnderFire };
inline constexpr int kFleetStates = 4;
FleetState fleetStateFrom(std::uint8_t selector);
void fillFleet(Board& board, FleetState state);

// Cells as the fuzzer picks them: mostly the values the game uses, now and
// then any byte at all.
std::uint8_t cellFrom(std::uint8_t selector);
// A whole board from 100 bytes, column by column, then the cursor.
void fillBoardFrom(Board& board, InputReader& input);

// Independent of the ship walk: the side-connected group of non-water cells
// holding (x, y), where splashes and misses count as water as well.
std::vector<int> groupAt(const Board& board, int x, int y);
bool isWaterForWalk(std::uint8_t cell);
// Whether the ships on `board` are the required fleet: four of one
// segment, three of two, two of three, one of four, one of five.
bool isRequiredFleet(const Board& board);
int countCells(const Board& board, std::uint8_t value);

// The turn loop from either half-turn, for the shooting and receiving
// targets: fleets, counters and peek from the input, then the script.
enum class FirstHalfTurn { Shooting, Receiving };
void fuzzTurns(const std::uint8_t* data, std::size_t size, FirstHalfTurn first);

// The other station offers asking again, and so do we: what two salvo
// stations speak once their READY words agree.
void offerAskingAgain();
// Asking again and the after-game, offered by both stations (the other's
// DEPOIS1 heard): what two salvo stations of this version speak. Returns
// the installed after-game, at game 1.
AfterGameExtension& offerAfterGame();
