#pragma once
// The fixture of the tests that play against the scripted other station:
// the fake machine in graphics mode with the game's own ways out, and this
// station the one that shoots first unless a test says otherwise.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_state.h"
#include "testing/fakes.h"
#include "tests/support/scripted_peer.h"

class PeerGameTest : public ::testing::Test {
  protected:
    FakeMachine machine;
    ScriptedPeer peer{machine};

    void SetUp() override {
        machine.enterGraphics();
        machine.useTheGamesWaysOut();
        myTurn = 1;
    }

    // The texts of the status line below the boards, in order.
    std::vector<std::string> statuses() const {
        return machine.transcript.textsAfter("status 10 300 ");
    }
};
