// The key translation at the window's edge, and the window thread that
// feeds it: every key press reaches the game exactly once, as the bytes a
// PC keyboard would give.

#include "platform/window/sdl_keymap.h"

#include <SDL.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/window/sdl_window.h"
#include "screen/framebuffer.h"
#include "tests/support/test_cases.h"

namespace {

using Bytes = std::vector<unsigned char>;

// --- keys without a character ---

struct KeyCase {
    const char* name;
    SDL_Keycode key;
    // Empty for a key that gives the game nothing when it goes down.
    Bytes expected;
};

class SdlKeymapKeys : public testing::TestWithParam<KeyCase> {};

TEST_P(SdlKeymapKeys, GivesThePcBytes) {
    const KeyCase& c = GetParam();
    // The filler differs from every expected byte, so a byte that was counted but not written
    // shows up in the comparison.
    unsigned char out[2] = {0xEE, 0xEE};
    const int count = platform::pcBytesForKey(c.key, out);
    // A wrong count has to stop the test here, because the next line uses it as the end of a range
    // in a two-byte array.
    ASSERT_EQ(count, static_cast<int>(c.expected.size()));
    EXPECT_EQ(Bytes(out, out + count), c.expected);
}

// Keys with a character code of their own give one byte, such as 27 for Escape. The others give 0
// and then a scan code, so Up is 0, 72. F1 to F10 count up from 59, which makes F3 61 and F10 68;
// F12 lies outside that run with 134.
INSTANTIATE_TEST_SUITE_P(
    Table, SdlKeymapKeys,
    testing::Values(
        KeyCase{"Return", SDLK_RETURN, {13}}, KeyCase{"KeypadEnter", SDLK_KP_ENTER, {13}},
        KeyCase{"Escape", SDLK_ESCAPE, {27}}, KeyCase{"Backspace", SDLK_BACKSPACE, {8}},
        KeyCase{"Tab", SDLK_TAB, {9}}, KeyCase{"Up", SDLK_UP, {0, 72}},
        KeyCase{"Left", SDLK_LEFT, {0, 75}}, KeyCase{"Right", SDLK_RIGHT, {0, 77}},
        KeyCase{"Down", SDLK_DOWN, {0, 80}}, KeyCase{"Delete", SDLK_DELETE, {0, 83}},
        KeyCase{"Insert", SDLK_INSERT, {0, 82}}, KeyCase{"Home", SDLK_HOME, {0, 71}},
        KeyCase{"End", SDLK_END, {0, 79}}, KeyCase{"PageUp", SDLK_PAGEUP, {0, 73}},
        KeyCase{"PageDown", SDLK_PAGEDOWN, {0, 81}}, KeyCase{"F1", SDLK_F1, {0, 59}},
        KeyCase{"F5", SDLK_F5, {0, 63}}, KeyCase{"F10", SDLK_F10, {0, 68}},
        KeyCase{"F3", SDLK_F3, {0, 61}}, KeyCase{"F12", SDLK_F12, {0, 134}},
        // The window keeps these for itself.
        KeyCase{"F2IsTheWindows", SDLK_F2, {}}, KeyCase{"F11IsTheWindows", SDLK_F11, {}},
        // These come as text input; a key-down byte would repeat them.
        KeyCase{"LetterComesAsText", SDLK_a, {}}, KeyCase{"DigitComesAsText", SDLK_7, {}},
        KeyCase{"SpaceComesAsText", SDLK_SPACE, {}},
        KeyCase{"KeypadDigitComesAsText", SDLK_KP_8, {}}, KeyCase{"ShiftIsNoKey", SDLK_LSHIFT, {}}),
    CaseName{});

// --- which key presses act on the window ---

struct RouteCase {
    const char* name;
    SDL_Keycode key;
    // A mask of SDL's KMOD_ bits; several can be set at once, and left and right Alt are separate
    // bits.
    unsigned modifiers;
    platform::KeyPressKind kind;
    platform::KeyRoute expected;
};

class SdlKeymapRoute : public testing::TestWithParam<RouteCase> {};

TEST_P(SdlKeymapRoute, GoesWhereItBelongs) {
    const RouteCase& c = GetParam();
    EXPECT_EQ(platform::routeForKey(c.key, c.modifiers, c.kind), c.expected);
}

constexpr auto kFirst = platform::KeyPressKind::First;
constexpr auto kRepeat = platform::KeyPressKind::Repeat;
constexpr auto kGame = platform::KeyRoute::Game;
constexpr auto kFullScreen = platform::KeyRoute::FullScreen;
constexpr auto kSound = platform::KeyRoute::Sound;
constexpr auto kNowhere = platform::KeyRoute::Nowhere;

// Alt turns either Enter key into a window key, and other modifiers do not get in the way: Alt
// with Num Lock still switches to full screen. Without Alt, Enter belongs to the game, repeats
// included. Game says where the press goes, not that it yields bytes: a letter is routed there
// too, yet its key-down gives none.
INSTANTIATE_TEST_SUITE_P(
    Table, SdlKeymapRoute,
    testing::Values(RouteCase{"F11", SDLK_F11, KMOD_NONE, kFirst, kFullScreen},
                    RouteCase{"F11WithShift", SDLK_F11, KMOD_LSHIFT, kFirst, kFullScreen},
                    RouteCase{"AltEnter", SDLK_RETURN, KMOD_LALT, kFirst, kFullScreen},
                    RouteCase{"RightAltEnter", SDLK_RETURN, KMOD_RALT, kFirst, kFullScreen},
                    RouteCase{"AltKeypadEnter", SDLK_KP_ENTER, KMOD_LALT, kFirst, kFullScreen},
                    RouteCase{"AltEnterWithNumLock", SDLK_RETURN, KMOD_LALT | KMOD_NUM, kFirst,
                              kFullScreen},
                    RouteCase{"F2", SDLK_F2, KMOD_NONE, kFirst, kSound},
                    RouteCase{"F2WithCtrl", SDLK_F2, KMOD_LCTRL, kFirst, kSound},
                    // Holding a window key down acts once, and its repeats reach nobody.
                    RouteCase{"F11Held", SDLK_F11, KMOD_NONE, kRepeat, kNowhere},
                    RouteCase{"AltEnterHeld", SDLK_RETURN, KMOD_LALT, kRepeat, kNowhere},
                    RouteCase{"F2Held", SDLK_F2, KMOD_NONE, kRepeat, kNowhere},
                    RouteCase{"Enter", SDLK_RETURN, KMOD_NONE, kFirst, kGame},
                    RouteCase{"EnterHeld", SDLK_RETURN, KMOD_NONE, kRepeat, kGame},
                    RouteCase{"ShiftEnter", SDLK_RETURN, KMOD_LSHIFT, kFirst, kGame},
                    RouteCase{"CtrlEnter", SDLK_RETURN, KMOD_LCTRL, kFirst, kGame},
                    RouteCase{"KeypadEnter", SDLK_KP_ENTER, KMOD_NUM, kFirst, kGame},
                    RouteCase{"AltAlone", SDLK_LALT, KMOD_LALT, kFirst, kGame},
                    RouteCase{"AltArrow", SDLK_UP, KMOD_LALT, kFirst, kGame},
                    RouteCase{"F1", SDLK_F1, KMOD_NONE, kFirst, kGame},
                    RouteCase{"F10", SDLK_F10, KMOD_NONE, kFirst, kGame},
                    RouteCase{"F12", SDLK_F12, KMOD_NONE, kFirst, kGame},
                    RouteCase{"Escape", SDLK_ESCAPE, KMOD_NONE, kFirst, kGame},
                    RouteCase{"Letter", SDLK_f, KMOD_NONE, kFirst, kGame}),
    CaseName{});

// --- characters: Unicode to code page 860 ---

struct CodePointCase {
    const char* name;
    unsigned codePoint;
    // The byte, or -1 when the character has none to give.
    int expected;
};

class SdlKeymapCodePage : public testing::TestWithParam<CodePointCase> {};

TEST_P(SdlKeymapCodePage, GivesTheCp860Byte) {
    const CodePointCase& c = GetParam();
    EXPECT_EQ(platform::cp860FromCodePoint(c.codePoint), c.expected);
}

// Printable ASCII keeps its value, from 0x20 up to 0x7E. The neighbours on both sides are refused,
// so typed text cannot bring in control bytes; Escape's 27, for one, comes from the key table
// instead.
INSTANTIATE_TEST_SUITE_P(
    Ascii, SdlKeymapCodePage,
    testing::Values(CodePointCase{"Space", 0x20, 0x20}, CodePointCase{"LetterA", 'A', 'A'},
                    CodePointCase{"LetterZ", 'z', 'z'}, CodePointCase{"Digit", '0', '0'},
                    CodePointCase{"Tilde", '~', '~'}, CodePointCase{"Delete", 0x7F, -1},
                    CodePointCase{"ControlChar", 0x1B, -1}, CodePointCase{"Nul", 0x00, -1}),
    CaseName{});

// The rows run in the order of the expected byte, 0x80 to 0xAF without a gap, so a missing or
// doubled entry is easy to spot. The peseta sign is the one code point here above 0xFF, so a
// lookup limited to Latin-1 would miss it.
INSTANTIATE_TEST_SUITE_P(
    Letters, SdlKeymapCodePage,
    testing::Values(
        CodePointCase{"CCedilla", 0xC7, 0x80}, CodePointCase{"uDiaeresis", 0xFC, 0x81},
        CodePointCase{"eAcute", 0xE9, 0x82}, CodePointCase{"aCircumflex", 0xE2, 0x83},
        CodePointCase{"aTilde", 0xE3, 0x84}, CodePointCase{"aGrave", 0xE0, 0x85},
        CodePointCase{"AAcute", 0xC1, 0x86}, CodePointCase{"cCedilla", 0xE7, 0x87},
        CodePointCase{"eCircumflex", 0xEA, 0x88}, CodePointCase{"ECircumflex", 0xCA, 0x89},
        CodePointCase{"eGrave", 0xE8, 0x8A}, CodePointCase{"IAcute", 0xCD, 0x8B},
        CodePointCase{"OCircumflex", 0xD4, 0x8C}, CodePointCase{"iGrave", 0xEC, 0x8D},
        CodePointCase{"ATilde", 0xC3, 0x8E}, CodePointCase{"ACircumflex", 0xC2, 0x8F},
        CodePointCase{"EAcute", 0xC9, 0x90}, CodePointCase{"AGrave", 0xC0, 0x91},
        CodePointCase{"EGrave", 0xC8, 0x92}, CodePointCase{"oCircumflex", 0xF4, 0x93},
        CodePointCase{"oTilde", 0xF5, 0x94}, CodePointCase{"oGrave", 0xF2, 0x95},
        CodePointCase{"UAcute", 0xDA, 0x96}, CodePointCase{"uGrave", 0xF9, 0x97},
        CodePointCase{"IGrave", 0xCC, 0x98}, CodePointCase{"OTilde", 0xD5, 0x99},
        CodePointCase{"UDiaeresis", 0xDC, 0x9A}, CodePointCase{"Cent", 0xA2, 0x9B},
        CodePointCase{"Pound", 0xA3, 0x9C}, CodePointCase{"UGrave", 0xD9, 0x9D},
        CodePointCase{"Peseta", 0x20A7, 0x9E}, CodePointCase{"OAcute", 0xD3, 0x9F},
        CodePointCase{"aAcute", 0xE1, 0xA0}, CodePointCase{"iAcute", 0xED, 0xA1},
        CodePointCase{"oAcute", 0xF3, 0xA2}, CodePointCase{"uAcute", 0xFA, 0xA3},
        CodePointCase{"nTilde", 0xF1, 0xA4}, CodePointCase{"NTilde", 0xD1, 0xA5},
        CodePointCase{"FeminineOrdinal", 0xAA, 0xA6}, CodePointCase{"MasculineOrdinal", 0xBA, 0xA7},
        CodePointCase{"InvertedQuestion", 0xBF, 0xA8}, CodePointCase{"OGrave", 0xD2, 0xA9},
        CodePointCase{"Not", 0xAC, 0xAA}, CodePointCase{"OneHalf", 0xBD, 0xAB},
        CodePointCase{"OneQuarter", 0xBC, 0xAC}, CodePointCase{"InvertedExclamation", 0xA1, 0xAD},
        CodePointCase{"LeftGuillemet", 0xAB, 0xAE}, CodePointCase{"RightGuillemet", 0xBB, 0xAF}),
    CaseName{});

// These catch a conversion that passes numbers through or cuts them to a byte. The euro sign
// 0x20AC cut to its low byte would be 0xAC, which is the quarter sign in the table above. Code
// point 0x85 is a control character, although the byte 0x85 stands for an a with a grave accent.
INSTANTIATE_TEST_SUITE_P(NotInTheCodePage, SdlKeymapCodePage,
                         testing::Values(CodePointCase{"Euro", 0x20AC, -1},
                                         CodePointCase{"aDiaeresis", 0xE4, -1},
                                         CodePointCase{"Latin1Control", 0x85, -1},
                                         CodePointCase{"NoBreakSpace", 0xA0, -1},
                                         CodePointCase{"CombiningAcute", 0x0301, -1},
                                         CodePointCase{"Emoji", 0x1F600, -1}),
                         CaseName{});

// --- a whole text input event ---

struct TextCase {
    const char* name;
    const char* utf8;
    Bytes expected;
};

class SdlKeymapText : public testing::TestWithParam<TextCase> {};

// The count is trusted as the length of the result, so a character that is dropped must not be
// counted either.
TEST_P(SdlKeymapText, GivesEachCharacterOnce) {
    const TextCase& c = GetParam();
    unsigned char out[32];
    const int count = platform::pcBytesForText(c.utf8, out, static_cast<int>(sizeof out));
    EXPECT_EQ(Bytes(out, out + count), c.expected);
}

// In the Portuguese word C3 A7 decodes to 0xE7, which is byte 0x87. A faulty sequence costs no
// more than itself: after the lone C3 the bracket is still delivered. C0 A1 would decode to 0x21,
// an exclamation mark, so accepting the overlong form would give two of them. ED A0 80 is the
// surrogate 0xD800, and F4 90 80 80 is 0x110000, one past the last code point.
INSTANTIATE_TEST_SUITE_P(
    Table, SdlKeymapText,
    testing::Values(TextCase{"Empty", "", {}}, TextCase{"OneLetter", "q", {'q'}},
                    TextCase{"PortugueseWord", "A\xC3\xA7\xC3\xA3o", {'A', 0x87, 0x84, 'o'}},
                    TextCase{"ThreeByteSign", "\xE2\x82\xA7", {0x9E}},
                    TextCase{"MissingCharacterDropped",
                             "\xE2\x82\xAC"
                             "5",
                             {'5'}},
                    TextCase{"FourByteCharacterDropped", "\xF0\x9F\x98\x80x", {'x'}},
                    TextCase{"TruncatedSequenceDropped", "\xC3", {}},
                    TextCase{"BrokenSequenceKeepsNextByte", "\xC3(", {'('}},
                    TextCase{"StrayContinuationDropped", "\xA9z", {'z'}},
                    TextCase{"OverlongAsciiDropped", "\xC0\xA1!", {'!'}},
                    TextCase{"SurrogateDropped", "\xED\xA0\x80k", {'k'}},
                    TextCase{"BeyondUnicodeDropped", "\xF4\x90\x80\x80m", {'m'}},
                    TextCase{"InvalidLeadDropped", "\xFF\xFEn", {'n'}}),
    CaseName{});

// The text would give four bytes, 0x82, a, b and c, with room for three. The capacity counts bytes
// written, not UTF-8 bytes read: the accented letter takes two of those but fills one place.
TEST(SdlKeymapTextCapacity, StopsAtTheCapacity) {
    // The last byte lies beyond the capacity passed below and serves as a guard.
    unsigned char out[4] = {0, 0, 0, 0xEE};
    EXPECT_EQ(platform::pcBytesForText("\xC3\xA9"
                                       "abc",
                                       out, 3),
              3);
    // All four are compared, so a write past the capacity would show as a changed 0xEE.
    EXPECT_EQ(Bytes(out, out + 4), (Bytes{0x82, 'a', 'b', 0xEE}));
}

// --- the window thread, on SDL's dummy video driver ---

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
  public:
    // The name is kept as a pointer and used again in the destructor, so it must outlive the
    // object; the string literals passed here do.
    ScopedEnv(const char* name, const char* value) : name_(name) {
        // The old value is copied before setenv, because the pointer from getenv may no longer
        // hold it afterwards.
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value, 1);
    }
    ~ScopedEnv() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            // A variable that was not set must go away again; setting it to an empty string would
            // leave a different environment behind.
            unsetenv(name_);
        }
    }
    // A copy would put the old value back a second time, possibly after another test had set its
    // own.
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    // Empty when the variable did not exist, which is not the same as holding an empty string.
    std::optional<std::string> old_;
};

