#pragma once

// The longest chat line: the other station shows it behind "<other> " in a
// 63-byte log line, which leaves 55 characters.
inline constexpr int kChatMaxChars = 55;

// Lets the player type one line at (x, y) until Enter; each key is awaited
// as awaitKey does. `buffer` holds an empty string on entry and room for
// kChatMaxChars characters and the terminator. The characters in `refused`
// are not taken: the line's marks, which the caller knows and this layer
// does not.
void editLine(int x, int y, char* buffer, const char* refused);
