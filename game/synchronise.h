#pragma once

// Finds the other station: sends short '#' frames and listens between them
// until it hears three '#' in a row, while two starfields move.
void synchroniseStations();
