/*
 * Turns cursor, wheel and movement input into the state of one global camera. Cursor events change
 * yaw and pitch and then rebuild the basis vectors, which move later follows; the wheel changes
 * only the field of view. The callbacks reach the camera and the last cursor position through
 * globals, as their signatures carry no camera.
 */
#include "view/fly_camera.h"

#include <cmath>

namespace {

// Just under 89 degrees, as a float: the limit keeps front off worldUp, where cross(front,
// worldUp) would vanish.
constexpr float pitchLimit = 1.553f;
constexpr float narrowestFovDegrees = 1.0f;
constexpr float widestFovDegrees = 120.0f;

float cosOf(float angle) {
    return static_cast<float>(std::cos(static_cast<double>(angle)));
}

float sinOf(float angle) {
    return static_cast<float>(std::sin(static_cast<double>(angle)));
}

// up and right have no direction until refreshBasis runs, so the camera is built through it.
FlyCamera startingCamera() {
    FlyCamera start;
    start.refreshBasis();
    return start;
}

}  // namespace

// Dynamic initialisation, before main; the mouse globals below are constant-initialised.
FlyCamera camera = startingCamera();

bool firstCursorEvent = true;
float lastCursorX = 400.0f;
float lastCursorY = 300.0f;

// The order matters, as each vector is built from the one before. The cross product of front and
// worldUp shrinks with the cosine of pitch, to about 0.018 at the limit, hence the normalising.
void FlyCamera::refreshBasis() {
    const float cosPitch = cosOf(pitch);
    // Yaw 0 looks along +x and yaw pi / 2 along +z.
    front = normalize({cosOf(yaw) * cosPitch, sinOf(pitch), sinOf(yaw) * cosPitch});
    right = normalize(cross(front, worldUp));
    up = normalize(cross(right, front));
}

void FlyCamera::move(MoveDirection direction, float seconds) {
    // Scaling by elapsed time keeps speed independent of frame rate: 0.016 s at 2.5 gives 0.04
    // units.
    const float velocity = moveSpeed * seconds;
    switch (direction) {
        case MoveDirection::Forward:
            position = position + front * velocity;
            break;
        case MoveDirection::Backward:
            position = position - front * velocity;
            break;
        case MoveDirection::Left:
            position = position - right * velocity;
            break;
        case MoveDirection::Right:
            position = position + right * velocity;
            break;
    }
}

void onCursorPos(GLFWwindow* /*window*/, double xpos, double ypos) {
    if (firstCursorEvent) {
        lastCursorX = static_cast<float>(xpos);
        lastCursorY = static_cast<float>(ypos);
        firstCursorEvent = false;
    }
    // Screen y grows downwards, so the offset is reversed to make moving up raise the pitch.
    const float dx = static_cast<float>(xpos - static_cast<double>(lastCursorX));
    // Moving from y = 300 to 290 gives +10, raising pitch by about 0.01745 rad.
    const float dy = static_cast<float>(static_cast<double>(lastCursorY) - ypos);
    lastCursorX = static_cast<float>(xpos);
    lastCursorY = static_cast<float>(ypos);

    camera.yaw += dx * camera.lookSensitivity;
    camera.pitch += dy * camera.lookSensitivity;
    // Clamping the stored angle means that reversing the mouse at the limit responds at once.
    if (camera.pitch > pitchLimit) {
        camera.pitch = pitchLimit;
    } else if (camera.pitch < -pitchLimit) {
        camera.pitch = -pitchLimit;
    }
    camera.refreshBasis();
}

void onScroll(GLFWwindow* /*window*/, double /*xoffset*/, double yoffset) {
    // One step up from 45 gives 44; three steps from 2 would give -1 and are held at 1.
    camera.fovDegrees -= static_cast<float>(yoffset);
    if (camera.fovDegrees < narrowestFovDegrees) {
        camera.fovDegrees = narrowestFovDegrees;
    } else if (camera.fovDegrees > widestFovDegrees) {
        camera.fovDegrees = widestFovDegrees;
    }
}
