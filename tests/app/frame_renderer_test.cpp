#include "app/frame_renderer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <iomanip>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/globals.h"
#include "app/scene.h"
#include "float_bits.h"
#include "gl_test_context.h"
#include "scene_colours.h"
#include "view/fly_camera.h"

// The clock as the frame reads it. The test executable is linked with --wrap=glfwGetTime, so every
// reading, the renderer's included, comes here: from the test's own list while it holds one, one
// entry a reading, else from GLFW.
extern "C" double __real_glfwGetTime();

namespace {

struct ScriptedClock {
    std::vector<double> readings;
    std::size_t taken = 0;
};
ScriptedClock scriptedClock;

}  // namespace

extern "C" double __wrap_glfwGetTime() {
    ScriptedClock& clock = scriptedClock;
    if (clock.readings.empty()) {
        return __real_glfwGetTime();
    }
    // Readings past the list's end repeat its last, and are counted, so that a test sees them.
    const double reading = clock.readings[std::min(clock.taken, clock.readings.size() - 1)];
    ++clock.taken;
    return reading;
}

namespace {

constexpr int width = 800;
constexpr int height = 600;

// llvmpipe rounds the clear colour's 0.3 x 255 = 76.5 either way, so colours are compared within
// two units.
constexpr int tolerance = 2;

// The objects' colour in the light cube's mode, objectColor x lightColor.
constexpr Rgb litObject{onScreen(expectedObjectColor[0] * expectedLightColor[0]),
                        onScreen(expectedObjectColor[1] * expectedLightColor[1]),
                        onScreen(expectedObjectColor[2] * expectedLightColor[2])};

// A matrix upload or a draw, as the frame hands it to GL.
struct GlCall {
    enum Kind { Matrix, Draw };
    Kind kind = Matrix;
    GLint location = -1;
    GLsizei count = 0;
    GLboolean transpose = GL_FALSE;
    float value[16] = {};
};

std::vector<GlCall> recordedCalls;
PFNGLUNIFORMMATRIX4FVPROC passMatrix = nullptr;
PFNGLDRAWELEMENTSPROC passDraw = nullptr;

void GLAD_API_PTR recordMatrix(GLint location, GLsizei count, GLboolean transpose,
                               const GLfloat* value) {
    GlCall call;
    call.location = location;
    call.count = count;
    call.transpose = transpose;
    std::copy(value, value + 16, call.value);
    recordedCalls.push_back(call);
    passMatrix(location, count, transpose, value);
}

void GLAD_API_PTR recordDraw(GLenum mode, GLsizei count, GLenum type, const void* indices) {
    GlCall call;
    call.kind = GlCall::Draw;
    call.count = count;
    recordedCalls.push_back(call);
    passDraw(mode, count, type, indices);
}

// What one frame drawn at a scripted clock did.
struct ClockedFrame {
    std::vector<GlCall> calls;
    std::size_t readingsTaken = 0;
};

// The whole scene, set up once for the test executable as main sets it up, from the files the
// program's build copies beside it. The build directory's path is UTF-8, which a Windows program
// does not take a narrow path to be.
Scene* sharedScene() {
    std::filesystem::current_path(std::filesystem::u8path(PROGRAM_DIR));
    return new Scene(setUpScene());
}

class FrameRendererTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        static Scene* shared = sharedScene();
        scene = shared;
        savedCamera = camera;
        renderingType = 1;
        showCubes = 0;
        wireframeHeld = false;
    }
    void TearDown() override {
        camera = savedCamera;
        renderingType = 1;
        showCubes = 0;
        wireframeHeld = false;
        glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    }

    // Draws one frame at the given time, checks that GL took it without error, and reads the
    // back buffer, top row first, as a window shows it.
    // Each object reads the clock as it is drawn and turns a radian a second, so a frame whose
    // drawing a busy machine held up shows the objects turned further than the time asked for:
    // such a frame is drawn again. Within the time allowed, no object's edge moves by a pixel.
    Screenshot drawAt(double seconds) {
        constexpr double allowedSeconds = 0.002;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        double drawingSeconds = 0.0;
        do {
            glfwSetTime(seconds);
            drawFrame(scene->shader, scene->quadMesh, scene->cubeMesh, scene->texture1Id,
                      scene->texture2Id, scene->lightModel);
            drawingSeconds = glfwGetTime() - seconds;
        } while (drawingSeconds > allowedSeconds && std::chrono::steady_clock::now() < deadline);
        EXPECT_LE(drawingSeconds, allowedSeconds) << "no frame was drawn within the time allowed";
        expectNoGlError();
        std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4);
        glReadBuffer(GL_BACK);
        glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        Screenshot shot;
        shot.width = width;
        shot.height = height;
        shot.rgb.resize(static_cast<std::size_t>(width) * height * 3);
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const unsigned char* from = &rgba[4 * ((height - 1 - y) * width + x)];
                unsigned char* to = &shot.rgb[3 * (y * width + x)];
                to[0] = from[0];
                to[1] = from[1];
                to[2] = from[2];
            }
        }
        return shot;
    }

    // Draws one frame whose clock gives the readings listed, one a reading, and records the
    // matrices and draws it hands GL.
    ClockedFrame drawWithClock(std::vector<double> readings) {
        scriptedClock = {std::move(readings), 0};
        recordedCalls.clear();
        passMatrix = glad_glUniformMatrix4fv;
        passDraw = glad_glDrawElements;
        glad_glUniformMatrix4fv = recordMatrix;
        glad_glDrawElements = recordDraw;
        drawFrame(scene->shader, scene->quadMesh, scene->cubeMesh, scene->texture1Id,
                  scene->texture2Id, scene->lightModel);
        glad_glUniformMatrix4fv = passMatrix;
        glad_glDrawElements = passDraw;
        ClockedFrame frame{recordedCalls, scriptedClock.taken};
        scriptedClock = {};
        expectNoGlError();
        return frame;
    }

    Scene* scene = nullptr;
    FlyCamera savedCamera;
};

