#pragma once
// Placing the local fleet on its board, with the cursor, before the game.

void placeFleet();
