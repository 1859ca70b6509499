// The pictures script run for real into a temporary folder: nine 800 x 600 pictures of the
// program's window, all different from each other, the light cube in the two mode-4 ones only.
// They are compared with each other and with the scene's colours, never with the committed ones.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "scene_colours.h"
#include "screenshot.h"
#include "temporary_folder.h"

namespace {

// One picture in each shading mode with quads, then with cubes, and the wireframe.
std::vector<std::string> pictureNames() {
    std::vector<std::string> names;
    for (const char* shape : {"quads", "cubes"}) {
        for (int mode = 1; mode <= expectedShadingModes; ++mode) {
            names.push_back(std::string(shape) + "_mode" + std::to_string(mode));
        }
    }
    names.push_back("wireframe");
    return names;
}

double shareOfPixelsThatDiffer(const Screenshot& a, const Screenshot& b) {
    std::size_t differing = 0;
    for (std::size_t i = 0; i < a.rgb.size(); i += 3) {
        if (a.rgb[i] != b.rgb[i] || a.rgb[i + 1] != b.rgb[i + 1] || a.rgb[i + 2] != b.rgb[i + 2]) {
            ++differing;
        }
    }
    return static_cast<double>(differing) / static_cast<double>(a.rgb.size() / 3);
}

TEST(PicturesScript, SavesADifferentPictureOfTheProgramsWindowInEachModeOfEachShape) {
    TemporaryFolder temporary("pictures_test");
    ASSERT_FALSE(temporary.path.empty());
    const std::filesystem::path& folder = temporary.path;

    // The script starts its own X server and the program itself. Sanitizer preloads are for this
    // test's process, not for the shell and the X server; the program's leak check would only
    // report the driver's allocations, which the other tests check with the driver kept loaded.
    unsetenv("LD_PRELOAD");
    setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
    const std::string command = std::string("bash '") + PICTURES_SCRIPT + "' '" + folder.string() +
                                "' '" + PROGRAM_DIR + "'";
    EXPECT_EQ(std::system(command.c_str()), 0) << command;

    const std::vector<std::string> names = pictureNames();
    std::vector<Screenshot> pictures;
    for (const std::string& name : names) {
        Screenshot shot = readPng((folder / (name + ".png")).string());
        EXPECT_EQ(shot.width, 800) << name;
        EXPECT_EQ(shot.height, 600) << name;
        pictures.push_back(shot);
    }
    ASSERT_FALSE(testing::Test::HasFailure());

    for (std::size_t a = 0; a < pictures.size(); ++a) {
        bool lit =
            names[a].find("mode" + std::to_string(expectedLightCubeMode)) != std::string::npos;
        // The upper-right corner above x 720, y 90 lies inside the light cube's front face from
        // the starting view, and shows the clear colour without it.
        Rgb corner = lit ? lightCubeColour : clearColour;
        EXPECT_GT(pictures[a].shareNear(720, 0, 800, 90, corner, screenTolerance), 0.99)
            << names[a] << " should show " << corner << " in the upper-right corner";
        for (std::size_t b = a + 1; b < pictures.size(); ++b) {
            // In a good share of their pixels, not a stray few.
            EXPECT_GT(shareOfPixelsThatDiffer(pictures[a], pictures[b]), 0.001)
                << names[a] << " and " << names[b];
        }
    }
}

}  // namespace
