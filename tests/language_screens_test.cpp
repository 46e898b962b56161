// What a player of each language sees at three moments of the whole game,
// pixel for pixel as in the pictures in tests/golden, each looked at once
// by eye when it was made: the placement screen, a refused fleet and the
// end. A change to what the screen draws or to a catalogue's text makes
// them again:
//
//     SALVO_REMAKE_GOLDEN=1 build/salvo_tests --gtest_filter='*LanguageScreens*'
//
// and each new picture is looked at before it is committed.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <tuple>

#include "platform/png_screenshot.h"
#include "screen/framebuffer.h"
#include "tests/support/chosen_language.h"
#include "tests/support/png_picture.h"
#include "tests/support/test_cases.h"
#include "tests/support/whole_game.h"

namespace {

struct ScreenCase {
    const char* name;
    bool (*isMoment)(const GameEvent& event);
};

bool asked(const GameEvent& event, Prompt prompt) {
    return event.kind == GameEventKind::Asked && event.prompt == prompt;
}

const ScreenCase kScreens[] = {
    {"placement",
     [](const GameEvent& event) {
         return asked(event, Prompt::PlaceSegment) && event.number == 1;
     }},
    {"refused", [](const GameEvent& event) { return asked(event, Prompt::FleetRefused); }},
    {"end", [](const GameEvent& event) { return asked(event, Prompt::EnterToLeave); }},
};

std::string goldenPath(const ScreenCase& screen, const LanguageCase& language) {
    return std::string(SALVO_SOURCE_DIR) + "/tests/golden/" + screen.name + "-" + language.name +
           ".png";
}

using ScreenInLanguage = std::tuple<LanguageCase, ScreenCase>;

class LanguageScreens : public ::testing::TestWithParam<ScreenInLanguage> {};

TEST_P(LanguageScreens, AreTheGoldenPictures) {
    const auto& [language, screen] = GetParam();
    auto frame = std::make_unique<Framebuffer>();
    bool taken = false;
    {
        ChosenLanguage chosen(language);
        const WholeGame game = playWholeGame([&](const GameEvent& event) {
            if (taken || !screen.isMoment(event)) return;
            std::memcpy(frame->pixels, screenBuffer().pixels, sizeof frame->pixels);
            taken = true;
        });
        ASSERT_EQ(game.trouble, "");
    }
    ASSERT_TRUE(taken) << "the game never came to that screen";

    const std::string path = goldenPath(screen, language);
    if (std::getenv("SALVO_REMAKE_GOLDEN") != nullptr) {
        std::string cause;
        ASSERT_EQ(platform::writeScreenshot(*frame, path, path + ".new", cause),
                  platform::ScreenshotFault::None)
            << path << ": " << cause;
        GTEST_SKIP() << "drew " << path << ": look at it before committing it";
    }
    Picture golden;
    ASSERT_TRUE(readPng(path, golden))
        << path << " is missing: SALVO_REMAKE_GOLDEN=1 makes it (then look at it)";
    ASSERT_EQ(golden.width, kScreenWidth);
    ASSERT_EQ(golden.height, kScreenHeight);
    int differing = 0;
    int firstX = -1;
    int firstY = -1;
    for (int y = 0; y < kScreenHeight; ++y) {
        for (int x = 0; x < kScreenWidth; ++x) {
            if (golden.pixels[static_cast<std::size_t>(y * kScreenWidth + x)] ==
                kVgaPalette[frame->at(x, y)]) {
                continue;
            }
            if (differing++ == 0) {
                firstX = x;
                firstY = y;
            }
        }
    }
    EXPECT_EQ(differing, 0) << "pixels differ from " << path << ", the first at (" << firstX << ", "
                            << firstY << ")";
}

struct ScreenInLanguageName {
    std::string operator()(const ::testing::TestParamInfo<ScreenInLanguage>& param) const {
        return std::string(std::get<1>(param.param).name) + "_" + std::get<0>(param.param).name;
    }
};

INSTANTIATE_TEST_SUITE_P(Languages, LanguageScreens,
                         ::testing::Combine(::testing::ValuesIn(kLanguageCases),
                                            ::testing::ValuesIn(kScreens)),
                         ScreenInLanguageName{});

}  // namespace
