#pragma once
// The other station, scripted: it answers shots and peek requests from its
// own board and acknowledges frames that ask for it, as a real one would.

#include <functional>
#include <string>
#include <vector>

#include "board/board.h"
#include "testing/fakes.h"

class ScriptedPeer {
  public:
    explicit ScriptedPeer(FakeMachine& machine);

    // Its own board, which shots and peeks are answered from.
    Board board{40, 20};
    // Whether frames ending in '$' get their '&'.
    bool acknowledges = true;
    // Texts of the frames it has received (the first copy), in order.
    std::vector<std::string> texts;
    // Every byte it has sent.
    std::string sent;
    // Runs after each frame it receives, for what a test adds.
    std::function<void(const std::string& text)> onText;

    // Sends a plain frame of this text to the station.
    void send(const std::string& text);
    void sendRaw(const std::string& bytes);
    int count(const std::string& prefix) const;

  private:
    void take(const std::string& written);
    FakeMachine& machine_;
    std::string pending_;
};
