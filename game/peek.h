#pragma once
// The peek: the other station's board, downloaded once the game is over.

void downloadBoard();
