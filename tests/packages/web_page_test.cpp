// The web page of the unpacked web zip, opened from its file, as headless Chromium showed it once
// the program had drawn its first frames: its canvas's picture and its document, saved through the
// browser driver by
// web_zip_test.sh, with the WebGL 2 version that Chromium reports for a context of its own.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "scene_colours.h"
#include "screenshot.h"

namespace {

// The picture is the canvas's, shown 1:1.
constexpr int canvasLeft = 0;
constexpr int canvasTop = 0;
constexpr int canvasWidth = 800;
constexpr int canvasHeight = 600;

std::string readText(const char* path) {
    std::ifstream file(path);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(WebPage, ShowsTheSceneOnTheClearColour) {
    Screenshot shot = readPng(WEB_PAGE_PICTURE);
    ASSERT_TRUE(shot.width >= canvasLeft + canvasWidth && shot.height >= canvasTop + canvasHeight)
        << "the picture at " << WEB_PAGE_PICTURE << " is " << shot.width << " x " << shot.height
        << " pixels (0 x 0: none could be read), too small for the whole canvas";
    // Before its first frame the canvas shows the page's dark background for it.
    EXPECT_GT(shot.shareNear(canvasLeft, canvasTop, canvasLeft + 40, canvasTop + 30, clearColour,
                             screenTolerance),
              0.99)
        << "the canvas's corner is " << shot.at(canvasLeft, canvasTop);
    // From the starting view the ten quads cover about an eighth of the window.
    double covered = 1.0 - shot.shareNear(canvasLeft, canvasTop, canvasLeft + canvasWidth,
                                          canvasTop + canvasHeight, clearColour, screenTolerance);
    EXPECT_GT(covered, 0.08);
    EXPECT_LT(covered, 0.3);
}

// The page shows the program's standard output in its status block: the version line alone, what
// Emscripten's glGetString(GL_VERSION) makes of the browser's WebGL 2 version.
TEST(WebPage, ShowsTheVersionLineAndNothingElse) {
    std::string webGlVersion = readText(WEB_PAGE_WEBGL_VERSION);
    ASSERT_FALSE(webGlVersion.empty()) << "no WebGL 2 version in " << WEB_PAGE_WEBGL_VERSION;
    std::string text = readText(WEB_PAGE_DOCUMENT);
    std::size_t start = text.find("<pre id=\"status\"");
    ASSERT_NE(start, std::string::npos) << "no status block in " << WEB_PAGE_DOCUMENT;
    start = text.find('>', start);
    ASSERT_NE(start, std::string::npos);
    ++start;
    std::size_t end = text.find("</pre>", start);
    ASSERT_NE(end, std::string::npos);
    EXPECT_EQ(text.substr(start, end - start), "OpenGL ES 3.0 (" + webGlVersion + ")\n");
}

}  // namespace