// Everything until the writer closes the pipe. A pipe that stays open fails
// the test instead of hanging it.
Bytes readUntilClosed(int fd) {
    // The limit applies to each wait, not to the whole reading, so a writer that keeps sending can
    // take longer.
    constexpr int kGiveUpMs = 10000;
    Bytes bytes;
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        // A timeout gives 0 and an error -1, and both fail the test. A writer that has closed its
        // end also wakes poll, and the read below then returns 0.
        if (poll(&ready, 1, kGiveUpMs) != 1) {
            ADD_FAILURE() << "the key pipe was not closed";
            return bytes;
        }
        unsigned char chunk[64];
        const ssize_t got = read(fd, chunk, sizeof chunk);
        // 0 is the end of the pipe. A read error ends the loop as well, and the test then sees the
        // bytes collected so far.
        if (got <= 0) return bytes;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
}

// Puts a made-up press in SDL's queue. The modifiers travel in the event itself, since no real key
// is held down. A failed ASSERT leaves just this helper, so the calling test goes on but is marked
// as failed.
void pushKeyDown(SDL_Keycode key, Uint8 repeat, Uint16 modifiers = KMOD_NONE) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.repeat = repeat;
    event.key.keysym.sym = key;
    event.key.keysym.mod = modifiers;
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// SDL's text field has a fixed size. The copy cuts longer text to fit and ends it with a zero
// byte, which could split a UTF-8 character, so the texts passed are short.
void pushText(const char* utf8) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, utf8, sizeof event.text.text);
    ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
}

