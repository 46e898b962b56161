#pragma once

// 0 when ownBoard holds four ships of one segment, three of two, two of
// three, one of four and one of five; 1 otherwise. Shows its work over the
// target board's place and leaves ownBoard as it was.
int checkFleet();
