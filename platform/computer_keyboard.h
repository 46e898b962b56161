#pragma once
// A computer player at the station's keyboard. It follows the game's
// events as an observer, and types into a pipe that stands as the
// station's keyboard, on a thread of its own, so that the station waits
// for its keys exactly as for a person's.

#include <cstdint>
#include <memory>
#include <string>

#include "game/game_events.h"
#include "player/computer_player.h"

namespace platform {

class ComputerKeyboard final : public GameObserver {
  public:
    ~ComputerKeyboard() override;
    // Starts the player's thread. Returns null with the cause when no pipe
    // or thread can be had.
    static std::unique_ptr<ComputerKeyboard> start(player::Level level, std::uint64_t seed,
                                                   player::Pace pace, std::string& error);
    // The read end of the keyboard pipe.
    int keyboardFd() const;
    void onGameEvent(const GameEvent& event) override;

    struct Shared;

  private:
    explicit ComputerKeyboard(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}
    std::shared_ptr<Shared> shared_;
};

}  // namespace platform
