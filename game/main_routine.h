#pragma once

// The main routine: one game from start to end.
[[noreturn]] void runGame();
