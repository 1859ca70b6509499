// Prints the scene as the program holds it, for the least-work page that draws the same frames: its
// meshes, its objects' places, axes and angles at time 0, the starting view and projection, the
// light cube's model matrix and its colours, as one JSON object, with the number of shading modes
// and the one that shows the light cube. Each number of a table is a 32-bit float printed with the
// nine significant digits that read back to the same float.
#include <cstdio>

#include "app/frame_renderer.h"
#include "app/globals.h"
#include "app/scene.h"
#include "gpu/scene_meshes.h"
#include "view/fly_camera.h"
#include "view/mat4.h"

namespace {

void printNumber(float value) {
    std::printf("%.9g", static_cast<double>(value));
}

void printNumber(unsigned int value) {
    std::printf("%u", value);
}

// The JSON object on standard output, one table of numbers after another.
struct TablePrinter {
    int printed = 0;

    template <typename Number>
    void table(const char* name, const Number* values, int count) {
        std::printf("%s\"%s\": [", printed++ == 0 ? "{" : ",\n ", name);
        for (int i = 0; i < count; ++i) {
            std::printf("%s", i == 0 ? "" : ", ");
            printNumber(values[i]);
        }
        std::printf("]");
    }

    template <typename Number, int rows, int columns>
    void table(const char* name, const Number (&values)[rows][columns]) {
        table(name, &values[0][0], rows * columns);
    }

    void table(const char* name, const Vec3 (&values)[objectCount]) {
        float flat[3 * objectCount];
        for (int i = 0; i < objectCount; ++i) {
            flat[3 * i] = values[i].x;
            flat[3 * i + 1] = values[i].y;
            flat[3 * i + 2] = values[i].z;
        }
        table(name, flat, 3 * objectCount);
    }

    void number(const char* name, int value) {
        std::printf("%s\"%s\": %d", printed++ == 0 ? "{" : ",\n ", name, value);
    }

    void end() { std::printf("}\n"); }
};

}  // namespace

int main() {
    TablePrinter out;
    out.table("quadPositions", quadPositions);
    out.table("quadColors", quadColors);
    out.table("quadTexCoords", quadTexCoords);
    out.table("quadIndices", quadIndices, 6);
    out.table("cubeVertices", cubeVertices);
    out.table("cubeIndices", cubeIndices, 36);
    out.table("objectPositions", objectPositions);
    out.table("objectAxes", objectAxes);
    // The frame's own steps: each object's angle is the clock plus its start angle.
    float startAngles[objectCount];
    for (int i = 0; i < objectCount; ++i) {
        startAngles[i] = static_cast<float>(i) * objectStepDegrees * degreesToRadians;
    }
    out.table("objectStartAngles", startAngles, objectCount);
    out.table("view", lookAt(camera.position, camera.position + camera.front, camera.up).m, 16);
    out.table("projection", perspective(camera.fovDegrees).m, 16);
    out.table("lightModel", makeLightModel().m, 16);
    out.table("objectColor", objectColor, 3);
    out.table("lightColor", lightColor, 3);
    out.table("clearColor", clearColor, 4);
    out.number("shadingModeCount", shadingModeCount);
    out.number("lightCubeMode", lightCubeMode);
    out.end();
    return 0;
}