// From the starting pose (eye at z = 5, 45 degrees across 800 pixels, 4:3), object 0 faces the
// camera at time 0 and spans x 303-497, y 203-397; the quad's centre lies on the diagonal shared
// by its two triangles, halfway between the green and the yellow corner. The top-left corner is
// more than 40 pixels from every object's reach, and the upper-right corner above x 720, y 90 is
// inside the light cube's front face (from x 648, y 126) but outside object 7 (up to x 684).
constexpr int centreX = 400;
constexpr int centreY = 300;

TEST_F(FrameRendererTest, ClearColourWhereNoObjectAndObjectZeroAtTheCentre) {
    Screenshot shot = drawAt(0.0);
    EXPECT_GT(shot.shareNear(0, 0, 40, 30, clearColour, tolerance), 0.99);
    Rgb centre = shot.at(centreX, centreY);
    EXPECT_TRUE(near(centre, {128, 255, 0}, tolerance)) << centre;
    EXPECT_EQ(shot.shareNear(320, 220, 480, 380, clearColour, tolerance), 0.0)
        << "object 0 leaves holes";
}

TEST_F(FrameRendererTest, EachShadingModeGivesItsOwnColourAtTheSamePixel) {
    std::vector<Rgb> colours;
    for (std::int32_t mode = 1; mode <= expectedShadingModes; ++mode) {
        renderingType = mode;
        colours.push_back(drawAt(0.0).at(centreX, centreY));
    }
    for (std::size_t a = 0; a < colours.size(); ++a) {
        EXPECT_FALSE(near(colours[a], clearColour, 10)) << "mode " << a + 1 << colours[a];
        for (std::size_t b = a + 1; b < colours.size(); ++b) {
            EXPECT_FALSE(near(colours[a], colours[b], 10))
                << "modes " << a + 1 << " and " << b + 1 << " both give " << colours[a];
        }
    }
    const Rgb lit = colours[static_cast<std::size_t>(expectedLightCubeMode - 1)];
    EXPECT_TRUE(near(lit, litObject, tolerance)) << lit;
}

TEST_F(FrameRendererTest, LightCubeShowsInItsModeOnly) {
    for (std::int32_t mode = 1; mode <= expectedShadingModes; ++mode) {
        renderingType = mode;
        for (std::int32_t cubes : {0, 1}) {
            showCubes = cubes;
            Screenshot shot = drawAt(0.0);
            Rgb expected = mode == expectedLightCubeMode ? lightCubeColour : clearColour;
            EXPECT_GT(shot.shareNear(720, 0, 800, 90, expected, tolerance), 0.99)
                << "mode " << mode << ", showCubes " << cubes;
            // The cube's far lower-left edge reaches x 579, y 175 where a quad in its place
            // would stop at x 608, y 154: only a cube covers this patch.
            EXPECT_GT(shot.shareNear(584, 160, 600, 170, expected, tolerance), 0.99)
                << "mode " << mode << ", showCubes " << cubes;
        }
    }
}

