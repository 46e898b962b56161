// How SDL keyboard events become the bytes a PC keyboard would give: the
// character keys arrive as text input and go through code page 860, the
// keys without a character arrive as key-down events and go through one
// table to a control byte or to 0 and the PC scan code. A few keys act on
// the window instead and are no key of the game's.

#include "platform/window/sdl_keymap.h"

#include <SDL_keycode.h>

#include <array>
#include <cstddef>

#include "screen/cp860.h"
#include "screen/keys.h"

namespace platform {
namespace {

struct KeyBytes {
    SDL_Keycode key;
    unsigned char first;
    unsigned char second;  // meaningful only when first is 0
};

// Keys that produce a character are absent on purpose: their character
// comes as text input, and listing them here would deliver each press twice.
// So are F2 and F11, which the window keeps for itself (routeForKey).
constexpr std::array kKeyTable{
    KeyBytes{SDLK_RETURN, kEnter, 0},
    KeyBytes{SDLK_KP_ENTER, kEnter, 0},
    KeyBytes{SDLK_ESCAPE, kEscape, 0},
    KeyBytes{SDLK_BACKSPACE, kBackspace, 0},
    KeyBytes{SDLK_TAB, 9, 0},

    KeyBytes{SDLK_UP, kExtendedKey, kArrowUp},
    KeyBytes{SDLK_LEFT, kExtendedKey, kArrowLeft},
    KeyBytes{SDLK_RIGHT, kExtendedKey, kArrowRight},
    KeyBytes{SDLK_DOWN, kExtendedKey, kArrowDown},
    KeyBytes{SDLK_DELETE, kExtendedKey, kDeleteScanCode},
    KeyBytes{SDLK_INSERT, 0, 82},
    KeyBytes{SDLK_HOME, 0, 71},
    KeyBytes{SDLK_END, 0, 79},
    KeyBytes{SDLK_PAGEUP, 0, 73},
    KeyBytes{SDLK_PAGEDOWN, 0, 81},

    KeyBytes{SDLK_F1, 0, 59},
    KeyBytes{SDLK_F3, 0, 61},
    KeyBytes{SDLK_F4, 0, 62},
    KeyBytes{SDLK_F5, 0, 63},
    KeyBytes{SDLK_F6, 0, 64},
    KeyBytes{SDLK_F7, 0, 65},
    KeyBytes{SDLK_F8, 0, 66},
    KeyBytes{SDLK_F9, 0, 67},
    KeyBytes{SDLK_F10, 0, 68},
    KeyBytes{SDLK_F12, 0, 134},
};

// The upper half of code page 860 from 0xB0 on is box drawing, which
// cannot be typed.
constexpr int kFirstUntypableByte = 0xB0;

constexpr unsigned kNoCodePoint = 0xFFFFFFFF;

// Decodes one UTF-8 sequence starting at text[at]; advances `at` past it, or
// past one byte when the sequence is malformed (then returns kNoCodePoint).
unsigned decodeUtf8(const unsigned char* text, std::size_t& at) {
    const unsigned lead = text[at];
    int continuation = 0;
    unsigned codePoint = 0;
    unsigned smallest = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        continuation = 1;
        codePoint = lead & 0x1F;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        continuation = 2;
        codePoint = lead & 0x0F;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        continuation = 3;
        codePoint = lead & 0x07;
        smallest = 0x10000;
    } else {
        ++at;
        return kNoCodePoint;
    }
    for (int i = 1; i <= continuation; ++i) {
        const unsigned next = text[at + static_cast<std::size_t>(i)];
        // A terminating zero fails this test too, so the read stops there.
        if ((next & 0xC0) != 0x80) {
            ++at;
            return kNoCodePoint;
        }
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    at += static_cast<std::size_t>(continuation) + 1;
    const bool overlong = codePoint < smallest;
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    if (overlong || surrogate || codePoint > 0x10FFFF) return kNoCodePoint;
    return codePoint;
}

}  // namespace

KeyRoute routeForKey(int sdlKeycode, unsigned sdlModifiers, KeyPressKind kind) {
    KeyRoute route = KeyRoute::Game;
    const bool enter = sdlKeycode == SDLK_RETURN || sdlKeycode == SDLK_KP_ENTER;
    if (sdlKeycode == SDLK_F11 || (enter && (sdlModifiers & KMOD_ALT) != 0)) {
        route = KeyRoute::FullScreen;
    } else if (sdlKeycode == SDLK_F2) {
        route = KeyRoute::Sound;
    }
    // Toggling on every repeat of a held key would flicker between the two.
    if (route != KeyRoute::Game && kind == KeyPressKind::Repeat) return KeyRoute::Nowhere;
    return route;
}

int pcBytesForKey(int sdlKeycode, unsigned char out[2]) {
    for (const KeyBytes& entry : kKeyTable) {
        if (entry.key != sdlKeycode) continue;
        out[0] = entry.first;
        if (entry.first != 0) return 1;
        out[1] = entry.second;
        return 2;
    }
    return 0;
}

int cp860FromCodePoint(unsigned codePoint) {
    // Control characters (DEL included) never come as typed text; a stray
    // one must not pass for a key the game handles.
    if (codePoint >= 32 && codePoint <= 126) return static_cast<int>(codePoint);
    const int byte = cp860ByteFor(codePoint);
    return byte < kFirstUntypableByte ? byte : -1;
}

int pcBytesForText(const char* utf8, unsigned char* out, int capacity) {
    const auto* text = reinterpret_cast<const unsigned char*>(utf8);
    int written = 0;
    std::size_t at = 0;
    while (text[at] != 0 && written < capacity) {
        const unsigned codePoint = decodeUtf8(text, at);
        if (codePoint == kNoCodePoint) continue;
        const int byte = cp860FromCodePoint(codePoint);
        if (byte >= 0) out[written++] = static_cast<unsigned char>(byte);
    }
    return written;
}

}  // namespace platform
