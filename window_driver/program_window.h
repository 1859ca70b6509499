// The program's own window on the X server: how it is found, and when it shows its first frame.
#pragma once

#include <functional>
#include <string>

#include "scene_colours.h"
#include "x_session.h"

// The program's window title, as the build gives it to the program, and how long its start may
// take: long enough for a sanitizer build on a busy two-core machine to reach its first frames,
// and for the Windows program's first start in a Wine prefix while the test command's builds and
// other tests take every core.
inline constexpr const char* programTitle = PROGRAM_WINDOW_TITLE;
inline constexpr double programStartSeconds = 60.0;

// Waits for the program's window, found by its title, and its first frame, then gives it the
// keyboard; 0 when no frame came, after saying on standard error what the window showed instead.
// Keys sent earlier could reach the window before its key callback is set.
Window showProgramWindow(XSession& x);

// Captures a window with capture() until a picture shows the scene's first frame, and gives ""
// then. A frame shows the clear colour in the top-left corner, from (edge, edge) to (40, 30),
// which no object reaches from the starting view; before it the window holds whatever the window
// system left there. Otherwise gives what the window showed there, beside what a frame shows, as
// soon as no frame will show it: the picture has changed often enough that frames are coming and
// none is the scene's, the window went, or programStartSeconds passed. Where paintOver is given,
// it paints the window over in a colour no frame shows whenever the picture stays the same, so
// that frames of a picture that never moves show as well.
std::string waitForFirstFrame(const std::function<Screenshot()>& capture, int edge = 0,
                              const std::function<void()>& paintOver = {});

// Waits until the window's picture has changed count times, so that at least count new frames
// have reached the screen; false when the window went, or the deadline of programStartSeconds
// passed first. Frames drawn between two captures count as one change. Only a
// moving picture shows its frames: a spinning object in view does, the clear colour alone does
// not.
bool waitForNewFrames(XSession& x, Window window, int count);

// Waits until shown(the window's picture) is true; false when the window went, or the deadline of
// programStartSeconds passed first.
bool waitForPicture(XSession& x, Window window,
                    const std::function<bool(const Screenshot&)>& shown);

// Paints the window over in a colour that no frame shows and waits until a frame has covered it,
// count times over; false when the window went, or the deadline of programStartSeconds passed
// first. Unlike new frames, these show whether or not anything in view moves. A frame begun before
// the window was resized may still cover it, clipped; the second is drawn at the window's size.
bool waitForFramesDrawn(XSession& x, Window window, int count);

// Waits until the whole window shows the clear colour alone, as every frame does with nothing in
// view or without a linked shader program; false when the window went, or the deadline of
// programStartSeconds passed first. After the window has grown, only a frame drawn at its new
// size fills it.
bool waitForClearColourAlone(XSession& x, Window window);

// An input takes effect in the frame drawn after the event poll that reads it: the second new
// frame after the input at the latest, so this many changes see its effect with one to spare.
inline constexpr int framesAfterInput = 3;
// A run that has drawn this many new frames since a wait began has gone on drawing, not stopped
// at the frame it showed then.
inline constexpr int framesOfARunGoingOn = 3;
