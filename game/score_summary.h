#pragma once
// What the message panel says of the record at the end of a game: the
// record against this game's opponent in one line, and the notices of a
// fault with the record's file. Code page 860, in the player's language,
// each short enough for a panel line.

#include <string>

#include "game/score_record.h"

// "vs PC 3: 12V 3D, desist. 1/0, lig. 0, tiros 41/52": won and lost, the
// games this player and the other gave up, those the link lost, and the
// fewest and the mean shots of a win (left out while there is none).
std::string scoreSummaryLine(const ScoreRecord& record, OpponentSlot slot);

// The faults with the record that the panel tells of; standard error
// tells the same with the paths.
enum class ScoreNotice : std::uint8_t {
    KeptAside,    // the file was damaged: kept under a new name, a new record begun
    CannotWrite,  // the record cannot be kept where it belongs
    Newer,        // a later version's file, left as it is
    Busy,         // another station held the file too long: this game is not in it
};

std::string scoreNoticeLine(ScoreNotice notice);

// The mean of the wins in whole shots, rounded half up (0 without a win).
std::uint64_t meanWinShotsRounded(const OpponentScore& score);
