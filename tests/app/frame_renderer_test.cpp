#include "app/frame_renderer.h"

#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "app/globals.h"
#include "app/scene.h"
#include "gl_test_context.h"
#include "scene_colours.h"
#include "view/fly_camera.h"

namespace {

constexpr int width = 800;
constexpr int height = 600;

// llvmpipe rounds the clear colour's 0.3 x 255 = 76.5 either way, so colours are compared within
// two units.
constexpr int tolerance = 2;

// The objects' mode 4 colour, objectColor x lightColor.
constexpr Rgb litObject{245, 122, 75};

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
    for (std::int32_t mode = 1; mode <= 4; ++mode) {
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
    EXPECT_TRUE(near(colours[3], litObject, tolerance)) << colours[3];
}

TEST_F(FrameRendererTest, LightCubeShowsInModeFourOnly) {
    for (std::int32_t mode = 1; mode <= 4; ++mode) {
        renderingType = mode;
        for (std::int32_t cubes : {0, 1}) {
            showCubes = cubes;
            Screenshot shot = drawAt(0.0);
            Rgb expected = mode == 4 ? lightCubeColour : clearColour;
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

}  // namespace
