#pragma once
// The event lines of the transcript, which tests and tools read to follow
// a run: what the player was shown, logged and heard, and how it ended.

void transcriptStatus(int x, int y, const char* text);
void transcriptLog(int colour, const char* entry);
void transcriptTone(int toneHz, long lengthMs);
void transcriptExit(int status);
