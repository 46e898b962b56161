#pragma once

// One line of yellow text in a bevelled double frame, after wiping the
// full-width band at that height. The text is cut in place at its first '#'.
void showStatus(char* text, int x, int y);

// For fixed texts: shows a copy, leaving the caller's text whole.
void showStatusText(const char* text, int x, int y);
