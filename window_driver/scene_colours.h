// The scene's colours as the program's window shows them on a 24-bit screen.
#pragma once

#include "screenshot.h"

// The clear colour (0.2, 0.3, 0.3); llvmpipe rounds 0.3 x 255 = 76.5 either way.
inline constexpr Rgb clearColour{51, 76, 76};
// The light cube, drawn in lightColor in mode 4.
inline constexpr Rgb lightCubeColour{253, 244, 242};
// Within this of the colours above on the X server's screen.
inline constexpr int screenTolerance = 3;
