/*
 * Drives the one process-wide camera through its cursor and scroll callbacks and through move(),
 * and compares the pose it ends in with figures worked out beforehand. Each test starts from the
 * program's initial state, because the fixture saves the globals before the test and restores them
 * after it. Cursor cases compare yaw, pitch and the resulting basis exactly, while movement cases
 * set a pitch, refresh the basis and allow a small rounding error in the position. The case tables
 * are tied to the starting values that the first test pins, so changing a starting value means
 * working them out again.
 */
#include "view/fly_camera.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <ostream>
#include <utility>
#include <vector>

#include "float_bits.h"

namespace {

// The camera and the cursor bookkeeping are process-wide, so every test puts them back.
class CameraStateTest : public ::testing::Test {
  protected:
    // Runs before each test, once per table row for the parameterised ones. Since the test before
    // has put everything back, what is saved here is still the startup state, whatever order the
    // tests run in.
    void SetUp() override {
        savedCamera = camera;
        savedFirstCursorEvent = firstCursorEvent;
        savedLastCursorX = lastCursorX;
        savedLastCursorY = lastCursorY;
    }

    // GoogleTest runs this after a failed check too, so one failure does not shift the start of
    // the next test. The camera is copied back whole, basis vectors included, so no refreshBasis()
    // call is needed.
    void TearDown() override {
        camera = savedCamera;
        firstCursorEvent = savedFirstCursorEvent;
        lastCursorX = savedLastCursorX;
        lastCursorY = savedLastCursorY;
    }

  private:
    FlyCamera savedCamera;
    // SetUp overwrites these initial values before a test body runs.
    bool savedFirstCursorEvent = true;
    float savedLastCursorX = 0.0f;
    float savedLastCursorY = 0.0f;
};

// A camera's basis as bit patterns, each vector x, y, z.
struct BasisBits {
    std::uint32_t front[3];
    // Lies level in every expected basis, its y a zero of either sign, because it is perpendicular
    // to worldUp.
    std::uint32_t right[3];
    // Tips with the pitch, unlike worldUp: its y is the cosine of the pitch, 1 when level and
    // about 0.0178 at the pitch limit of 1.553.
    std::uint32_t up[3];
};

// The start pose, yaw 4.712 and pitch 0: front a hair to the left of -z, right a hair off +x
// towards -z, up exactly +y.
constexpr BasisBits startBasis{{0xB9CBFE66, 0x00000000, 0xBF7FFFFF},
                               {0x3F7FFFFF, 0x00000000, 0xB9CBFE66},
                               {0x00000000, 0x3F800000, 0x00000000}};

// Exact comparison; == rather than bits, because zeros may differ in sign only.
void expectSameVec3(Vec3 actual, Vec3 expected, const char* what) {
    // For example 0x80000000 (-0) equals 0x00000000 (+0) here, while a difference in the last bit
    // of a nonzero component still fails, as does a NaN.
    EXPECT_EQ(actual.x, expected.x) << what << ".x";
    EXPECT_EQ(actual.y, expected.y) << what << ".y";
    EXPECT_EQ(actual.z, expected.z) << what << ".z";
}

// Taking the array by reference keeps its length in the type, so a pattern of other than three
// words does not compile.
Vec3 vec3FromBits(const std::uint32_t (&bits)[3]) {
    return {floatFromBits(bits[0]), floatFromBits(bits[1]), floatFromBits(bits[2])};
}

// Says whether a vector that missed its exact pattern is at least still a usable direction, since
// a failed EXPECT lets the test go on to this check.
void expectFiniteUnit(Vec3 v, const char* what) {
    EXPECT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z)) << what;
    // Float normalisation leaves the length within a few ulps of 1.
    EXPECT_NEAR(std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z), 1.0f, 1e-6f) << what;
}

// Reads the vectors stored in view and does not recompute them, so angles that changed without a
// matching basis refresh show up as a failure.
void expectBasis(const FlyCamera& view, const BasisBits& expected) {
    expectSameVec3(view.front, vec3FromBits(expected.front), "front");
    expectSameVec3(view.right, vec3FromBits(expected.right), "right");
    expectSameVec3(view.up, vec3FromBits(expected.up), "up");
    expectFiniteUnit(view.front, "front");
    expectFiniteUnit(view.right, "right");
    expectFiniteUnit(view.up, "up");
}

using CameraAtStartup = CameraStateTest;