// The driver names are members, so they are in the environment before a test body opens its window
// and are put back after that window has been destroyed. The dummy drivers need neither a display
// nor a sound device.
class SdlKeymapWindow : public testing::Test {
  protected:
    ScopedEnv video_{"SDL_VIDEODRIVER", "dummy"};
    ScopedEnv audio_{"SDL_AUDIODRIVER", "dummy"};
    Framebuffer frame_;
};

TEST_F(SdlKeymapWindow, DeliversEachPressOnceThenClosesTheKeyPipe) {
    platform::SdlWindow window;
    std::string error;
    // SDL may be unable to start on a machine even with the dummy drivers, which says nothing
    // about the keys.
    if (!window.open(error)) GTEST_SKIP() << "SDL cannot start here: " << error;
    ASSERT_GE(window.keyboardFd(), 0);

    window.begin();
    frame_.pixels[10][20] = 15;
    ++frame_.generation;
    window.present(frame_);
    window.tone(440);

    // A letter comes both as a key-down and as text; only the text counts.
    pushKeyDown(SDLK_a, 0);
    pushText("a");
    pushKeyDown(SDLK_UP, 0);
    pushKeyDown(SDLK_UP, 1);  // held down: the repeat is a press too
    pushKeyDown(SDLK_LSHIFT, 0);
    pushText("\xC3\x89");  // É
    pushKeyDown(SDLK_RETURN, 0);
    pushText("\xE2\x82\xAC");  // no euro sign in the code page
    window.silence();
    // Ending comes before any reading: what was queued earlier must still be delivered, and the
    // pipe holds it until it is read below.
    window.end(frame_);

    // In order: the letter a once, from its text; Up twice as 0, 72; nothing for Shift; 0x90 for
    // the accented capital E; 13 for Return; nothing for the euro sign. The reading returns
    // without a failure only if the pipe was closed too.
    EXPECT_EQ(readUntilClosed(window.keyboardFd()), (Bytes{'a', 0, 72, 0, 72, 0x90, 13}));

    // After the end, nothing may reach SDL any more, and ending again is harmless.
    window.present(frame_);
    window.tone(880);
    window.end(frame_);
}