TEST_F(FrameRendererTest, CubesReplaceQuads) {
    showCubes = 1;
    Screenshot shot = drawAt(0.0);
    // The cube's front face, 0.5 nearer than the quad, reaches x 293-507; its centre lies on the
    // diagonal between corner colours 0 and 2 of the face.
    Rgb centre = shot.at(centreX, centreY);
    EXPECT_TRUE(near(centre, {96, 144, 81}, tolerance)) << centre;
    EXPECT_EQ(shot.shareNear(296, 290, 300, 310, clearColour, tolerance), 0.0);

    showCubes = 0;
    EXPECT_EQ(drawAt(0.0).shareNear(296, 290, 300, 310, clearColour, tolerance), 1.0);
}

TEST_F(FrameRendererTest, WireframeLeavesObjectZeroMostlyClearInside) {
    wireframeHeld = true;
    Screenshot shot = drawAt(0.0);
    double clear = shot.shareNear(320, 220, 480, 380, clearColour, tolerance);
    EXPECT_GT(clear, 0.9);
    EXPECT_LT(clear, 1.0) << "the shared diagonal should be drawn";

    wireframeHeld = false;
    EXPECT_EQ(drawAt(0.0).shareNear(320, 220, 480, 380, clearColour, tolerance), 0.0);
}

TEST_F(FrameRendererTest, ObjectsSpinWithTime) {
    // A quarter turn about object 0's axis tilts the quad away from facing the camera.
    Screenshot start = drawAt(0.0);
    Screenshot later = drawAt(1.5707963);
    int changed = 0;
    for (int y = 200; y < 400; ++y) {
        for (int x = 300; x < 500; ++x) {
            changed += near(start.at(x, y), later.at(x, y), tolerance) ? 0 : 1;
        }
    }
    EXPECT_GT(changed, 4000);
}

// The ten objects' places and rotation axes, and the light cube's centre, as the scene's table
// documents them.
const Vec3 documentedPositions[10] = {
    {0.0f, 0.0f, 0.0f},   {2.0f, 5.0f, -15.0f}, {-1.5f, -2.2f, -2.5f}, {-3.8f, -2.0f, -12.3f},
    {2.4f, -0.4f, -3.5f}, {-1.7f, 3.0f, -7.5f}, {1.3f, -2.0f, -2.5f},  {1.5f, 2.0f, -2.5f},
    {1.5f, 0.2f, -1.5f},  {-1.3f, 1.0f, -1.5f},
};
const Vec3 documentedAxes[10] = {
    {-0.618f, 0.471f, 0.63f},   {0.061f, -0.979f, 0.193f},  {-0.061f, 0.988f, -0.141f},
    {0.849f, -0.328f, 0.413f},  {0.201f, 0.933f, 0.298f},   {-0.488f, 0.859f, -0.154f},
    {-0.439f, -0.57f, -0.695f}, {-0.157f, 0.793f, -0.589f}, {0.424f, 0.727f, 0.541f},
    {-0.461f, 0.384f, 0.8f},
};
const std::uint32_t documentedLightPosition[3] = {0x3F93D4F9, 0x3F75A54D, 0x3FFA83EF};

// Each float step of the documented formulas taken exactly and rounded once to float: the exact
// product, sum or difference of two floats is held by a double, or rounds to the same float.
float product(float a, float b) {
    return static_cast<float>(static_cast<double>(a) * b);
}
float sum(float a, float b) {
    return static_cast<float>(static_cast<double>(a) + b);
}
float difference(float a, float b) {
    return static_cast<float>(static_cast<double>(a) - b);
}

using RowMajor = std::vector<float>;

// Object i's model at its clock reading, worked from the documented steps: the reading as a
// float plus i x 20 degrees in radians (0.017453292, bit pattern 3C8EFA35, a degree), rounded;
// cosine and sine in double, rounded; the rotation about the axis as written, not normalised; and
// the place put in column 3, since the rotation comes first and the translation after it.
RowMajor expectedModel(int i, double reading) {
    const float degree = floatFromBits(0x3C8EFA35);
    const float offset = product(static_cast<float>(i * 20), degree);
    const float angle = sum(static_cast<float>(reading), offset);
    const float c = static_cast<float>(std::cos(static_cast<double>(angle)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angle)));
    const float k = difference(1.0f, c);
    const float x = documentedAxes[i].x;
    const float y = documentedAxes[i].y;
    const float z = documentedAxes[i].z;
    const float xyk = product(product(x, y), k);
    const float xzk = product(product(x, z), k);
    const float yzk = product(product(y, z), k);
    const Vec3 p = documentedPositions[i];
    return {
        sum(c, product(product(x, x), k)),
        difference(xyk, product(z, s)),
        sum(xzk, product(y, s)),
        p.x,
        sum(xyk, product(z, s)),
        sum(c, product(product(y, y), k)),
        difference(yzk, product(x, s)),
        p.y,
        difference(xzk, product(y, s)),
        sum(yzk, product(x, s)),
        sum(c, product(product(z, z), k)),
        p.z,
        0.0f,
        0.0f,
        0.0f,
        1.0f,
    };
}

