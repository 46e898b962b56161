#pragma once
// What a player sees of the other fleet, kept up to date from the answers.
//
//   Knowledge knowledge;
//   knowledge.ask(index);                       // a shot on its way
//   CellMask sunk = knowledge.apply(answer);    // the sunk ship's cells, if any
//
// A sunk ship is the side-connected group of hits holding the sinking shot
// (ships never touch at a side, so no other ship's hit can join it). Its
// side neighbours are water for certain, and the station shows them so;
// its corner neighbours stay open: another ship may touch there.
#include <array>

#include "player/cells.h"
#include "player/random.h"
#include "player/shapes.h"
#include "player/shooter.h"

namespace player {

class Knowledge {
  public:
    Knowledge();

    void ask(int index);
    CellMask apply(const Answer& answer);

    // Cells that may hold a segment nobody has seen: neither fired at, nor
    // water for certain, nor on their way. The marked corners are among them.
    const CellMask& open() const { return open_; }
    // Open cells at the corners of a sunk ship.
    const CellMask& marked() const { return marked_; }
    // Open cells at no sunk ship's corner.
    CellMask blank() const { return open_.without(marked_); }
    // Cells that hold no ship still afloat: misses, sunk ships, and the
    // side neighbours of sunk ships.
    const CellMask& noAfloatShip() const { return noAfloatShip_; }
    // Hits on ships still afloat, and those of them told to be on a ship of
    // `size` (0: hits told no size).
    const CellMask& hits() const { return hits_; }
    const CellMask& hitsOfSize(int size) const { return hitsOfSize_[size]; }
    // Cells fired at and answered.
    const CellMask& shot() const { return shot_; }
    // The cells of every ship sunk so far.
    const CellMask& sunk() const { return sunk_; }
    int afloat(int size) const { return afloat_[size]; }
    int shipsAfloat() const;
    int largestAfloat() const;

  private:
    CellMask open_;
    CellMask marked_;
    CellMask shot_;
    CellMask noAfloatShip_;
    CellMask hits_;
    CellMask sunk_;
    std::array<CellMask, kLargestShip + 1> hitsOfSize_;
    std::array<int, kLargestShip + 1> afloat_{};
};

// Whether a ship still afloat may lie at `placement`, as far as the answers
// tell: on no cell that holds none, touching no hit it does not cover at a
// side, over no hit told to be on a ship of another size, and not wholly
// hit (it would have sunk).
bool mayLieAt(const Placement& placement, const Knowledge& knowledge);

// A cell of `cells` drawn uniformly; -1 when `cells` is empty.
int randomCell(const CellMask& cells, Random& random);

}  // namespace player
