/*
 * Picks each shot at random from a list of candidate cells, built afresh from two maps of the
 * board: what is known of each cell, and which hits belong to ships still afloat. The answer to a
 * shot updates both maps, and a sunk ship's hits are cleared and its sides marked as water. Both
 * factories make the same class; only the follow-up setting, read when the candidates are
 * gathered, sets the two apart.
 */
#include "bench/player_references.h"

#include <array>
#include <vector>

#include "player/random.h"

namespace {

using player::Answer;
using player::Cell;
using player::kSideCells;

// Fired covers hits and misses alike; unsunkHit_ tells which of them still call for a follow-up.
enum class Seen { Unknown, Fired, Water };
enum class Follow { NeverFollowUp, FollowUpHits };

constexpr int kSteps[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};

class PlainShooter final : public player::Shooter {
  public:
    PlainShooter(std::uint64_t seed, Follow follow) : random_(seed), follow_(follow) {
        seen_.fill(Seen::Unknown);
        unsunkHit_.fill(false);
    }

    Cell nextShot() override {
        std::vector<Cell> choices;
        if (follow_ == Follow::FollowUpHits) {
            for (int x = 0; x < kSideCells; ++x) {
                for (int y = 0; y < kSideCells; ++y) {
                    // A cell beside two unsunk hits is listed twice and so is twice as likely to
                    // be drawn.
                    if (unsunkHit_[at(x, y)]) addBesides(x, y, choices);
                }
            }
            // Reached when no unsunk hit has an untried cell beside it, which includes having no
            // hits at all.
            if (choices.empty()) collect({Seen::Unknown}, choices);
        } else {
            // sink marks water for this shooter too, so it has to be asked for here or those cells
            // would never be fired at.
            collect({Seen::Unknown, Seen::Water}, choices);
        }
        // Every candidate is used up; this keeps an empty range from going to the random draw.
        if (choices.empty()) return {0, 0};
        const Cell cell = choices[random_.below(static_cast<int>(choices.size()))];
        seen_[at(cell.x, cell.y)] = Seen::Fired;
        return cell;
    }

    void tell(const Answer& answer) override {
        const int x = answer.cell.x;
        const int y = answer.cell.y;
        seen_[at(x, y)] = Seen::Fired;
        if (answer.result == player::Result::Miss) return;
        unsunkHit_[at(x, y)] = true;
        if (answer.result == player::Result::Sunk) sink(x, y);
    }

  private:
    static int at(int x, int y) { return y * kSideCells + x; }

    void collect(std::initializer_list<Seen> wanted, std::vector<Cell>& choices) const {
        for (int x = 0; x < kSideCells; ++x) {
            for (int y = 0; y < kSideCells; ++y) {
                for (Seen seen : wanted) {
                    if (seen_[at(x, y)] == seen) choices.push_back({x, y});
                }
            }
        }
    }

    void addBesides(int x, int y, std::vector<Cell>& choices) const {
        for (const auto& step : kSteps) {
            const int nx = x + step[0];
            const int ny = y + step[1];
            if (player::insideBoard(nx, ny) && seen_[at(nx, ny)] == Seen::Unknown) {
                choices.push_back({nx, ny});
            }
        }
    }

    // The sunk ship is the side-connected group of unsunk hits through the
    // shot; what shares a side with it is water.
    void sink(int x, int y) {
        // A flood fill with its own stack. Each flag is cleared as its cell is pushed, so no cell
        // is pushed twice and the loop ends.
        std::vector<Cell> stack{{x, y}};
        unsunkHit_[at(x, y)] = false;
        while (!stack.empty()) {
            const Cell cell = stack.back();
            stack.pop_back();
            for (const auto& step : kSteps) {
                const int nx = cell.x + step[0];
                const int ny = cell.y + step[1];
                if (!player::insideBoard(nx, ny)) continue;
                // Only untried cells turn to water, so the ship's own cells and earlier misses
                // stay Fired.
                if (seen_[at(nx, ny)] == Seen::Unknown) seen_[at(nx, ny)] = Seen::Water;
                if (unsunkHit_[at(nx, ny)]) {
                    unsunkHit_[at(nx, ny)] = false;
                    stack.push_back({nx, ny});
                }
            }
        }
    }

    player::Random random_;
    Follow follow_;
    std::array<Seen, player::kCellCount> seen_;
    std::array<bool, player::kCellCount> unsunkHit_;
};

}  // namespace

std::unique_ptr<player::Shooter> makeRandomFireReference(std::uint64_t seed) {
    return std::make_unique<PlainShooter>(seed, Follow::NeverFollowUp);
}

std::unique_ptr<player::Shooter> makeHuntAndTargetReference(std::uint64_t seed) {
    return std::make_unique<PlainShooter>(seed, Follow::FollowUpHits);
}
