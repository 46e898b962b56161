#pragma once
// The fixture of the tests that drive a part of the game by keys: the fake
// machine in graphics mode, with keys that come when the game looks for one.
#include <gtest/gtest.h>

#include "game/turn_order.h"
#include "screen/surfaces.h"
#include "testing/fakes.h"
#include "testing/prompted_keyboard.h"

class PromptedGameTest : public ::testing::Test {
  protected:
    FakeMachine machine;
    PromptedKeyboard keys{machine.keyboard, machine.clock};

    void SetUp() override {
        machine.enterGraphics();
        surfaces().keyboard = &keys;
    }
    void TearDown() override { resetTurnOrder(); }
};
