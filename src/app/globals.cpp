#include "app/globals.h"

std::int32_t renderingType = 1;
std::int32_t showCubes = 0;
bool wireframeHeld = false;
float frameDelta = 0.0f;
float lastFrameTime = 0.0f;
char windowTitle[] = "Tessaravine_Colors";