// Mixes window keys with two game keys. Any window key that leaked would add bytes between or
// after those two.
TEST_F(SdlKeymapWindow, KeepsItsOwnKeysFromTheGame) {
    platform::SdlWindow window;
    std::string error;
    if (!window.open(error, platform::WindowPlace::Centre, platform::Sound::Muted)) {
        GTEST_SKIP() << "SDL cannot start here: " << error;
    }
    window.begin();
    window.present(frame_);

    // Full screen on and off, twice over, with a picture shown between.
    pushKeyDown(SDLK_F11, 0);
    // Key repeat: the window must not switch back because F11 is still held.
    pushKeyDown(SDLK_F11, 1);
    // A game key straight after the switch, to show that the keyboard still reaches the game in
    // full screen.
    pushKeyDown(SDLK_LEFT, 0);
    ++frame_.generation;
    window.present(frame_);
    pushKeyDown(SDLK_RETURN, 0, KMOD_LALT);
    // Four first presses in all switch the mode, so after the F11 below the window is back where
    // it started.
    pushKeyDown(SDLK_KP_ENTER, 0, KMOD_RALT);
    pushKeyDown(SDLK_F11, 0);
    // Sound on and off, and the tone the game asks for meanwhile.
    pushKeyDown(SDLK_F2, 0);
    // The window opened muted and F2 has just been pressed, so this tone is asked for around a
    // change of the sound setting.
    window.tone(440);
    pushKeyDown(SDLK_F2, 0);
    // A repeat of F2, which goes to nobody and must not turn the sound on again.
    pushKeyDown(SDLK_F2, 1);
    window.silence();
    pushKeyDown(SDLK_RETURN, 0);
    window.end(frame_);

    // 0, 75 is Left and 13 is the plain Return at the end. The two Alt combinations use Enter keys
    // as well, so a leak there would show as a further 13.
    EXPECT_EQ(readUntilClosed(window.keyboardFd()), (Bytes{0, 75, 13}));
}