TEST_F(CameraAtStartup, HasItsInitialPoseAndARefreshedBasis) {
    // The patterns of 4.712f and 0.0017453292f. The second is a tenth of a degree in radians, so
    // 100 px make 10 degrees.
    EXPECT_EQ(bitsOf(camera.yaw), 0x4096C8B4u);
    EXPECT_EQ(bitsOf(camera.lookSensitivity), 0x3AE4C388u);
    EXPECT_EQ(camera.pitch, 0.0f);
    EXPECT_EQ(camera.moveSpeed, 2.5f);
    EXPECT_EQ(camera.fovDegrees, 45.0f);
    expectSameVec3(camera.position, {0.0f, 0.0f, 5.0f}, "position");
    expectSameVec3(camera.worldUp, {0.0f, 1.0f, 0.0f}, "worldUp");
    EXPECT_TRUE(firstCursorEvent);
    EXPECT_EQ(lastCursorX, 400.0f);
    EXPECT_EQ(lastCursorY, 300.0f);

    // The test has not called refreshBasis(), so this passes only if the basis is already worked
    // out at startup.
    expectBasis(camera, startBasis);

    // The documented figures, rounded to six decimals.
    EXPECT_NEAR(camera.front.x, -0.000389f, 1e-6f);
    // 4.712 falls 0.000389 short of 3 pi / 2 (4.712389), so its cosine, front.x, is -0.000389 and
    // its sine, front.z, rounds to -1.
    EXPECT_NEAR(camera.front.z, -1.0f, 1e-6f);
    // With the camera level, front x worldUp is (-front.z, 0, front.x), which gives (1, 0,
    // -0.000389).
    EXPECT_NEAR(camera.right.x, 1.0f, 1e-6f);
    EXPECT_NEAR(camera.right.z, -0.000389f, 1e-6f);
    EXPECT_NEAR(camera.up.y, 1.0f, 1e-6f);
}

struct CursorCase {
    const char* name;
    // Absolute cursor positions, y growing downwards, and not offsets: each event turns by its
    // distance from the one before. {-50, 20} then {50, 20} is 100 px right, and y going from 300
    // to 200 is 100 px up.
    std::vector<std::pair<double, double>> positions;
    float expectedYaw;
    // Stays within +-1.553 rad, about 89 degrees, since at 90 front would line up with worldUp and
    // leave right without a direction. A push of 1e6 px asks for some 1745 rad and ends at the
    // limit; 100 px back then gives 1.553 - 0.1745 at once, so the overshoot must not be
    // remembered.
    float expectedPitch;
    BasisBits expectedBasis;
};

// GoogleTest finds this through the type's own namespace and prints the case name in its messages
// in place of the raw bytes.
std::ostream& operator<<(std::ostream& out, const CursorCase& cursor) {
    return out << cursor.name;
}

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second
// ::testing::Test base beside the fixture's.
class CursorFromStartup : public CameraStateTest,
                          public ::testing::WithParamInterface<CursorCase> {};

TEST_P(CursorFromStartup, TurnsByTheOffsetTimesSensitivity) {
    const CursorCase& cursor = GetParam();
    for (const auto& [x, y] : cursor.positions) {
        // There is no window here, so the callback can be driven this way only while it leaves
        // that argument alone. A first event sets the reference point; float rounds 16777217 to
        // 16777216, which is why that case expects a turn of 1 px from a single event.
        onCursorPos(nullptr, x, y);
    }
    EXPECT_FALSE(firstCursorEvent);
    // The expected angle has to round as the camera does, the product to float first and then the
    // sum, or the last bit differs.
    EXPECT_EQ(bitsOf(camera.yaw), bitsOf(cursor.expectedYaw));
    // Comparing bits means a pitch of -0 fails where 0 is expected, although the basis check
    // accepts either zero.
    EXPECT_EQ(bitsOf(camera.pitch), bitsOf(cursor.expectedPitch));
    expectBasis(camera, cursor.expectedBasis);
}

