#pragma once
// Cells of the ten-by-ten target board and sets of them. A cell is (x, y),
// column x and row y from 0 to 9, as the game's boards count them; a set is
// a hundred bits in two words, so that whole ships and whole layouts are
// compared with a few machine instructions.
#include <bit>
#include <cstdint>

namespace player {

inline constexpr int kSideCells = 10;
inline constexpr int kCellCount = kSideCells * kSideCells;

struct Cell {
    int x = 0;
    int y = 0;
    friend bool operator==(Cell, Cell) = default;
};

constexpr bool insideBoard(int x, int y) {
    return x >= 0 && x < kSideCells && y >= 0 && y < kSideCells;
}
constexpr int cellIndex(Cell cell) {
    return cell.y * kSideCells + cell.x;
}
constexpr Cell cellAt(int index) {
    return {index % kSideCells, index / kSideCells};
}
// The two colours of a checkerboard: every ship of two or more segments has
// a segment on each.
constexpr int cellColour(int index) {
    return (index % kSideCells + index / kSideCells) % 2;
}

class CellMask {
  public:
    constexpr CellMask() = default;
    constexpr CellMask(std::uint64_t low, std::uint64_t high) : low_(low), high_(high) {}
    static constexpr CellMask all() { return {~0ULL, (1ULL << (kCellCount - 64)) - 1}; }
    static constexpr CellMask of(int index) {
        CellMask mask;
        mask.add(index);
        return mask;
    }

    constexpr bool has(int index) const {
        return index < 64 ? ((low_ >> index) & 1) != 0 : ((high_ >> (index - 64)) & 1) != 0;
    }
    constexpr void add(int index) {
        if (index < 64) {
            low_ |= 1ULL << index;
        } else {
            high_ |= 1ULL << (index - 64);
        }
    }
    constexpr void remove(int index) {
        if (index < 64) {
            low_ &= ~(1ULL << index);
        } else {
            high_ &= ~(1ULL << (index - 64));
        }
    }
    constexpr bool empty() const { return (low_ | high_) == 0; }
    constexpr int count() const { return std::popcount(low_) + std::popcount(high_); }
    constexpr bool intersects(const CellMask& other) const {
        return ((low_ & other.low_) | (high_ & other.high_)) != 0;
    }
    constexpr bool within(const CellMask& other) const {
        return ((low_ & ~other.low_) | (high_ & ~other.high_)) == 0;
    }
    // The lowest cell in the set; the set must not be empty.
    constexpr int first() const {
        return low_ != 0 ? std::countr_zero(low_) : 64 + std::countr_zero(high_);
    }
    template <typename Visit>
    constexpr void forEach(Visit visit) const {
        for (std::uint64_t bits = low_; bits != 0; bits &= bits - 1) visit(std::countr_zero(bits));
        for (std::uint64_t bits = high_; bits != 0; bits &= bits - 1) {
            visit(64 + std::countr_zero(bits));
        }
    }

    constexpr std::uint64_t low() const { return low_; }
    constexpr std::uint64_t high() const { return high_; }

    constexpr CellMask operator|(const CellMask& other) const {
        return {low_ | other.low_, high_ | other.high_};
    }
    constexpr CellMask operator&(const CellMask& other) const {
        return {low_ & other.low_, high_ & other.high_};
    }
    constexpr CellMask without(const CellMask& other) const {
        return {low_ & ~other.low_, high_ & ~other.high_};
    }
    constexpr CellMask& operator|=(const CellMask& other) {
        low_ |= other.low_;
        high_ |= other.high_;
        return *this;
    }
    friend constexpr bool operator==(const CellMask&, const CellMask&) = default;

  private:
    std::uint64_t low_ = 0;
    std::uint64_t high_ = 0;
};

// The cells that share a side with a cell of `cells`, outside `cells`.
CellMask sideNeighbours(const CellMask& cells);
// The cells that share a side or a corner with a cell of `cells`, outside it.
CellMask allNeighbours(const CellMask& cells);
// The side-connected part of `cells` that holds `start`.
CellMask connectedPart(const CellMask& cells, int start);

}  // namespace player