TEST_F(SdlKeymapWindow, DestructorStopsAWindowNeverEnded) {
    std::string error;
    // Declared outside the block because the number is still needed once the window is gone.
    int keyFd = -1;
    {
        platform::SdlWindow window;
        if (!window.open(error)) GTEST_SKIP() << "SDL cannot start here: " << error;
        keyFd = window.keyboardFd();
        window.begin();
        window.present(frame_);
    }
    // The destructor joined the thread and closed both pipe ends.
    EXPECT_EQ(fcntl(keyFd, F_GETFD), -1);
}

// The second attempt must fail with a reason, and the first window must still be fit to be
// destroyed normally afterwards.
TEST_F(SdlKeymapWindow, OpensOnlyOnce) {
    platform::SdlWindow window;
    std::string error;
    if (!window.open(error)) GTEST_SKIP() << "SDL cannot start here: " << error;
    EXPECT_FALSE(window.open(error));
    EXPECT_FALSE(error.empty());
}

// A driver name SDL does not know makes the opening fail on any machine, so no skip is needed
// here.
TEST(SdlKeymapWindowFailure, ReportsWhyTheWindowCannotOpen) {
    ScopedEnv video{"SDL_VIDEODRIVER", "no-such-video-driver"};
    platform::SdlWindow window;
    std::string error;
    EXPECT_FALSE(window.open(error));
    // The beginning alone is fixed; what follows is left open because the reason can vary with
    // SDL.
    EXPECT_EQ(error.rfind("cannot open a window: ", 0), 0u) << error;
    // Ending a window that was neither opened nor begun has to return quietly, and its destructor
    // still runs after this.
    window.end(Framebuffer{});
}

}  // namespace
