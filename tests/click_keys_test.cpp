// Clicks become the keys a person would type, from the cursor the game
// steers, at any window scale, with the picture centred.

#include "platform/window/click_keys.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "board/board.h"
#include "game/game_state.h"
#include "screen/keys.h"
#include "testing/player_keys.h"
#include "tests/support/test_cases.h"

namespace {

using platform::EnterPrompt;
using platform::MouseButton;
using platform::PaintRect;

// Nothing means no cursor is being steered: the test then passes an empty optional, not a board
// with a cursor.
enum class Steered { Nothing, OwnBoard, TargetBoard };

// One click and the keys it must give. The click is stored in picture pixels, so a case reads the
// same at every scale; the test turns it into window pixels.
struct Click {
    const char* name;
    Steered steered;
    // The cell the cursor is on before the click, counted from 0 on the steered board. Ignored
    // when steered is Nothing.
    int cursorX;
    int cursorY;
    int scale;     // the picture in a window of this many times its size, centred with a margin
    int pictureX;  // the click, in picture pixels
    int pictureY;
    MouseButton button;
    EnterPrompt enterPrompt;
    // The exact sequence, order included: steps across first, then steps up or down, then the key
    // that acts. From (0, 0) to a click on (5, 4) that is five rights, four downs and Enter. Empty
    // when the click must type nothing.
    std::string keys;
};

// The middle of a cell, in picture pixels.
constexpr int cellX(int boardX, int x) {
    // Half a pitch keeps the click clear of the grid lines, which lie at whole multiples of the
    // pitch and belong to no cell.
    return boardX + kCellPitch * x + kCellPitch / 2;
}
// Serves both boards: the cases take rows of the target board from kOwnBoardY too, so only cellX
// needs to be told the board.
constexpr int cellY(int y) {
    return kOwnBoardY + kCellPitch * y + kCellPitch / 2;
}

class ClickKeys : public ::testing::TestWithParam<Click> {};

TEST_P(ClickKeys, AreTheKeysAPersonWouldType) {
    const Click& c = GetParam();
    std::optional<platform::SteeredCursor> steered;
    // Left empty for Nothing, so what keysForClick returns then rests on the button, the prompt
    // and the place of the click.
    if (c.steered != Steered::Nothing) {
        const BoardName board = c.steered == Steered::OwnBoard ? BoardName::Own : BoardName::Target;
        steered = platform::SteeredCursor{board, c.cursorX, c.cursorY};
    }
    // A window with a margin round the picture: the picture is centred.
    const int marginX = 37;
    // Differs from marginX, so mixing up the two axes would shift the click.
    const int marginY = 11;
    const PaintRect picture{marginX, marginY, kScreenWidth * c.scale, kScreenHeight * c.scale};
    // Half the scale aims inside the block of window pixels that one picture pixel fills. At scale
    // 3, picture pixel 10 fills 67 to 69, and 37 + 30 + 1 gives 68. At scale 1 the half rounds
    // down to 0.
    const int windowX = marginX + c.pictureX * c.scale + c.scale / 2;
    const int windowY = marginY + c.pictureY * c.scale + c.scale / 2;
    EXPECT_EQ(platform::keysForClick(steered, picture, windowX, windowY, c.button, c.enterPrompt),
              c.keys);
}

// Ends the keys of a right click on the steered own board, where a left click ends with kEnterKey.
const std::string kS = keyString(kTakeBack);

// A click that cannot act gives no keys at all, not even the steps: the right click on the target
// is one cell below the cursor, yet no kDownKey is expected. With nothing steered, a left click
// types Enter only while the prompt shows, and it need not be on a board.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClickKeys,
    ::testing::Values(
        Click{"OwnCornerFromTheOtherCorner", Steered::OwnBoard, 9, 9, 1, cellX(kOwnBoardX, 0),
              cellY(0), MouseButton::Left, EnterPrompt::Absent,
              kLeftKey + kLeftKey + kLeftKey + kLeftKey + kLeftKey + kLeftKey + kLeftKey +
                  kLeftKey + kLeftKey + kUpKey + kUpKey + kUpKey + kUpKey + kUpKey + kUpKey +
                  kUpKey + kUpKey + kUpKey + kEnterKey},
        Click{"OwnMiddleAtScaleTwo", Steered::OwnBoard, 0, 0, 2, cellX(kOwnBoardX, 5), cellY(4),
              MouseButton::Left, EnterPrompt::Absent,
              kRightKey + kRightKey + kRightKey + kRightKey + kRightKey + kDownKey + kDownKey +
                  kDownKey + kDownKey + kEnterKey},
        Click{"OnTheCursorItselfAtScaleThree", Steered::TargetBoard, 3, 7, 3,
              cellX(kTargetBoardX, 3), cellY(7), MouseButton::Left, EnterPrompt::Absent, kEnterKey},
        Click{"TargetCornerAtScaleFour", Steered::TargetBoard, 0, 0, 4, cellX(kTargetBoardX, 9),
              cellY(9), MouseButton::Left, EnterPrompt::Absent,
              kRightKey + kRightKey + kRightKey + kRightKey + kRightKey + kRightKey + kRightKey +
                  kRightKey + kRightKey + kDownKey + kDownKey + kDownKey + kDownKey + kDownKey +
                  kDownKey + kDownKey + kDownKey + kDownKey + kEnterKey},
        Click{"EdgeOfACellStillCounts", Steered::TargetBoard, 2, 2, 1,
              kTargetBoardX + kCellPitch * 3 + 1, kOwnBoardY + kCellPitch * 2 + 24,
              MouseButton::Left, EnterPrompt::Absent, kRightKey + kEnterKey},
        Click{"RightClickTakesBackOnTheOwnBoard", Steered::OwnBoard, 4, 4, 2, cellX(kOwnBoardX, 4),
              cellY(5), MouseButton::Right, EnterPrompt::Absent, kDownKey + kS},
        Click{"RightClickOnTheTargetDoesNothing", Steered::TargetBoard, 4, 4, 1,
              cellX(kTargetBoardX, 4), cellY(5), MouseButton::Right, EnterPrompt::Absent, ""},
        Click{"GridLineBetweenTwoCells", Steered::OwnBoard, 0, 0, 1, kOwnBoardX + kCellPitch * 2,
              cellY(3), MouseButton::Left, EnterPrompt::Absent, ""},
        Click{"TheBoardNotSteered", Steered::OwnBoard, 0, 0, 1, cellX(kTargetBoardX, 2), cellY(2),
              MouseButton::Left, EnterPrompt::Absent, ""},
        Click{"BelowTheBoards", Steered::TargetBoard, 0, 0, 2, 400, 400, MouseButton::Left,
              EnterPrompt::Absent, ""},
        Click{"LeftOfTheOwnBoard", Steered::OwnBoard, 0, 0, 1, 10, cellY(3), MouseButton::Left,
              EnterPrompt::Absent, ""},
        Click{"WhileReceiving", Steered::Nothing, 0, 0, 1, cellX(kTargetBoardX, 2), cellY(2),
              MouseButton::Left, EnterPrompt::Absent, ""},
        Click{"AfterAnEndText", Steered::Nothing, 0, 0, 2, 300, 400, MouseButton::Left,
              EnterPrompt::Showing, kEnterKey},
        Click{"RightClickAfterAnEndText", Steered::Nothing, 0, 0, 1, 300, 400, MouseButton::Right,
              EnterPrompt::Showing, ""},
        Click{"MiddleButton", Steered::OwnBoard, 0, 0, 1, cellX(kOwnBoardX, 1), cellY(1),
              MouseButton::Other, EnterPrompt::Absent, ""}),
    CaseName{});

// The prompt is Showing and the button is Left, which inside the picture would type Enter, so only
// the position can make the result empty. Row 60 is within the picture's height in both checks.
TEST(ClickKeysOutsideThePicture, DoNothing) {
    const PaintRect picture{100, 50, kScreenWidth, kScreenHeight};
    // The picture starts at column 100, so 99 is the last column of the left margin.
    EXPECT_EQ(platform::keysForClick(std::nullopt, picture, 99, 60, MouseButton::Left,
                                     EnterPrompt::Showing),
              "")
        << "the margin beside a centred picture is not the picture";
    // The right edge is exclusive: columns run from 100 to 100 + kScreenWidth - 1, and this is the
    // first one past them.
    EXPECT_EQ(platform::keysForClick(std::nullopt, picture, 100 + kScreenWidth, 60,
                                     MouseButton::Left, EnterPrompt::Showing),
              "");
}

}  // namespace
