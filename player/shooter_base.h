#pragma once
// What every level shares: the knowledge kept from the answers, the seeded
// chance, and the rule that a shot goes only to an open cell.
#include <array>
#include <cstdint>

#include "player/knowledge.h"
#include "player/random.h"
#include "player/shooter.h"

namespace player {

using CellScores = std::array<double, kCellCount>;

class KnowingShooter : public Shooter {
  public:
    explicit KnowingShooter(std::uint64_t seed) : random_(seed) {}
    Cell nextShot() final;
    void tell(const Answer& answer) final;
    const Knowledge& knowledge() const { return knowledge_; }

  protected:
    // An open cell, as an index.
    virtual int chooseCell() = 0;
    virtual void heard(const Answer& /*answer*/, const CellMask& /*sunkShip*/) {}
    // A blank cell at random, else a marked one; -1 when none is open.
    int anyOpenCell();
    Random& random() { return random_; }

  private:
    Knowledge knowledge_;
    Random random_;
};

// The cell of `among` with the highest score, ties broken at random; -1
// when `among` is empty.
int bestCell(const CellScores& scores, const CellMask& among, Random& random);

// Of the open cells next to an unsunk hit, one at random, blank ones first;
// -1 when there is none.
int cellNextToAHit(const Knowledge& knowledge, Random& random);

}  // namespace player
