#include "player/shooter_base.h"

namespace player {

Cell KnowingShooter::nextShot() {
    int index = chooseCell();
    if (index < 0 || !knowledge_.open().has(index)) index = anyOpenCell();
    // Nothing open: the last shots of a turn, with every cell known or on
    // its way. A cell already answered is where a shot changes nothing.
    if (index < 0) return knowledge_.shot().empty() ? Cell{} : cellAt(knowledge_.shot().first());
    knowledge_.ask(index);
    return cellAt(index);
}

void KnowingShooter::tell(const Answer& answer) {
    // A second answer for a cell says nothing new.
    if (!insideBoard(answer.cell.x, answer.cell.y)) return;
    if (knowledge_.shot().has(cellIndex(answer.cell))) return;
    const CellMask sunkShip = knowledge_.apply(answer);
    heard(answer, sunkShip);
}

int KnowingShooter::anyOpenCell() {
    const CellMask blank = knowledge_.blank();
    if (!blank.empty()) return randomCell(blank, random_);
    if (!knowledge_.open().empty()) return randomCell(knowledge_.open(), random_);
    return -1;
}

int bestCell(const CellScores& scores, const CellMask& among, Random& random) {
    int best = -1;
    int ties = 0;
    among.forEach([&](int index) {
        if (best < 0 || scores[index] > scores[best]) {
            best = index;
            ties = 1;
        } else if (scores[index] == scores[best] && random.below(++ties) == 0) {
            best = index;  // each of the tied cells kept with equal chance
        }
    });
    return best;
}

int cellNextToAHit(const Knowledge& knowledge, Random& random) {
    const CellMask next = sideNeighbours(knowledge.hits()) & knowledge.open();
    if (next.empty()) return -1;
    const CellMask blank = next.without(knowledge.marked());
    return randomCell(blank.empty() ? next : blank, random);
}

}  // namespace player
