#pragma once

// The ship walk's stack is full: shows it, serves the line once, tells the
// other station and ends the run.
[[noreturn]] void reportStackOverflow(int x, int y);
