#include "app/globals.h"

std::int32_t renderingType = 1;
std::int32_t showCubes = 0;
bool wireframeHeld = false;
float frameDelta = 0.0f;
float lastFrameTime = 0.0f;
// The build names the title once, for the program and for the tests that find its window by it.
char windowTitle[] = PROGRAM_WINDOW_TITLE;
