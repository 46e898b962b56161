#pragma once
// How SDL key events become the PC key bytes the game reads, and which
// keys the window keeps for itself.

namespace platform {

// Where one SDL key-down goes: to the game, or to the window itself. The
// window's own keys never reach the game, and holding one down acts once.
enum class KeyRoute { Game, FullScreen, Sound, Nowhere };
// A key held down repeats its press.
enum class KeyPressKind { First, Repeat };
KeyRoute routeForKey(int sdlKeycode, unsigned sdlModifiers, KeyPressKind kind);

// PC key bytes for one SDL key press that has no character: 0 and the scan
// code, or a single control byte. Returns the number of bytes (0: the key
// is not one the game knows, or it comes as text input instead).
int pcBytesForKey(int sdlKeycode, unsigned char out[2]);

// The code page 860 byte for a Unicode code point typed as text; -1 when
// the code page has none.
int cp860FromCodePoint(unsigned codePoint);

// PC key bytes for one text input event (UTF-8): each character as its code
// page 860 byte, in order; characters the code page lacks and malformed
// sequences are dropped. Writes at most `capacity` bytes, returns how many.
int pcBytesForText(const char* utf8, unsigned char* out, int capacity);

}  // namespace platform
