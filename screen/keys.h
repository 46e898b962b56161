#pragma once
// The key bytes the game knows, as a PC keyboard gives them: a plain key's
// code, or for a key without a character a 0 and then its scan code. Every
// reader of keys (the phases, the chat line, the window's key map, the
// scripted players of the tests) takes them from here.

inline constexpr int kBackspace = 8;
inline constexpr int kEnter = 13;
inline constexpr int kEscape = 27;

// The byte before the scan code of a key without a character.
inline constexpr int kExtendedKey = 0;
inline constexpr int kArrowUp = 72;
inline constexpr int kArrowLeft = 75;
inline constexpr int kArrowRight = 77;
inline constexpr int kArrowDown = 80;
inline constexpr int kDeleteScanCode = 83;

// Takes a placed segment back: 'S', whose code is also Delete's scan code.
inline constexpr int kTakeBack = 'S';
static_assert(kTakeBack == kDeleteScanCode);
inline constexpr int kChatKey = 'd';
// The hidden keys of the shooting prompt: download the other board once, and
// show the downloaded copy again.
inline constexpr int kPeekKey = '*';
inline constexpr int kShowPeekKey = '?';
// At an end between two stations that agree on the after-game: a new
// game, in either case.
inline constexpr int kNewGameKey = 'n';
inline constexpr int kNewGameCapitalKey = 'N';
