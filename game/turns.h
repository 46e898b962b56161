#pragma once
// The turn loop: shooting and receiving half-turns until a fleet is sunk.

void playTurns();
