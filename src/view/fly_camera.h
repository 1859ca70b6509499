// The first-person fly camera, its mouse-look and scroll-zoom callbacks, and the one global camera.
#pragma once

#include "view/mat4.h"

struct GLFWwindow;

enum class MoveDirection { Forward, Backward, Left, Right };

// Angles in radians, distances in world units. front, up and right are unit vectors kept
// consistent with yaw, pitch and worldUp by refreshBasis.
struct FlyCamera {
    Vec3 position{0.0f, 0.0f, 5.0f};
    Vec3 front{0.0f, 0.0f, -1.0f};
    Vec3 up;
    Vec3 right;
    Vec3 worldUp{0.0f, 1.0f, 0.0f};
    // About the vertical; 4.712 is just short of 3 pi / 2, so the camera starts looking down -z
    // from a hair to the left of it. Never wrapped.
    float yaw = 4.712f;
    // Above the horizon, within +-1.553 (about 88.98 degrees) once the mouse has moved.
    float pitch = 0.0f;
    // World units per second.
    float moveSpeed = 2.5f;
    // Radians per pixel of cursor motion: 0.1 degree.
    float lookSensitivity = 0.0017453292f;
    // Horizontal field of view, within [1, 120] once the wheel has turned.
    float fovDegrees = 45.0f;

    // Recomputes front from yaw and pitch (trigonometry in double, rounded to float), then right
    // from front and worldUp, then up from right and front.
    void refreshBasis();
    // Moves position by moveSpeed x seconds along front (Forward, Backward) or right (Left,
    // Right). front keeps its vertical part, so looking up and moving forward climbs.
    void move(MoveDirection direction, float seconds);
};

// The one camera the callbacks and the frame share. It starts at position (0, 0, 5) looking down
// -z with its basis already refreshed; that happens during static initialisation, so read it only
// from code that runs inside main.
extern FlyCamera camera;

// Cursor bookkeeping for onCursorPos. The first event only records where the cursor is, so the
// camera does not jump when the cursor is first captured; 400, 300 is the window centre.
extern bool firstCursorEvent;
extern float lastCursorX;
extern float lastCursorY;

// GLFW cursor-position callback; positions in screen pixels, y growing downwards, unbounded while
// the cursor is captured. Moving right turns the camera right (yaw grows), moving up raises it.
// pitch stops at +-1.553 rad so front never meets worldUp and right stays defined. window is not
// used.
void onCursorPos(GLFWwindow* window, double xpos, double ypos);

// GLFW scroll callback: positive yoffset (scrolling up) narrows the view by yoffset degrees,
// negative widens it; fovDegrees stays within [1, 120]. xoffset and window are not used.
void onScroll(GLFWwindow* window, double xoffset, double yoffset);
