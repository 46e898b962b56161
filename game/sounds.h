#pragma once
// The game's short sounds that more than one phase plays.

// A key that cannot be obeyed: a segment where one stands, a shot at a
// cell already known.
void playRefusalBuzz();
