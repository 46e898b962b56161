/*
 * Checks the layouts that the sampling shooter keeps in its pool against clues rebuilt here from
 * the answers alone. Games are played through a referee: the shooter names a cell, the pool is
 * examined, and the answers are then told back before the next shot is asked for. Other tests feed
 * fixed answers to see when the assumption of straight ships falls, and run the sampler with a
 * stop already requested. The real fleet is used to rebuild the clues and to answer shots; the
 * shooter is given only the answers.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <stop_token>
#include <vector>

#include "player/fleet.h"
#include "player/sampling_shooter.h"
#include "player/shapes.h"
#include "testing/player_referee.h"
#include "tests/support/test_cases.h"

namespace {

using player::Answer;
using player::Cell;
using player::CellMask;
using player::Hypothesis;
using player::Random;
using player::Result;
using player::ShipShapes;

// The clues as a player reads them off the answers, worked out here apart
// from the shooter's own bookkeeping.
struct Clues {
    CellMask misses;
    CellMask unsunkHits;
    std::array<CellMask, player::kLargestShip + 1> toldHits;  // unsunk hits by told size
    CellMask sunk;
    std::vector<CellMask> sunkShips;
    std::array<int, player::kLargestShip + 1> afloat{};
};

// Neighbours by side only, so a ship may lie corner to corner with another and still agree with
// the clues.
CellMask sideCells(const CellMask& cells) {
    CellMask around;
    cells.forEach([&](int index) {
        const Cell cell = player::cellAt(index);
        for (const Cell step : {Cell{1, 0}, Cell{-1, 0}, Cell{0, 1}, Cell{0, -1}}) {
            if (player::insideBoard(cell.x + step.x, cell.y + step.y)) {
                around.add(player::cellIndex({cell.x + step.x, cell.y + step.y}));
            }
        }
    });
    return around.without(cells);
}

// Replays the answers in order from a full count of ships afloat. The fleet is needed because a
// Sunk answer names only the last cell hit, while the clue is the whole ship.
Clues cluesOf(const std::vector<Answer>& answers, const player::Fleet& fleet) {
    Clues clues;
    for (int size = 1; size <= player::kLargestShip; ++size) {
        clues.afloat[size] = player::kShipsOfSize[size];
    }
    for (const Answer& answer : answers) {
        const int index = player::cellIndex(answer.cell);
        if (answer.result == Result::Miss) {
            clues.misses.add(index);
            continue;
        }
        clues.unsunkHits.add(index);
        // When sizes are not told the optional is empty, the hit goes only into unsunkHits, and
        // the size check later has nothing to object to.
        if (answer.shipSegments) clues.toldHits[*answer.shipSegments].add(index);
        if (answer.result == Result::Sunk) {
            for (const player::Ship& ship : fleet.ships) {
                if (!ship.cells.has(index)) continue;
                // The sinking shot was added as an unsunk hit just above, so it is removed here
                // along with the ship's earlier hits, from the told sizes as well.
                clues.unsunkHits = clues.unsunkHits.without(ship.cells);
                for (CellMask& told : clues.toldHits) told = told.without(ship.cells);
                clues.sunk |= ship.cells;
                // Ships are appended as they sink, so back() is the latest one; the pool test
                // relies on that.
                clues.sunkShips.push_back(ship.cells);
                --clues.afloat[ship.size];
            }
        }
    }
    return clues;
}

bool straight(const CellMask& cells) {
    const Cell first = player::cellAt(cells.first());
    bool oneRow = true;
    bool oneColumn = true;
    cells.forEach([&](int index) {
        oneRow = oneRow && player::cellAt(index).y == first.y;
        oneColumn = oneColumn && player::cellAt(index).x == first.x;
    });
    return oneRow || oneColumn;
}

// Every way a layout could disagree with the clues, as a message; empty
// when it agrees.
std::string disagreement(const Hypothesis& layout, const Clues& clues, ShipShapes assumed) {
    // A layout stores its ships as indexes into this table, not as cells.
    const auto& placements = player::allPlacements();
    std::array<int, player::kLargestShip + 1> ofSize{};
    CellMask occupied;
    for (int ship = 0; ship < layout.shipCount; ++ship) {
        const player::Placement& placement = placements.at(layout.placements[ship]);
        const CellMask cells = placement.cells;
        if (cells.count() != placement.size) return "a ship of the wrong size";
        // Each ship is held against those before it, and the mask grows at the end of the loop, so
        // a ship is never compared with itself.
        if (cells.intersects(occupied | sideCells(occupied))) return "ships touching at a side";
        if (cells.intersects(clues.misses)) return "a ship over a miss";
        if (cells.intersects(clues.sunk | sideCells(clues.sunk))) return "a ship at a sunk one";
        // A ship with all its cells hit would have been reported sunk, so one that is afloat needs
        // at least one cell not yet hit.
        if (cells.within(clues.unsunkHits)) return "a ship hit all over yet afloat";
        for (int size = 1; size <= player::kLargestShip; ++size) {
            // A hit told as size 3 may be covered only by a ship of 3. One of 4 over the same cell
            // contradicts the answer.
            if (size != placement.size && cells.intersects(clues.toldHits[size])) {
                return "a ship over a hit told of another size";
            }
        }
        if (assumed == ShipShapes::Straight && !straight(cells))
            return "a bent ship assumed straight";
        ++ofSize[placement.size];
        occupied |= cells;
    }
    // The layout carries its own mask of occupied cells, which has to equal the union of its
    // ships.
    if (occupied != layout.occupied) return "its cells are not its ships'";
    // The reverse of the checks above: they keep ships off forbidden cells, this one makes sure
    // that each open hit has a ship.
    if (!clues.unsunkHits.within(occupied)) return "an unsunk hit left uncovered";
    if (ofSize != clues.afloat) return "not the ships still afloat";
    // Written as a negated comparison so that a NaN weight is refused too; weight <= 0 would let
    // it through.
    if (!(layout.weight > 0) || !std::isfinite(layout.weight)) return "a weight out of range";
    return {};
}

struct PositionCase {
    const char* name;
    std::uint64_t seed;
    ShipShapes fleetShapes;
    SizeTelling telling;
    // In how many turns of four only its own shot falls; in the others a
    // shot at random falls before it.
    int ownTurnsIn4;
};

const PositionCase kPositionCases[] = {
    {"OwnShotsFreeForm", 11, ShipShapes::FreeForm, SizeTelling::Told, 4},
    {"OwnShotsStraight", 12, ShipShapes::Straight, SizeTelling::Told, 4},
    {"OwnShotsSizeNotTold", 13, ShipShapes::FreeForm, SizeTelling::NotTold, 4},
    {"RandomShotsFreeForm", 14, ShipShapes::FreeForm, SizeTelling::Told, 0},
    {"RandomShotsStraightNotTold", 15, ShipShapes::Straight, SizeTelling::NotTold, 0},
    {"MixedShotsFreeForm", 16, ShipShapes::FreeForm, SizeTelling::Told, 2},
    {"MixedShotsStraight", 17, ShipShapes::Straight, SizeTelling::Told, 3},
};

constexpr int kPoolLayouts = 40;  // fewer than in play: the test checks each one

class SampledLayouts : public ::testing::TestWithParam<PositionCase> {};

// From the first shot to the last, every layout in the pool agrees with
// every clue, and there is always one: the real fleet agrees with them.
TEST_P(SampledLayouts, AgreeWithEveryClue) {
    const PositionCase& position = GetParam();
    Random chance(position.seed);
    const player::Fleet fleet = player::randomFleet(chance, position.fleetShapes);
    player::SamplingShooter shooter(position.seed, kPoolLayouts);
    Referee referee(fleet, position.telling);
    std::vector<Answer> answers;
    bool bentShipSunk = false;
    while (!referee.allSunk()) {
        // The draw is 0 to 3: a setting of 4 makes each turn its own shot alone, 0 puts a random
        // shot first each time, and 2 does so about half the time.
        const bool ownShot = chance.below(4) < position.ownTurnsIn4;
        // The shot is asked for before the pool is read and before anything more is told, so the
        // pool and the clues rest on the same answers.
        const Cell cell = shooter.nextShot();
        const Clues clues = cluesOf(answers, fleet);
        const auto& pool = shooter.sampler().pool();
        ASSERT_FALSE(pool.empty()) << "after " << answers.size() << " answers";
        for (const Hypothesis& layout : pool) {
            const std::string fault = disagreement(layout, clues, shooter.sampler().assumed());
            ASSERT_EQ(fault, "") << "after " << answers.size() << " answers";
        }
        if (bentShipSunk) {
            // One bent ship sunk disproves the assumption for the whole game, so this is checked
            // again on each later turn.
            ASSERT_EQ(shooter.sampler().assumed(), ShipShapes::FreeForm);
        }
        ASSERT_FALSE(referee.known(cell)) << "after " << answers.size() << " answers";
        std::vector<Cell> falling{cell};
        if (!ownShot) {
            // A shot it did not choose falls first; its own comes after.
            Cell other;
            do {
                // Drawn again while the cell is already answered or is the one the shooter chose,
                // so its own shot still falls on an open cell.
                other = player::cellAt(chance.below(player::kCellCount));
            } while (referee.known(other) || other == cell);
            falling.insert(falling.begin(), other);
        }
        for (const Cell shot : falling) {
            // The random shot may sink the last ship, and then the shooter's own shot is not
            // played.
            if (referee.allSunk()) break;
            const Answer answer = referee.answer(shot);
            answers.push_back(answer);
            if (answer.result == Result::Sunk &&
                !straight(cluesOf(answers, fleet).sunkShips.back())) {
                bentShipSunk = true;
            }
            shooter.tell(answer);
        }
        // No cell is answered twice, so a game cannot take more answers than the board has cells.
        ASSERT_LE(answers.size(), 100u);
    }
}

INSTANTIATE_TEST_SUITE_P(Positions, SampledLayouts, ::testing::ValuesIn(kPositionCases),
                         CaseName{});

// Straight ships are assumed until a bent ship sinks or the hits leave
// no straight layout; then for good.
struct AssumptionCase {
    const char* name;
    std::vector<Answer> answers;
    ShipShapes assumed;
};

// Each answer is a cell, a result and the told size. In NotWhenTheHitsBend the three hits touch at
// their sides, so they belong to one ship, and it turns a corner. In
// NotWhenNoStraightShipFitsTheHit the misses at (2, 0) and (0, 1) block both directions from the
// corner cell, so no straight five can cover it.
const AssumptionCase kAssumptionCases[] = {
    {"FromTheStart", {}, ShipShapes::Straight},
    {"AfterAStraightShipSinks",
     {{{2, 2}, Result::Hit, 3}, {{3, 2}, Result::Hit, 3}, {{4, 2}, Result::Sunk, 3}},
     ShipShapes::Straight},
    {"NotAfterABentShipSinks",
     {{{2, 2}, Result::Hit, 3}, {{3, 2}, Result::Hit, 3}, {{3, 3}, Result::Sunk, 3}},
     ShipShapes::FreeForm},
    {"NotWhenTheHitsBend",
     {{{6, 6}, Result::Hit, 4}, {{6, 7}, Result::Hit, 4}, {{7, 7}, Result::Hit, 4}},
     ShipShapes::FreeForm},
    {"NotWhenNoStraightShipFitsTheHit",
     {{{0, 0}, Result::Hit, 5},
      {{1, 0}, Result::Hit, 5},
      {{2, 0}, Result::Miss, std::nullopt},
      {{0, 1}, Result::Miss, std::nullopt}},
     ShipShapes::FreeForm},
    {"NorAfterThatWhenAStraightShipSinks",
     {{{2, 2}, Result::Hit, 3},
      {{3, 2}, Result::Hit, 3},
      {{3, 3}, Result::Sunk, 3},
      {{7, 7}, Result::Sunk, 1}},
     ShipShapes::FreeForm},
};

class Assumption : public ::testing::TestWithParam<AssumptionCase> {};

TEST_P(Assumption, HoldsUntilTheAnswersBreakIt) {
    player::SamplingShooter shooter(3, kPoolLayouts);
    for (const Answer& answer : GetParam().answers) shooter.tell(answer);
    // The assumption and the pool are looked at after this call, once the shooter has had to
    // choose a shot from the answers told.
    const Cell next = shooter.nextShot();
    EXPECT_EQ(shooter.sampler().assumed(), GetParam().assumed);
    EXPECT_FALSE(shooter.knowledge().shot().has(player::cellIndex(next)));
    ASSERT_FALSE(shooter.sampler().pool().empty());
    bool bentShip = false;
    for (const Hypothesis& layout : shooter.sampler().pool()) {
        for (int ship = 0; ship < layout.shipCount; ++ship) {
            bentShip =
                bentShip || !straight(player::allPlacements().at(layout.placements[ship]).cells);
        }
    }
    // Works both ways: under the straight assumption no layout may hold a bent ship, and once it
    // has fallen at least one of the layouts must.
    EXPECT_EQ(bentShip, GetParam().assumed == ShipShapes::FreeForm);
}

INSTANTIATE_TEST_SUITE_P(Answers, Assumption, ::testing::ValuesIn(kAssumptionCases), CaseName{});

// A player whose station is leaving must not hold the exit up: a stop cuts
// the draw short between two layouts, and the shot comes at once.
std::stop_token stopped() {
    // The token shares the stop state, so it still reports the request after the source is gone at
    // the end of this function.
    std::stop_source stop;
    stop.request_stop();
    return stop.get_token();
}

TEST(StoppedSampler, CutsAHugeDrawShortAndKeepsItsAssumption) {
    // Seconds of drawing, were the stop not seen.
    constexpr int kHugePool = 100000;
    player::FleetSampler sampler(5, ShipShapes::Straight, kHugePool, stopped());
    sampler.refill(player::Knowledge{});
    // A full pool would mean that the draw ran to its end in spite of the stop.
    EXPECT_LT(sampler.pool().size(), static_cast<std::size_t>(kHugePool));
    // An empty pool from a draw cut short says nothing against straight ships.
    EXPECT_EQ(sampler.assumed(), ShipShapes::Straight);
}

TEST(StoppedSampler, StillFiresOnlyAtOpenCells) {
    // The stop is requested before the first shot, so the whole game is played with draws cut
    // short. The shooter must still sink the fleet without repeating a cell or leaving the board.
    auto shooter = player::makeShooter(player::Level::Strongest, 77, stopped());
    Random fleetChance(78);
    const PlayedGame played =
        playGame(*shooter, player::randomFleet(fleetChance, ShipShapes::FreeForm));
    EXPECT_TRUE(played.allSunk) << "after " << played.shots;
    EXPECT_EQ(played.shotsAtKnownCells, 0);
    EXPECT_EQ(played.shotsOffTheBoard, 0);
}

}  // namespace
