#pragma once
// The fixture of the tests that look at what was drawn: the fake machine in
// graphics mode, the picture read back a pixel at a time.
#include <gtest/gtest.h>

#include "screen/framebuffer.h"
#include "testing/fakes.h"

class DrawingTest : public ::testing::Test {
  protected:
    FakeMachine machine;
    void SetUp() override { machine.enterGraphics(); }
    static int pixel(int x, int y) { return screenBuffer().at(x, y); }
};
