/*
 * Draws fleets from seeded generators and checks them against rules worked out here, apart from
 * the player's own geometry. The helpers at the top rebuild side contact, connectedness and
 * straightness from cell coordinates, and the tests hold each drawn ship against them. The seeded
 * cases cover legality, spacing and repeatability; the later tests check the shape tables and then
 * the spread of shapes over many fleets. A generator is advanced by each draw, so the order of
 * draws is part of what a seed reproduces.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <map>
#include <vector>

#include "board/fleet_check.h"
#include "player/fleet.h"
#include "player/shapes.h"
#include "testing/fakes.h"
#include "testing/player_referee.h"
#include "tests/support/test_cases.h"

namespace {

using player::CellMask;
using player::Fleet;
using player::Random;
using player::ShipShapes;

// The right edge is exclusive: columns(4, 6) takes x 4 to 9.
CellMask columns(int left, int widthCells) {
    CellMask cells;
    for (int index = 0; index < player::kCellCount; ++index) {
        const int x = player::cellAt(index).x;
        if (x >= left && x < left + widthCells) cells.add(index);
    }
    return cells;
}

// The cells sharing a side with `cells`, counted here apart from the
// player's own geometry.
CellMask besides(const CellMask& cells) {
    CellMask around;
    cells.forEach([&](int index) {
        const player::Cell cell = player::cellAt(index);
        const int steps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        for (const auto& step : steps) {
            // The bounds are checked before the index is computed, because a step off the board
            // has no cell of its own to index.
            if (player::insideBoard(cell.x + step[0], cell.y + step[1])) {
                around.add(player::cellIndex({cell.x + step[0], cell.y + step[1]}));
            }
        }
    });
    // Neighbouring cells of one ship add each other above, so the ship's own cells are taken out
    // at the end.
    return around.without(cells);
}

// Floods outward from the first cell, staying inside the mask, until a round adds nothing. Two
// separate pairs stop at two cells reached out of four, so the comparison fails. The mask must
// hold at least one cell.
bool sideConnected(const CellMask& cells) {
    CellMask reached = CellMask::of(cells.first());
    for (;;) {
        const CellMask grown = reached | (besides(reached) & cells);
        if (grown == reached) return reached == cells;
        reached = grown;
    }
}

// A single cell lies in one row and one column at once, so a ship of one counts as straight.
bool straight(const CellMask& cells) {
    bool oneRow = true;
    bool oneColumn = true;
    const player::Cell first = player::cellAt(cells.first());
    cells.forEach([&](int index) {
        oneRow = oneRow && player::cellAt(index).y == first.y;
        oneColumn = oneColumn && player::cellAt(index).x == first.x;
    });
    return oneRow || oneColumn;
}

struct FleetCase {
    const char* name;
    std::uint64_t seed;
    ShipShapes shapes;
    CellMask allowed;
};

const FleetCase kFleetCases[] = {
    {"FreeFormSeedOne", 1, ShipShapes::FreeForm, CellMask::all()},
    {"FreeFormSeedLarge", 0xfeed'beef'1234'5678ULL, ShipShapes::FreeForm, CellMask::all()},
    {"FreeFormSeedZero", 0, ShipShapes::FreeForm, CellMask::all()},
    {"StraightOnly", 42, ShipShapes::Straight, CellMask::all()},
    {"PackedIntoSixColumns", 7, ShipShapes::FreeForm, columns(0, 6)},
    {"PackedIntoTheRightSixColumns", 8, ShipShapes::FreeForm, columns(4, 6)},
};

// All 25 come from one generator in turn, so the later fleets also test states well past the seed.
constexpr int kFleetsPerCase = 25;

class FleetsOfASeed : public ::testing::TestWithParam<FleetCase> {
  protected:
    FakeMachine machine;
    void SetUp() override { machine.enterGraphics(); }
};

TEST_P(FleetsOfASeed, PassTheGamesFleetCheck) {
    Random random(GetParam().seed);
    for (int number = 0; number < kFleetsPerCase; ++number) {
        const Fleet fleet = player::randomFleet(random, GetParam().shapes, GetParam().allowed);
        ASSERT_EQ(checkFleet(boardOf(fleet)), FleetCheck::Valid) << "fleet " << number;
    }
}

TEST_P(FleetsOfASeed, HoldTheRightShipsApartAtTheirSides) {
    Random random(GetParam().seed);
    for (int number = 0; number < kFleetsPerCase; ++number) {
        const Fleet fleet = player::randomFleet(random, GetParam().shapes, GetParam().allowed);
        // Indexed directly by ship size; slot 0 stays unused.
        std::array<int, player::kLargestShip + 1> ofSize{};
        CellMask taken;
        for (const player::Ship& ship : fleet.ships) {
            ASSERT_EQ(ship.cells.count(), ship.size) << "fleet " << number;
            ++ofSize[ship.size];
            EXPECT_TRUE(sideConnected(ship.cells)) << "fleet " << number;
            // The mask holds the ships already looked at, so each pair is compared once. Contact
            // at a corner passes, since besides() counts sides only.
            EXPECT_FALSE(ship.cells.intersects(taken | besides(taken))) << "fleet " << number;
            EXPECT_TRUE(ship.cells.within(GetParam().allowed)) << "fleet " << number;
            if (GetParam().shapes == ShipShapes::Straight) {
                EXPECT_TRUE(straight(ship.cells)) << "fleet " << number;
            }
            // The lookup uses at(), so a shape number outside the table throws instead of reading
            // past its end.
            const auto& shape = player::shapesOfSize(ship.size).at(ship.shape);
            EXPECT_EQ(shape.straight, straight(ship.cells)) << "fleet " << number;
            taken |= ship.cells;
        }
        for (int size = 1; size <= player::kLargestShip; ++size) {
            EXPECT_EQ(ofSize[size], player::kShipsOfSize[size]) << "size " << size;
        }
    }
}

TEST_P(FleetsOfASeed, ComeAgainFromTheSameSeedOnly) {
    Random first(GetParam().seed);
    Random again(GetParam().seed);
    // The neighbouring seed has to give another fleet, which a generator that ignored its seed
    // would not.
    Random other(GetParam().seed + 1);
    const CellMask fleet =
        player::randomFleet(first, GetParam().shapes, GetParam().allowed).occupied();
    EXPECT_EQ(fleet, player::randomFleet(again, GetParam().shapes, GetParam().allowed).occupied());
    EXPECT_NE(fleet, player::randomFleet(other, GetParam().shapes, GetParam().allowed).occupied());
}

INSTANTIATE_TEST_SUITE_P(Seeds, FleetsOfASeed, ::testing::ValuesIn(kFleetCases), CaseName{});

TEST(ShipShapes, AreEveryFixedPolyominoOnce) {
    // Turned and mirrored forms count separately: size 3 has two straight shapes and four bent
    // ones, which makes 6. The leading 0 lets the size serve as the index.
    const int expected[] = {0, 1, 2, 6, 19, 63};
    int placements = 0;
    for (int size = 1; size <= player::kLargestShip; ++size) {
        const auto& shapes = player::shapesOfSize(size);
        EXPECT_EQ(static_cast<int>(shapes.size()), expected[size]) << "size " << size;
        // The key is the list of cells in the order the table gives them, so a repeat is caught
        // when both entries list their cells alike.
        std::map<std::vector<std::pair<int, int>>, int> seen;
        for (const auto& shape : shapes) {
            std::vector<std::pair<int, int>> cells;
            for (const auto& cell : shape.cells) cells.emplace_back(cell.x, cell.y);
            EXPECT_EQ(++seen[cells], 1) << "a shape of " << size << " twice";
        }
        for (const player::Placement& placement : player::placementsOfSize(size)) {
            EXPECT_EQ(placement.cells.count(), size);
            EXPECT_TRUE(sideConnected(placement.cells));
            EXPECT_EQ(placement.sides, besides(placement.cells));
            ++placements;
        }
    }
    // On ten by ten cells the sizes 1 to 5 give 100, 180, 484, 1373 and 4096 placements. For size
    // 3, two straight shapes fit 80 ways each and four bent ones 81 ways each: 160 + 324 = 484.
    EXPECT_EQ(placements, 6233);
}

// Over twelve thousand fleets: every cell gets a ship, every shape turns up,
// and the share of each shape is what a uniform choice gives (a chi-square
// test at the 0.1% level, so a fair generator fails it once in a thousand
// seeds; the seed is fixed).
TEST(ManyFleets, UseEveryCellAndEveryShapeAlike) {
    constexpr int kFleets = 12000;
    // The 0.1% critical values of chi-square for 5, 18 and 62 degrees of freedom.
    const std::map<int, double> kCritical = {{3, 20.5}, {4, 42.3}, {5, 103.4}};
    Random random(2024);
    std::array<int, player::kCellCount> shipsOnCell{};
    std::array<std::vector<int>, player::kLargestShip + 1> shapeCounts;
    for (int size = 1; size <= player::kLargestShip; ++size) {
        // Each shape starts with a zero of its own, so one that is never drawn still shows up in
        // the check below.
        shapeCounts[size].assign(player::shapesOfSize(size).size(), 0);
    }
    for (int number = 0; number < kFleets; ++number) {
        const Fleet fleet = player::randomFleet(random);
        fleet.occupied().forEach([&](int index) { ++shipsOnCell[index]; });
        for (const player::Ship& ship : fleet.ships) ++shapeCounts[ship.size][ship.shape];
    }
    for (int index = 0; index < player::kCellCount; ++index) {
        EXPECT_GT(shipsOnCell[index], 0) << "cell " << index << " never used";
    }
    for (const auto& [size, critical] : kCritical) {
        const auto& counts = shapeCounts[size];
        const double expected = static_cast<double>(kFleets * player::kShipsOfSize[size]) /
                                static_cast<double>(counts.size());
        double chiSquare = 0;
        int straightShips = 0;
        for (std::size_t shape = 0; shape < counts.size(); ++shape) {
            EXPECT_GT(counts[shape], 0) << "shape " << shape << " of " << size << " never drawn";
            // Each shape adds its squared deviation over the expected count: 2100 drawn where 2000
            // were expected adds 5.
            chiSquare += (counts[shape] - expected) * (counts[shape] - expected) / expected;
            if (player::shapesOfSize(size)[shape].straight) straightShips += counts[shape];
        }
        EXPECT_LT(chiSquare, critical) << "ships of " << size << " do not take shapes alike";
        // Two straight shapes of each size: no more than their share, and
        // a margin of four standard deviations.
        const double share = 2.0 / static_cast<double>(counts.size());
        const double ships = kFleets * player::kShipsOfSize[size];
        // The square root is the standard deviation of a binomial count. The limit is one-sided,
        // as only an excess of straight ships is looked for, and it can catch a lean that the sum
        // over all shapes dilutes.
        EXPECT_LT(straightShips, ships * share + 4 * std::sqrt(ships * share * (1 - share)))
            << "straight ships of " << size << " favoured";
    }
}

}  // namespace
