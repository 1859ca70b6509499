// The process-wide view and control state shared by main, the frame and the input callbacks.
#pragma once

#include <cstdint>

// Shading mode 1...shadingModeCount, advanced by R; the shaders receive it as "renderingType".
inline constexpr std::int32_t shadingModeCount = 4;
extern std::int32_t renderingType;
// 0 draws the ten objects as quads, 1 as cubes; toggled by S.
extern std::int32_t showCubes;
// True while P is held: polygons are drawn as lines.
extern bool wireframeHeld;
// Seconds between the last two frames, and the time of the last frame, as read from glfwGetTime.
extern float frameDelta;
extern float lastFrameTime;
// The window's title, "Tessaravine_Colors": a writable array, as the design keeps it, which
// window creation only reads.
extern char windowTitle[];
