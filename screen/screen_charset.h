#pragma once
// The characters the screen draws: code page 860, which the game's own
// texts are written in, and the letters of the player's languages that the
// code page lacks (French î ï û ë ÿ œ æ, German ä ö ẞ, and their capitals).
// Those take the control positions, which no text of the code page uses on
// this screen; 0x09 to 0x0D and the escape stay controls, so that a stray
// one received from the other station still shows as what it is in the
// transcript.
//
// The extra letters exist only on this side of the screen: translations
// never go on the line, and the keyboard's text is code page 860 alone.

#include <cstdint>
#include <span>

struct ExtraLetter {
    std::uint8_t byte;
    std::uint32_t codePoint;
};

// Every extra letter, by its byte.
std::span<const ExtraLetter> extraLetters();

// The screen byte that draws a code point, or -1 where the screen has none.
// ASCII is itself, except the control code points whose bytes draw an extra
// letter: a U+0001 in a catalogue must not come out as a letter.
int screenByteFor(std::uint32_t codePoint);
// The code point a screen byte draws.
std::uint32_t codePointOfScreenByte(std::uint8_t byte);
// The UTF-8 bytes of a screen byte (at most 3); returns how many.
int utf8OfScreenByte(std::uint8_t byte, char (&out)[3]);
