#pragma once
// A computer player at the station's keyboard. It follows the game's
// events as an observer, and types into a pipe that stands as the
// station's keyboard, on a thread of its own, so that the station waits
// for its keys exactly as for a person's.
//
// The thread reads the player's tables, which a process's exit destroys:
// every way out stops it first (stop(), which the destructor calls too).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
    // Ends the player's thread and waits for it: a shot being chosen is cut
    // short, keys being typed are dropped. Once done, nothing more is typed.
    // From any thread but the player's own; a second call waits for the first.
    void stop();

    struct Shared;

  private:
    explicit ComputerKeyboard(std::shared_ptr<Shared> shared);
    std::shared_ptr<Shared> shared_;
    std::thread thread_;
    std::once_flag stopped_;
};

}  // namespace platform