// Expected angles are the float steps written out: start yaw 4.712, start pitch 0, 0.0017453292
// rad per pixel. Each basis is the one for its angles, front, right, up, as bit patterns.
INSTANTIATE_TEST_SUITE_P(
    FlyCamera, CursorFromStartup,
    ::testing::Values(CursorCase{"the first event at whole pixels does not turn",
                                 {{1234.0, -567.0}},
                                 4.712f,
                                 0.0f,
                                 startBasis},
                      CursorCase{"the first event beyond float precision turns by its rounding",
                                 {{16777217.0, 0.0}},
                                 4.712f + 1.0f * 0.0017453292f,
                                 0.0f,
                                 {{0x3AB1C063, 0x00000000, 0xBF7FFFF1},
                                  {0x3F7FFFF1, 0x80000000, 0x3AB1C063},
                                  {0x00000000, 0x3F800000, 0x00000000}}},
                      CursorCase{"100 px right turns yaw by 0.17453292 rad",
                                 {{-50.0, 20.0}, {50.0, 20.0}},
                                 4.712f + 100.0f * 0.0017453292f,
                                 0.0f,
                                 {{0x3E316C5E, 0x00000000, 0xBF7C20C9},
                                  {0x3F7C20C9, 0x80000000, 0x3E316C5E},
                                  {0x00000000, 0x3F800000, 0x00000000}}},
                      CursorCase{"100 px up raises pitch by 0.17453292 rad",
                                 {{7.0, 300.0}, {7.0, 200.0}},
                                 4.712f,
                                 100.0f * 0.0017453292f,
                                 {{0xB9C8E508, 0x3E31D0D5, 0xBF7C1C5D},
                                  {0x3F7FFFFF, 0x00000000, 0xB9CBFE67},
                                  {0x388DB14D, 0x3F7C1C5D, 0x3E31D0D3}}},
                      // 112 and 61 px land on angles whose float cosine and sine, respectively,
                      // differ from the rounded double ones.
                      CursorCase{"a diagonal move turns and raises at once",
                                 {{0.0, 0.0}, {112.0, -61.0}},
                                 4.712f + 112.0f * 0.0017453292f,
                                 61.0f * 0.0017453292f,
                                 {{0x3E45619F, 0x3DD9A0FC, 0xBF79B8CD},
                                  {0x3F7B24D2, 0x80000000, 0x3E468158},
                                  {0xBCA8C078, 0x3F7E8CF0, 0x3DD58024}}},
                      CursorCase{"yaw keeps growing past a full turn",
                                 {{0.0, 0.0}, {4000.0, 0.0}},
                                 4.712f + 4000.0f * 0.0017453292f,
                                 0.0f,
                                 {{0x3F247A38, 0x00000000, 0xBF442BDB},
                                  {0x3F442BDB, 0x80000000, 0x3F247A38},
                                  {0x00000000, 0x3F800000, 0x00000000}}},
                      CursorCase{"a far push up stops pitch at 1.553",
                                 {{0.0, 0.0}, {0.0, -1e6}},
                                 4.712f,
                                 floatFromBits(0x3FC6C8B4),
                                 {{0xB6E85470, 0x3F7FF5A1, 0xBC91C7B0},
                                  {0x3F7FFFFE, 0x00000000, 0xB9CBFE67},
                                  {0x39CBF623, 0x3C91C7B0, 0x3F7FF59F}}},
                      CursorCase{"a far push down stops pitch at -1.553",
                                 {{0.0, 0.0}, {0.0, 1e6}},
                                 4.712f,
                                 floatFromBits(0xBFC6C8B4),
                                 {{0xB6E85470, 0xBF7FF5A1, 0xBC91C7B0},
                                  {0x3F7FFFFE, 0x00000000, 0xB9CBFE67},
                                  {0xB9CBF623, 0x3C91C7B0, 0xBF7FF59F}}},
                      CursorCase{"pitch comes straight back from the limit",
                                 {{0.0, 0.0}, {0.0, -1e6}, {0.0, -1e6 + 100.0}},
                                 4.712f,
                                 floatFromBits(0x3FC6C8B4) - 100.0f * 0.0017453292f,
                                 {{0xB89BF859, 0x3F7B47A0, 0xBE43BBB2},
                                  {0x3F7FFFFF, 0x00000000, 0xB9CBFE66},
                                  {0x39C83B81, 0x3E43BBB3, 0x3F7B479F}}}));

using MouseLook = CameraStateTest;

TEST_F(MouseLook, MovingRightTurnsTheCameraRight) {
    // A copy, because the events below change camera.right.
    const Vec3 startRight = camera.right;
    // Only sets the reference point, so the next event counts as exactly 100 px.
    onCursorPos(nullptr, 400.0, 300.0);
    onCursorPos(nullptr, 500.0, 300.0);
    // The dot product of the new front with the old right is positive for a turn to the right. The
    // y term is left out because startRight.y is zero. This pins the sign of the turn without
    // relying on the tables.
    EXPECT_GT(camera.front.x * startRight.x + camera.front.z * startRight.z, 0.0f);
    // 10 degrees to the right of a start 0.000389 rad to the left of -z; 1e-6 covers float
    // rounding.
    EXPECT_NEAR(camera.front.x, std::sin(0.17453292 - 0.000389087), 1e-6);
    // The sine and cosine are taken in double, giving about 0.173265 for x and -0.984875 for z.
    EXPECT_NEAR(camera.front.z, -std::cos(0.17453292 - 0.000389087), 1e-6);
}

struct ScrollCase {
    const char* name;
    double xoffset;
    double yoffset;
    // How many times the same event is sent, one call each, so a limit has to hold on every
    // further call and not just when it is reached.
    int events;
    float expectedFov;
};

std::ostream& operator<<(std::ostream& out, const ScrollCase& scroll) {
    return out << scroll.name;
}

