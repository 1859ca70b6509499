#include "app/controls.h"

#include <string>
#include <vector>

#include "app/globals.h"
#include "gl_test_context.h"
#include "scene_expectations.h"

namespace {

// The rows fill this by position, so swapping the two bools would still compile and silently
// change what the rows mean.
struct ControlState {
    std::int32_t renderingType;
    std::int32_t showCubes;
    bool wireframeHeld;
    bool closeRequested;
};

// EXPECT_EQ needs this; a field added to the struct but left out here would go unchecked.
bool operator==(const ControlState& a, const ControlState& b) {
    return a.renderingType == b.renderingType && a.showCubes == b.showCubes &&
           a.wireframeHeld == b.wireframeHeld && a.closeRequested == b.closeRequested;
}

// GoogleTest prints both states through this when a comparison fails, instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const ControlState& s) {
    return out << "{renderingType " << s.renderingType << ", showCubes " << s.showCubes
               << ", wireframeHeld " << s.wireframeHeld << ", close " << s.closeRequested << "}";
}

struct KeyCase {
    std::string name;
    int key;
    int action;
    ControlState before;
    ControlState after;
};

std::ostream& operator<<(std::ostream& out, const KeyCase& c) {
    return out << c.name;
}

// The key callback needs a real window for the close flag; the hidden test window serves.
class OnKeyTest : public GlTest, public testing::WithParamInterface<KeyCase> {
  protected:
    // Runs after a failed expectation too, so a row that ends with wireframe held or the close
    // flag set leaves nothing behind for later tests.
    void TearDown() override {
        renderingType = 1;
        showCubes = 0;
        wireframeHeld = false;
        glfwSetWindowShouldClose(window(), GLFW_FALSE);
    }
};

TEST_P(OnKeyTest, ChangesExactlyWhatTheKeyControls) {
    const KeyCase& c = GetParam();
    renderingType = c.before.renderingType;
    showCubes = c.before.showCubes;
    wireframeHeld = c.before.wireframeHeld;
    // Written in both directions, since GLFW keeps the flag until it is set again.
    glfwSetWindowShouldClose(window(), c.before.closeRequested ? GLFW_TRUE : GLFW_FALSE);

    onKey(window(), c.key, 0, c.action, 0);

    ControlState after{renderingType, showCubes, wireframeHeld,
                       glfwWindowShouldClose(window()) == GLFW_TRUE};
    // Comparing the whole state also catches side effects: Escape on {2, 1, true, false} must give
    // {2, 1, true, true}, with the first three values untouched.
    EXPECT_EQ(after, c.after);
}

// Matches the values TearDown restores.
constexpr ControlState start{1, 0, false, false};

// R's rows, one after another, run once through every mode and back to the first, with the other
// flags as they were; the rest of the rows follow.
std::vector<KeyCase> keyCases(std::vector<KeyCase> others) {
    std::vector<KeyCase> cases;
    for (std::int32_t mode = 1; mode < expectedShadingModes; ++mode) {
        const std::int32_t cubes = mode >= 3 ? 1 : 0;
        cases.push_back({"R_advances_" + std::to_string(mode) + "_to_" + std::to_string(mode + 1),
                         GLFW_KEY_R,
                         GLFW_PRESS,
                         {mode, cubes, false, false},
                         {mode + 1, cubes, false, false}});
    }
    cases.push_back({"R_wraps_" + std::to_string(expectedShadingModes) + "_to_1",
                     GLFW_KEY_R,
                     GLFW_PRESS,
                     {expectedShadingModes, 0, true, false},
                     {1, 0, true, false}});
    cases.insert(cases.end(), others.begin(), others.end());
    return cases;
}

INSTANTIATE_TEST_SUITE_P(
    , OnKeyTest,
    testing::ValuesIn(keyCases({
        KeyCase{"R_repeat_is_ignored",
                GLFW_KEY_R,
                GLFW_REPEAT,
                {2, 0, false, false},
                {2, 0, false, false}},
        KeyCase{"R_release_is_ignored",
                GLFW_KEY_R,
                GLFW_RELEASE,
                {2, 0, false, false},
                {2, 0, false, false}},
        KeyCase{"S_shows_cubes", GLFW_KEY_S, GLFW_PRESS, start, {1, 1, false, false}},
        KeyCase{"S_returns_to_quads",
                GLFW_KEY_S,
                GLFW_PRESS,
                {3, 1, false, false},
                {3, 0, false, false}},
        KeyCase{"S_repeat_is_ignored",
                GLFW_KEY_S,
                GLFW_REPEAT,
                {1, 1, false, false},
                {1, 1, false, false}},
        KeyCase{"S_release_is_ignored", GLFW_KEY_S, GLFW_RELEASE, start, start},
        KeyCase{"P_press_holds_wireframe", GLFW_KEY_P, GLFW_PRESS, start, {1, 0, true, false}},
        KeyCase{"P_repeat_keeps_wireframe",
                GLFW_KEY_P,
                GLFW_REPEAT,
                {1, 0, true, false},
                {1, 0, true, false}},
        KeyCase{"P_release_fills_again", GLFW_KEY_P, GLFW_RELEASE, {1, 0, true, false}, start},
        KeyCase{"Esc_press_closes",
                GLFW_KEY_ESCAPE,
                GLFW_PRESS,
                {2, 1, true, false},
                {2, 1, true, true}},
        KeyCase{"Esc_release_does_not_close", GLFW_KEY_ESCAPE, GLFW_RELEASE, start, start},
        KeyCase{"Esc_repeat_does_not_close", GLFW_KEY_ESCAPE, GLFW_REPEAT, start, start},
        KeyCase{"Other_letter_changes_nothing",
                GLFW_KEY_A,
                GLFW_PRESS,
                {3, 1, true, false},
                {3, 1, true, false}},
        KeyCase{"Arrow_press_changes_no_flag", GLFW_KEY_UP, GLFW_PRESS, start, start},
        KeyCase{"Unknown_key_changes_nothing", GLFW_KEY_UNKNOWN, GLFW_PRESS, start, start},
    })),
    [](const testing::TestParamInfo<KeyCase>& info) { return info.param.name; });

}  // namespace
