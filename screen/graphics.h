#pragma once
// The drawing operations the game uses, with the names and the behaviour of
// the classic PC graphics library: one drawing colour, one solid fill colour,
// a current position, the default 8x8 font, everything clipped to 640x480.

#include <cstdint>

inline constexpr int VGA = 9;
inline constexpr int VGAHI = 2;
inline constexpr int SOLID_FILL = 1;

void initgraph(int* driver, int* mode, const char* driverPath);
void closegraph();
bool graphicsActive();
void cleardevice();
void setcolor(int colour);
void setfillstyle(int pattern, int colour);
void moveto(int x, int y);
void line(int x1, int y1, int x2, int y2);
void lineto(int x, int y);
void rectangle(int left, int top, int right, int bottom);
void bar(int left, int top, int right, int bottom);
void bar3d(int left, int top, int right, int bottom, int depth, int topFlag);
void putpixel(int x, int y, int colour);
void outtext(const char* text);
int textwidth(const char* text);
int textheight(const char* text);

// Hands the picture to the video surface if it changed since last time.
// Called before every wait, so drawing in bursts costs one present.
void presentScreen();

// The drawing state back to its start values.
void resetGraphicsState();
// Program start: graphics mode off, the drawing state and a black picture
// (for tests).
void resetGraphics();