class ScrollFromStartup : public CameraStateTest,
                          public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollFromStartup, ChangesTheFieldOfViewWithinItsLimits) {
    const ScrollCase& scroll = GetParam();
    for (int i = 0; i < scroll.events; ++i) {
        onScroll(nullptr, scroll.xoffset, scroll.yoffset);
    }
    // Exact equality works because whole and half degrees in this range have exact float values.
    EXPECT_EQ(camera.fovDegrees, scroll.expectedFov);
}

// A whole notch is worth one degree, and up narrows the view: 45 - 20 = 25, and nine half notches
// give 45 - 4.5 = 40.5. The limits are 1 and 120: 44 notches up just reach 1, the last 16 of 60
// change nothing, and 100 down would give 145 but stop at 120.
INSTANTIATE_TEST_SUITE_P(
    FlyCamera, ScrollFromStartup,
    ::testing::Values(ScrollCase{"twenty notches up stop at 25", 0.0, 1.0, 20, 25.0f},
                      ScrollCase{"forty-four notches up stop at 1", 0.0, 1.0, 44, 1.0f},
                      ScrollCase{"more notches up stay at 1", 0.0, 1.0, 60, 1.0f},
                      ScrollCase{"sixty notches down widen to 105", 0.0, -1.0, 60, 105.0f},
                      ScrollCase{"scrolling down stops at 120", 0.0, -1.0, 100, 120.0f},
                      ScrollCase{"half notches from a touchpad", 0.0, 0.5, 9, 40.5f},
                      ScrollCase{"sideways scrolling leaves the view", 1.0, 0.0, 10, 45.0f}));

struct MoveCase {
    const char* name;
    float pitch;
    // Direction and duration in seconds, applied in order to the same camera, so the later steps
    // start where the earlier ones ended.
    std::vector<std::pair<MoveDirection, float>> steps;
    Vec3 expectedPosition;
};

std::ostream& operator<<(std::ostream& out, const MoveCase& moveCase) {
    return out << moveCase.name;
}

class MoveFromStartup : public CameraStateTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MoveFromStartup, LandsWhereTheBasisPoints) {
    const MoveCase& moveCase = GetParam();
    camera.pitch = moveCase.pitch;
    // Writing pitch alone leaves front, right and up as they were, so the basis has to be brought
    // up to date before the first move.
    camera.refreshBasis();
    for (const auto& [direction, seconds] : moveCase.steps) {
        // Distance is speed times seconds: 2.5 x 0.5 = 1.25, which takes a level camera forward
        // from z = 5 to 3.75.
        camera.move(direction, seconds);
    }
    // Expected positions are given to six decimals; each float step near 5 rounds by 2.4e-7.
    EXPECT_NEAR(camera.position.x, moveCase.expectedPosition.x, 1e-6f);
    // Forward follows the pitch: one second at 0.5 rad climbs 2.5 x sin 0.5 = 1.198564 and leaves
    // z at 5 - 2.5 x cos 0.5 = 2.806044. Moving sideways stays level, even when looking up.
    EXPECT_NEAR(camera.position.y, moveCase.expectedPosition.y, 1e-6f);
    EXPECT_NEAR(camera.position.z, moveCase.expectedPosition.z, 1e-6f);
}

// From the start pose front is about (-0.000389, 0, -1) and right about (1, 0, -0.000389); the
// speed is 2.5 units per second.
INSTANTIATE_TEST_SUITE_P(
    FlyCamera, MoveFromStartup,
    ::testing::Values(
        MoveCase{"half a second forward",
                 0.0f,
                 {{MoveDirection::Forward, 0.5f}},
                 {-0.000486f, 0.0f, 3.75f}},
        MoveCase{"half a second backward",
                 0.0f,
                 {{MoveDirection::Backward, 0.5f}},
                 {0.000486f, 0.0f, 6.25f}},
        MoveCase{
            "half a second right", 0.0f, {{MoveDirection::Right, 0.5f}}, {1.25f, 0.0f, 4.999514f}},
        MoveCase{
            "half a second left", 0.0f, {{MoveDirection::Left, 0.5f}}, {-1.25f, 0.0f, 5.000486f}},
        MoveCase{"looking up half a radian, a second forward climbs",
                 0.5f,
                 {{MoveDirection::Forward, 1.0f}},
                 {-0.000854f, 1.198564f, 2.806044f}},
        MoveCase{"forward then backward cancels",
                 0.0f,
                 {{MoveDirection::Forward, 0.5f}, {MoveDirection::Backward, 0.5f}},
                 {0.0f, 0.0f, 5.0f}},
        MoveCase{"looking up, left then right cancels",
                 0.3f,
                 {{MoveDirection::Left, 0.25f}, {MoveDirection::Right, 0.25f}},
                 {0.0f, 0.0f, 5.0f}}));

}  // namespace
