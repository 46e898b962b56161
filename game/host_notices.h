#pragma once
// What the machine tells the player on its own (the window's F2 turned the
// sound on or off), said in the message panel at the next wait for a key.

// Says every notice that has come; in the design's look nothing is said.
void sayHostNotices();
