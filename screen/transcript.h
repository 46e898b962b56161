#pragma once
// The event lines of the transcript, which tests and tools read to follow
// a run: what the player was shown, logged and heard, and how it ended.

#include <cstddef>
#include <cstdint>

void transcriptStatus(int x, int y, const char* text);
void transcriptLog(int colour, const char* entry);
void transcriptTone(int toneHz, long lengthMs);
// "board NAME" and one hex digit per cell, in storage order: a run over a
// faulty line can then be judged by whether both stations ended up knowing
// the same shots.
void transcriptBoard(const char* name, const std::uint8_t* cells, std::size_t count);
void transcriptExit(int status);
// A line made by a layer above, written as it stands.
void transcriptLine(const char* text, std::size_t length);
