// The program's own window on the X server: how it is found, and when it shows its first frame.
#pragma once

#include "scene_colours.h"
#include "x_session.h"

// The program's window title, and how long its start may take: long enough for a sanitizer
// build on a busy two-core machine to reach its first frames.
inline constexpr const char* programTitle = "Tessaravine_Colors";
inline constexpr double programStartSeconds = 30.0;

// Waits for the program's window and its first frame, then gives it the keyboard; 0 when no
// frame came in time. Keys sent earlier could reach the window before its key callback is set.
// A frame shows the clear colour in the top-left corner, which no object reaches from the
// starting view; before it the window holds whatever the X server left there.
Window showProgramWindow(XSession& x);
