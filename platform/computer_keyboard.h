#pragma once
// A computer player at the station's keyboard. It follows the station's
// events through the transcript surface, which it wraps (the file, if one
// was asked for, still gets every line), and types into a pipe that stands
// as the station's keyboard, on a thread of its own, so that the station
// waits for its keys exactly as for a person's.
//
// The thread reads the player's tables, which a process's exit destroys:
// every way out stops it first (stop(), which the destructor calls too).

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "player/computer_player.h"
#include "screen/surfaces.h"

namespace platform {

class ComputerKeyboard final : public TranscriptSurface {
  public:
    ~ComputerKeyboard() override;
    // Starts the player's thread; `inner` is the transcript file or null.
    // Returns null with the cause when no pipe or thread can be had.
    static std::unique_ptr<ComputerKeyboard> start(player::Level level, std::uint64_t seed,
                                                   player::Pace pace, TranscriptSurface* inner,
                                                   std::string& error);
    // The read end of the keyboard pipe.
    int keyboardFd() const;
    void writeLine(const char* utf8, std::size_t length) override;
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