RowMajor expectedLightModel() {
    return {1.0f, 0.0f, 0.0f, floatFromBits(documentedLightPosition[0]),
            0.0f, 1.0f, 0.0f, floatFromBits(documentedLightPosition[1]),
            0.0f, 0.0f, 1.0f, floatFromBits(documentedLightPosition[2]),
            0.0f, 0.0f, 0.0f, 1.0f};
}

std::string shownFloat(float value) {
    std::ostringstream text;
    text << std::setprecision(9) << value << " (0x" << std::hex << std::uppercase << std::setw(8)
         << std::setfill('0') << bitsOf(value) << ")";
    return text.str();
}

// Fails for every element of the uploaded matrix, row-major, that is not the expected float;
// == rather than bits, since a zero may come out with either sign.
void expectMatrix(const GlCall& upload, const RowMajor& expected, const std::string& what) {
    EXPECT_EQ(upload.count, 1) << what;
    EXPECT_EQ(upload.transpose, GL_TRUE) << what << ": uploaded not row-major";
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const float actual = upload.value[4 * r + c];
            const float wanted = expected[static_cast<std::size_t>(4 * r + c)];
            if (!(actual == wanted)) {
                ADD_FAILURE() << what << ", element (" << r << ", " << c
                              << "): " << shownFloat(actual) << ", expected " << shownFloat(wanted);
            }
        }
    }
}

// Every object reads the clock as it is drawn: here the readings are 3 ms apart, so that an
// object given another's reading shows. From 0 s (object 0 unturned at the origin), from a few
// seconds, and from 20 minutes on, where the float reading has lost its last digits.
TEST_F(FrameRendererTest, EachObjectsModelIsItsPlaceAfterItsTurnAtItsOwnClockReading) {
    const GLint modelLocation = glGetUniformLocation(scene->shader.programId, "model");
    ASSERT_NE(modelLocation, -1);
    for (double start : {0.0, 2.75, 1234.5678}) {
        std::vector<double> readings;
        for (int i = 0; i < 10; ++i) {
            readings.push_back(start + 0.003 * i);
        }
        for (std::int32_t cubes : {0, 1}) {
            for (std::int32_t mode : {1, expectedLightCubeMode}) {
                showCubes = cubes;
                renderingType = mode;
                const ClockedFrame frame = drawWithClock(readings);
                std::ostringstream frameText;
                frameText << (cubes == 0 ? "quads" : "cubes") << ", mode " << mode
                          << ", clock from " << start << " s";
                const std::string where = frameText.str();
                EXPECT_EQ(frame.readingsTaken, 10u) << where << ": one clock reading an object";

                std::vector<GlCall> drawn;
                for (const GlCall& call : frame.calls) {
                    if (call.kind == GlCall::Draw || call.location == modelLocation) {
                        drawn.push_back(call);
                    }
                }
                const std::size_t objects = mode == expectedLightCubeMode ? 11 : 10;
                ASSERT_EQ(drawn.size(), 2 * objects)
                    << where << ": a model upload, then a draw, for each object";
                for (std::size_t i = 0; i < objects; ++i) {
                    const bool light = i == 10;
                    const std::string what = light ? "the light cube (" + where + ")"
                                                   : "object " + std::to_string(i) + " (" + where +
                                                         ", its reading " +
                                                         std::to_string(readings[i]) + " s)";
                    ASSERT_EQ(drawn[2 * i].kind, GlCall::Matrix) << what;
                    expectMatrix(drawn[2 * i],
                                 light ? expectedLightModel()
                                       : expectedModel(static_cast<int>(i), readings[i]),
                                 what);
                    ASSERT_EQ(drawn[2 * i + 1].kind, GlCall::Draw) << what;
                    EXPECT_EQ(drawn[2 * i + 1].count, light || cubes != 0 ? 36 : 6) << what;
                }
            }
        }
    }
}

}  // namespace
