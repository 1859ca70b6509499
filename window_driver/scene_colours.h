// The scene's colours as the program's window shows them on a 24-bit screen.
#pragma once

#include "scene_expectations.h"
#include "screenshot.h"

// A channel of a colour as GL takes it, as a 24-bit screen shows it.
constexpr int onScreen(double channel) {
    return static_cast<int>(channel * 255.0 + 0.5);
}

// The clear colour; llvmpipe rounds 0.3 x 255 = 76.5 either way.
inline constexpr Rgb clearColour{onScreen(expectedClearColor[0]), onScreen(expectedClearColor[1]),
                                 onScreen(expectedClearColor[2])};
// The light cube, drawn in lightColor in the light cube's mode.
inline constexpr Rgb lightCubeColour{onScreen(expectedLightColor[0]),
                                     onScreen(expectedLightColor[1]),
                                     onScreen(expectedLightColor[2])};
// Within this of the colours above on the X server's screen.
inline constexpr int screenTolerance = 3;
