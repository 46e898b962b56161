/*
 * Plays each shooter level against fleets made from fixed seeds, so that a failing game can be
 * played again exactly. Whole games go through playGame, which carries shots and answers between
 * shooter and fleet and returns a PlayedGame to check. A second group compares the shots of equal
 * and different seeds. The last group uses no referee: it tells a shooter some answers by hand and
 * looks only at the next shot.
 */
#include <gtest/gtest.h>

#include <vector>

#include "player/fleet.h"
#include "player/shooter.h"
#include "testing/player_referee.h"
#include "tests/support/test_cases.h"

namespace {

using player::Cell;
using player::Level;
using player::Random;
using player::Result;
using player::ShipShapes;

struct GameCase {
    const char* name;
    Level level;
    ShipShapes fleetShapes;
    PlayOptions options;
    int games;
};

// The first number caps the shots of a game and the second is the shots in a turn. With corners at
// (0, 0) and (9, 9) the board has 100 cells, so a shooter that never repeats a cell can reach them
// all within the cap.
constexpr PlayOptions kOneShotTold{100, 1, SizeTelling::Told};
constexpr PlayOptions kTurnsOfThree{100, 3, SizeTelling::Told};
constexpr PlayOptions kSizeNotTold{100, 1, SizeTelling::NotTold};

const GameCase kGameCases[] = {
    {"EasyFreeForm", Level::Easy, ShipShapes::FreeForm, kOneShotTold, 6},
    {"EasyTurnsOfThree", Level::Easy, ShipShapes::FreeForm, kTurnsOfThree, 6},
    {"EasySizeNotTold", Level::Easy, ShipShapes::Straight, kSizeNotTold, 6},
    {"HuntAndTargetFreeForm", Level::HuntAndTarget, ShipShapes::FreeForm, kOneShotTold, 6},
    {"HuntAndTargetStraight", Level::HuntAndTarget, ShipShapes::Straight, kOneShotTold, 6},
    {"HuntAndTargetTurnsOfThree", Level::HuntAndTarget, ShipShapes::FreeForm, kTurnsOfThree, 6},
    {"HuntAndTargetSizeNotTold", Level::HuntAndTarget, ShipShapes::FreeForm, kSizeNotTold, 6},
    // One game each: the strongest level is slow under the sanitizers, and
    // the layouts it weighs are checked shot by shot in player_sampler_test.
    {"StrongestFreeForm", Level::Strongest, ShipShapes::FreeForm, kOneShotTold, 1},
    {"StrongestTurnsOfThree", Level::Strongest, ShipShapes::FreeForm, kTurnsOfThree, 1},
    {"StrongestSizeNotTold", Level::Strongest, ShipShapes::FreeForm, kSizeNotTold, 1},
};

class WholeGame : public ::testing::TestWithParam<GameCase> {};

// Fleet and shooter get separate seeds that depend only on the game number: game 0 uses 500 and
// 900, game 5 uses 505 and 905. Cases with the same ship shapes therefore meet the same fleets,
// and the number in a failure message is enough to find the game again.
TEST_P(WholeGame, SinksTheFleetWithoutFiringWhereItKnows) {
    const GameCase& game = GetParam();
    for (int number = 0; number < game.games; ++number) {
        Random fleetChance(500 + static_cast<std::uint64_t>(number));
        const player::Fleet fleet = player::randomFleet(fleetChance, game.fleetShapes);
        auto shooter = player::makeShooter(game.level, 900 + static_cast<std::uint64_t>(number));
        const PlayedGame played = playGame(*shooter, fleet, game.options);
        EXPECT_TRUE(played.allSunk) << "game " << number << " after " << played.shots;
        EXPECT_EQ(played.shotsAtKnownCells, 0) << "game " << number;
        EXPECT_EQ(played.shotsOffTheBoard, 0) << "game " << number;
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, WholeGame, ::testing::ValuesIn(kGameCases), CaseName{});

struct LevelCase {
    const char* name;
    Level level;
};

const LevelCase kLevelCases[] = {
    {"Easy", Level::Easy},
    {"HuntAndTarget", Level::HuntAndTarget},
    {"Strongest", Level::Strongest},
};

class Seeded : public ::testing::TestWithParam<LevelCase> {};

// Turns of three, so that shots chosen before their answers count too.
TEST_P(Seeded, FiresTheSameShotsFromTheSameSeed) {
    // All three games are played on this one fleet, so a difference between them can only come
    // from the shooter's seed.
    Random fleetChance(77);
    const player::Fleet fleet = player::randomFleet(fleetChance);
    const PlayOptions firstShots{30, 3, SizeTelling::Told};
    auto first = player::makeShooter(GetParam().level, 1234);
    auto again = player::makeShooter(GetParam().level, 1234);
    auto other = player::makeShooter(GetParam().level, 1235);
    const PlayedGame one = playGame(*first, fleet, firstShots);
    const PlayedGame two = playGame(*again, fleet, firstShots);
    const PlayedGame three = playGame(*other, fleet, firstShots);
    // The loop below indexes all three lists by the length of the first. These must be ASSERTs,
    // since a shorter list would be read past its end.
    ASSERT_EQ(one.answers.size(), 30u);
    ASSERT_EQ(two.answers.size(), 30u);
    ASSERT_EQ(three.answers.size(), 30u);
    int sameAsOtherSeed = 0;
    for (std::size_t shot = 0; shot < one.answers.size(); ++shot) {
        EXPECT_EQ(one.answers[shot].cell, two.answers[shot].cell) << "shot " << shot;
        if (one.answers[shot].cell == three.answers[shot].cell) ++sameAsOtherSeed;
    }
    // Two seeds may agree on some shots by chance. Only agreement on all 30 would mean that the
    // seed has no effect.
    EXPECT_LT(sameAsOtherSeed, 30);
}

INSTANTIATE_TEST_SUITE_P(Levels, Seeded, ::testing::ValuesIn(kLevelCases), CaseName{});

// A hit told to be on a ship of two, with water on every side of it but
// one: the ship's other segment can only lie there, and the two careful
// levels fire there next.
struct FollowUpCase {
    const char* name;
    Level level;
    Cell hit;
    Cell onlyWay;
};

const FollowUpCase kFollowUpCases[] = {
    {"HuntAndTargetInTheCorner", Level::HuntAndTarget, {0, 0}, {0, 1}},
    {"HuntAndTargetOnTheEdge", Level::HuntAndTarget, {9, 4}, {8, 4}},
    {"HuntAndTargetInTheMiddle", Level::HuntAndTarget, {5, 5}, {5, 4}},
    {"StrongestInTheCorner", Level::Strongest, {9, 9}, {8, 9}},
    {"StrongestOnTheEdge", Level::Strongest, {3, 0}, {3, 1}},
    {"StrongestInTheMiddle", Level::Strongest, {4, 6}, {5, 6}},
};

class FollowUp : public ::testing::TestWithParam<FollowUpCase> {};

TEST_P(FollowUp, FiresWhereTheHitShipMustGoOn) {
    const Cell hit = GetParam().hit;
    std::vector<player::Answer> answers{{hit, Result::Hit, 2}};
    // Of the four neighbours, those off the board are skipped and the expected one is left untold.
    // For the hit at (9, 4), (10, 4) is outside, (9, 5) and (9, 3) are told as misses, and (8, 4)
    // stays open.
    for (const Cell step : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
        const Cell side{hit.x + step.x, hit.y + step.y};
        if (player::insideBoard(side.x, side.y) && side != GetParam().onlyWay) {
            answers.push_back({side, Result::Miss, std::nullopt});
        }
    }
    // The answer is forced, so it must not vary with the seed. Each seed gets a new shooter, which
    // starts with nothing but these answers.
    for (std::uint64_t seed = 0; seed < 4; ++seed) {
        auto shooter = player::makeShooter(GetParam().level, seed);
        for (const player::Answer& answer : answers) shooter->tell(answer);
        const Cell next = shooter->nextShot();
        EXPECT_EQ(next, GetParam().onlyWay)
            << "seed " << seed << ": (" << next.x << ", " << next.y << ")";
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, FollowUp, ::testing::ValuesIn(kFollowUpCases), CaseName{});

}  // namespace
