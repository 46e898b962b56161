#pragma once
// The fixture of the tests that drive the game by keys: the fake
// machine in graphics mode, with keys that come when the game looks for one.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/turn_order.h"
#include "screen/surfaces.h"
#include "testing/fakes.h"
#include "tests/support/prompted_keyboard.h"

class PromptedGameTest : public ::testing::Test {
  protected:
    FakeMachine machine;
    PromptedKeyboard keys{machine.keyboard, machine.clock};

    void SetUp() override {
        machine.enterGraphics();
        surfaces().keyboard = &keys;
    }
    void TearDown() override { resetTurnOrder(); }

    MemoryCableEnd& station() { return machine.cable.endA(); }

    // Runs `look` once the station waits for a key with the line read, then
    // types `typed`: a key that came sooner would be served before what
    // waits on the line.
    void whenWaiting(std::function<void()> look, const std::string& typed) {
        keys.then([this, look, typed] {
            if (station().waiting() != 0) return false;
            look();
            machine.keyboard.type(typed);
            return true;
        });
    }
    void typeOnceLineIsRead(const std::string& typed) {
        whenWaiting([] {}, typed);
    }

    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        return machine.transcript.linesStartingWith(prefix);
    }
    std::vector<std::string> logLines() const { return linesStartingWith("log "); }
};
