#pragma once
// The READY exchange: the two stations agree that both fleets are placed
// and who shoots first.

// Sends READY and agrees with the other station who shoots first; sets myTurn.
void exchangeReady();

// The ways out of a wait that has no limit of its own: Escape gives up,
// a lost link ends the game; other keys are dropped.
void guardUnboundedWait();

// Set when shots of the first receiving half-turn came in while the order
// was being agreed: that half-turn goes on from them.
extern bool receivingAlreadyBegun;

// The phases' own state and the turn order back to program start.
void resetGamePhases();
