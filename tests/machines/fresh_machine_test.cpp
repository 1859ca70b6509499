// The screenshots that the run command and the page's saved in a fresh root: each the program's
// first frames at the window's size, the ten quads of mode 1 on the clear colour.
#include <gtest/gtest.h>

#include <string>

#include "scene_colours.h"
#include "screenshot.h"

namespace {

class FreshMachinePicture : public testing::TestWithParam<const char*> {};

TEST_P(FreshMachinePicture, ShowsTheSceneOnTheClearColour) {
    std::string path = std::string(FRESH_MACHINE_RESULTS) + "/" + GetParam();
    Screenshot shot = readPng(path);
    ASSERT_EQ(shot.width, 800) << path << " (0: no picture could be read)";
    ASSERT_EQ(shot.height, 600) << path;
    EXPECT_GT(shot.shareNear(0, 0, 40, 30, clearColour, screenTolerance), 0.99)
        << "the corner of " << path << " is " << shot.at(0, 0);
    // From the starting view the ten quads cover about an eighth of the window.
    double covered = 1.0 - shot.shareNear(0, 0, 800, 600, clearColour, screenTolerance);
    EXPECT_GT(covered, 0.08) << path;
    EXPECT_LT(covered, 0.3) << path;
}

INSTANTIATE_TEST_SUITE_P(, FreshMachinePicture,
                         testing::Values("build/release/screenshot.png",
                                         "build/web/screenshot.png"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param).find("web") != std::string::npos
                                        ? "Page"
                                        : "Program";
                         });

}  // namespace
