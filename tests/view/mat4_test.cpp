#include "view/mat4.h"

#include <gtest/gtest.h>

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include <cmath>
#include <cstdint>
#include <ostream>

#include "float_bits.h"

namespace {

glm::vec3 toGlm(Vec3 v) {
    return {v.x, v.y, v.z};
}

// GLM is column-major: our element (r, c) is its [c][r].
glm::mat4 toGlm(const Mat4& m) {
    glm::mat4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            result[c][r] = m.m[4 * r + c];
        }
    }
    return result;
}

void expectNearGlm(const Mat4& ours, const glm::mat4& oracle, float tolerance) {
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            EXPECT_NEAR(ours.m[4 * r + c], oracle[c][r], tolerance)
                << "element (" << r << ", " << c << ")";
        }
    }
}

// The column vector M x (p, 1), worked out row by row.
Vec3 transformPoint(const Mat4& m, Vec3 p) {
    const float* e = m.m;
    return {e[0] * p.x + e[1] * p.y + e[2] * p.z + e[3],
            e[4] * p.x + e[5] * p.y + e[6] * p.z + e[7],
            e[8] * p.x + e[9] * p.y + e[10] * p.z + e[11]};
}

TEST(Mat4Constants, HaveTheirBitPatterns) {
    EXPECT_EQ(bitsOf(degreesToRadians), 0x3C8EFA35u);
    EXPECT_EQ(bitsOf(radians(1.0f)), 0x3C8EFA35u);
    EXPECT_EQ(bitsOf(viewAspect), 0x3FAAAAA8u);
    EXPECT_EQ(bitsOf(depthScale), 0xBF80419Au);
    EXPECT_EQ(bitsOf(depthOffset), 0xBE4D0148u);

    // The depth literals are the near 0.1, far 100 terms, cut after the first repeat of 002.
    const double nearPlane = 0.1;
    const double farPlane = 100.0;
    EXPECT_NEAR(depthScale, (farPlane + nearPlane) / (nearPlane - farPlane), 1e-6);
    EXPECT_NEAR(depthOffset, 2.0 * farPlane * nearPlane / (nearPlane - farPlane), 1e-7);
}

TEST(Radians, IsTheFloatProductForEveryWholeDegree) {
    const double degreeFactor = floatFromBits(0x3C8EFA35);
    for (int degrees = -360; degrees <= 360; ++degrees) {
        // The float nearest the exact product, which a double holds for two floats.
        const float expected = static_cast<float>(degrees * degreeFactor);
        EXPECT_EQ(bitsOf(radians(static_cast<float>(degrees))), bitsOf(expected))
            << degrees << " degrees";
    }
}

TEST(Normalize, FollowsTheFloatStepsToTheBit) {
    // The first vector is one where summing the squares in another order, or dividing by the
    // length instead of multiplying by its reciprocal, changes the last bit; the last has length
    // 13 and shows the reciprocal too: 3 / 13 and 12 / 13 by division each end one bit lower.
    const struct {
        Vec3 v;
        std::uint32_t expected[3];
    } cases[] = {
        {{-2.87f, -1.39f, 0.5f}, {0xBF639E81, 0xBEDC7B35, 0x3E1E9EA0}},
        {{0.0f, 0.0f, -1e-3f}, {0x00000000, 0x00000000, 0xBF800000}},
        {{3.0f, 4.0f, 12.0f}, {0x3E6C4EC6, 0x3E9D89D9, 0x3F6C4EC6}},
    };
    for (const auto& c : cases) {
        const Vec3 unit = normalize(c.v);
        EXPECT_EQ(bitsOf(unit.x), c.expected[0]);
        EXPECT_EQ(bitsOf(unit.y), c.expected[1]);
        EXPECT_EQ(bitsOf(unit.z), c.expected[2]);
    }
}

TEST(Translate, OfIdentityPutsTheOffsetInColumnThree) {
    const float expected[16] = {1, 0, 0, 1, 0, 1, 0, 2, 0, 0, 1, 3, 0, 0, 0, 1};
    const Mat4 moved = translate(identity(), {1.0f, 2.0f, 3.0f});
    for (int i = 0; i < 16; ++i) {
        EXPECT_EQ(bitsOf(moved.m[i]), bitsOf(expected[i])) << "index " << i;
    }
}

TEST(LookAt, EyeOnTheZAxisLookingDownMinusZIsAPureShift) {
    const float expected[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, -5, 0, 0, 0, 1};
    const Mat4 view = lookAt({0.0f, 0.0f, 5.0f}, {0.0f, 0.0f, 4.0f}, {0.0f, 1.0f, 0.0f});
    for (int i = 0; i < 16; ++i) {
        // Exact: every step is exact in float here. == rather than bits because several zeros
        // come out of products with a negative factor and carry a minus sign.
        EXPECT_EQ(view.m[i], expected[i]) << "index " << i;
    }
}

TEST(LookAt, GeneralViewMatchesTheFloatStepsExactly) {
    // Rows s, u and -f with their dot products with the eye; here s x f comes out a few ulps off
    // unit length, so the second normalisation shows.
    const std::uint32_t expected[16] = {
        0xBF5050D5, 0x00000000, 0xBF14CC07, 0x3FA3AD39,  // s
        0xBEE19AFE, 0x3F26F2B0, 0x3F1DEC7D, 0xBD5894A0,  // u
        0x3EC212B7, 0x3F4212B7, 0xBF07D9E6, 0xC0A76358,  // -f
        0x00000000, 0x00000000, 0x00000000, 0x3F800000,
    };
    const Mat4 view = lookAt({3.0f, 4.0f, -2.0f}, {0.5f, -1.0f, 1.5f}, {0.0f, 1.0f, 0.0f});
    for (int i = 0; i < 16; ++i) {
        // == rather than bits: a zero may come out with either sign.
        EXPECT_EQ(view.m[i], floatFromBits(expected[i])) << "index " << i;
    }
}

TEST(Perspective, MatchesTheFloatStepsToTheBit) {
    // The x scale g, 1 over the tangent of half the field, and the y scale g x viewAspect. At 60
    // degrees the float tangent of the half angle differs from the rounded double one; at 90 the
    // tangent rounds to 1, which leaves viewAspect itself.
    const struct {
        float fovDegrees;
        std::uint32_t xScale;
        std::uint32_t yScale;
    } cases[] = {
        {45.0f, 0x401A8279, 0x404E0349},  {1.0f, 0x42E52D63, 0x4318C8EA},
        {60.0f, 0x3FDDB3D8, 0x4013CD38},  {90.0f, 0x3F800000, 0x3FAAAAA8},
        {120.0f, 0x3F13CD3A, 0x3F4511A0},
    };
    for (const auto& c : cases) {
        const std::uint32_t expected[16] = {
            c.xScale, 0,        0,          0,           //
            0,        c.yScale, 0,          0,           //
            0,        0,        0xBF80419A, 0xBE4D0148,  // depthScale, depthOffset
            0,        0,        0xBF800000, 0,           // -1: w becomes -z
        };
        const Mat4 projection = perspective(c.fovDegrees);
        for (int i = 0; i < 16; ++i) {
            EXPECT_EQ(bitsOf(projection.m[i]), expected[i])
                << "fov " << c.fovDegrees << ", index " << i;
        }
    }

    // The documented figures for 45 degrees, given to five decimals.
    const Mat4 projection = perspective(45.0f);
    EXPECT_NEAR(projection.m[0], 2.41421f, 1e-5f);
    EXPECT_NEAR(projection.m[5], 3.21895f, 1e-5f);
}

struct RotationCase {
    const char* name;
    float angleRadians;
    Vec3 axis;
};

std::ostream& operator<<(std::ostream& out, const RotationCase& rotation) {
    return out << rotation.name;
}

class RotateAboutUnitAxis : public ::testing::TestWithParam<RotationCase> {};

TEST_P(RotateAboutUnitAxis, MatchesGlm) {
    const RotationCase& rotation = GetParam();
    const glm::mat4 oracle =
        glm::rotate(glm::mat4(1.0f), rotation.angleRadians, toGlm(rotation.axis));
    // GLM takes cos and sin in float and renormalises the axis; ours rounds double cos and sin.
    // The two differ by a few ulps of entries no larger than 1.
    expectNearGlm(rotate(identity(), rotation.angleRadians, rotation.axis), oracle, 1e-6f);
}

INSTANTIATE_TEST_SUITE_P(
    Mat4, RotateAboutUnitAxis,
    ::testing::Values(RotationCase{"quarter turn about +x", 1.5707964f, {1.0f, 0.0f, 0.0f}},
                      RotationCase{"backwards about +y", -0.7f, {0.0f, 1.0f, 0.0f}},
                      RotationCase{"most of a half turn about +z", 2.5f, {0.0f, 0.0f, 1.0f}},
                      RotationCase{"beyond a half turn about -z", 4.0f, {0.0f, 0.0f, -1.0f}},
                      RotationCase{"about the unit (1, 2, 3) direction",
                                   1.2f,
                                   {0.26726124f, 0.5345225f, 0.8017837f}}));

TEST(Rotate, MatchesTheFloatStepsToTheBit) {
    // The upper-left 3x3 block about the unit axis (0.48, 0.6, 0.64). At 0.095 the float sine, and
    // at 0.821 the float cosine, differ from the rounded double ones.
    const struct {
        float angleRadians;
        std::uint32_t expected[3][3];
    } cases[] = {
        {0.095f,
         {{0x3F7F1C94, 0xBD7357DD, 0x3D6ECB73},
          {0x3D7DFB43, 0x3F7F42E0, 0xBD336792},
          {0xBD63727D, 0x3D4196C6, 0x3F7F5188}}},
        {0.821f,
         {{0x3F413F74, 0xBEC0D6CA, 0x3F097518},
          {0x3F0F62C2, 0x3F4BD0B6, 0xBE6A76EE},
          {0xBEAEB85B, 0x3EF279C3, 0x3F4FDC0E}}},
    };
    for (const auto& c : cases) {
        const Mat4 rotation = rotate(identity(), c.angleRadians, {0.48f, 0.6f, 0.64f});
        for (int r = 0; r < 3; ++r) {
            for (int col = 0; col < 3; ++col) {
                EXPECT_EQ(bitsOf(rotation.m[4 * r + col]), c.expected[r][col])
                    << "angle " << c.angleRadians << ", element (" << r << ", " << col << ")";
            }
        }
    }
}

TEST(Rotate, PositiveAngleAboutZTurnsXTowardsY) {
    const Vec3 quarter =
        transformPoint(rotate(identity(), 1.5707964f, {0.0f, 0.0f, 1.0f}), {1.0f, 0.0f, 0.0f});
    // The float nearest pi / 2 overshoots it by 4.4e-8, which is what cos returns.
    EXPECT_NEAR(quarter.x, 0.0f, 1e-7f);
    EXPECT_NEAR(quarter.y, 1.0f, 1e-7f);
    EXPECT_EQ(quarter.z, 0.0f);

    const Vec3 nudged =
        transformPoint(rotate(identity(), 0.1f, {0.0f, 0.0f, 1.0f}), {1.0f, 0.0f, 0.0f});
    EXPECT_GT(nudged.y, 0.0f);
    EXPECT_NEAR(nudged.y, std::sin(0.1), 1e-7);
}

TEST(Rotate, NonUnitAxisScalesAsWellAsRotating) {
    // c I + s [a]x + (1 - c) a a^T for the angle 1 and the axis a = (1, 1, 0), left at length
    // sqrt 2, worked by hand: c + (1 - c) is 1 on the first two diagonal places, a a^T puts
    // 1 - c beside them, and the skew matrix [a]x puts +-s in row and column 2.
    const double c = 0.5403023059;  // cos 1
    const double s = 0.8414709848;  // sin 1
    const double k = 0.4596976941;  // 1 - cos 1
    const double expected[3][3] = {{1.0, k, s}, {k, 1.0, -s}, {-s, s, c}};
    const Mat4 scaled = rotate(identity(), 1.0f, {1.0f, 1.0f, 0.0f});
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 3; ++col) {
            // Float steps against exact values: a few ulps of entries up to 1.
            EXPECT_NEAR(scaled.m[4 * r + col], expected[r][col], 1e-6)
                << "element (" << r << ", " << col << ")";
        }
    }
    for (int col = 0; col < 3; ++col) {
        const float x = scaled.m[col];
        const float y = scaled.m[4 + col];
        const float z = scaled.m[8 + col];
        EXPECT_GT(std::abs(std::sqrt(x * x + y * y + z * z) - 1.0f), 0.1f) << "column " << col;
    }
}

TEST(Compose, RotationFirstThenTranslationKeepsTheirPlaces) {
    const Vec3 axis{0.0f, 0.6f, 0.8f};
    const float angle = 0.9f;
    const Vec3 offset{1.5f, -2.0f, 3.0f};
    const glm::mat4 glmRotation = glm::rotate(glm::mat4(1.0f), angle, toGlm(axis));
    const glm::mat4 glmTranslation = glm::translate(glm::mat4(1.0f), toGlm(offset));

    const Mat4 rotation = rotate(identity(), angle, axis);
    const Mat4 model = translate(rotation, offset);
    const float offsets[3] = {offset.x, offset.y, offset.z};
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) {
            EXPECT_EQ(model.m[4 * r + c], rotation.m[4 * r + c])
                << "element (" << r << ", " << c << ")";
        }
        EXPECT_EQ(model.m[4 * r + 3], offsets[r]) << "row " << r;
    }
    // As for a lone rotation: float against double trigonometry, entries up to 3.
    expectNearGlm(model, glmTranslation * glmRotation, 2e-6f);

    // Rotating after translating turns the offset too.
    expectNearGlm(rotate(translate(identity(), offset), angle, axis), glmRotation * glmTranslation,
                  4e-6f);
}

TEST(Compose, TranslateAndRotateMultiplyOnTheLeftOfAnyMatrix) {
    // A projection has a row 3 other than (0, 0, 0, 1), so every term of the products shows.
    const Mat4 base = perspective(60.0f);
    const Vec3 offset{0.75f, -1.5f, 2.0f};
    const Vec3 axis{0.48f, 0.6f, 0.64f};
    const float angle = -1.1f;
    const glm::mat4 glmBase = toGlm(base);
    // Float products and sums of entries up to about 2.3, in GLM's order against ours.
    expectNearGlm(translate(base, offset), glm::translate(glm::mat4(1.0f), toGlm(offset)) * glmBase,
                  2e-6f);
    expectNearGlm(rotate(base, angle, axis),
                  glm::rotate(glm::mat4(1.0f), angle, toGlm(axis)) * glmBase, 2e-6f);

    const Mat4 twice = translate(translate(identity(), offset), {0.25f, 0.5f, -1.0f});
    EXPECT_EQ(twice.m[3], 1.0f);
    EXPECT_EQ(twice.m[7], -1.0f);
    EXPECT_EQ(twice.m[11], 1.0f);
}

struct LookAtCase {
    const char* name;
    Vec3 eye;
    Vec3 center;
    Vec3 up;
};

std::ostream& operator<<(std::ostream& out, const LookAtCase& view) {
    return out << view.name;
}

class LookAtGeneral : public ::testing::TestWithParam<LookAtCase> {};

TEST_P(LookAtGeneral, MatchesGlm) {
    const LookAtCase& view = GetParam();
    const glm::mat4 oracle = glm::lookAt(toGlm(view.eye), toGlm(view.center), toGlm(view.up));
    // GLM leaves u = s x f unnormalised and sums in its own order; both round in float. Column 3
    // is a dot product with an eye up to about 8 units away, so it gets the looser bound.
    const Mat4 ours = lookAt(view.eye, view.center, view.up);
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            const float tolerance = c == 3 ? 4e-6f : 1e-6f;
            EXPECT_NEAR(ours.m[4 * r + c], oracle[c][r], tolerance)
                << "element (" << r << ", " << c << ")";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Mat4, LookAtGeneral,
                         ::testing::Values(LookAtCase{"from the camera's start pose",
                                                      {0.0f, 0.0f, 5.0f},
                                                      {-0.000389f, 0.0f, 4.0f},
                                                      {0.0f, 1.0f, 0.0f}},
                                           LookAtCase{"from above and to the side at the origin",
                                                      {3.0f, 4.0f, -2.0f},
                                                      {0.0f, 0.0f, 0.0f},
                                                      {0.0f, 1.0f, 0.0f}},
                                           LookAtCase{"with up leaning into the view",
                                                      {-1.0f, 2.0f, 7.0f},
                                                      {2.0f, -1.0f, -3.0f},
                                                      {0.3f, 1.0f, 0.2f}},
                                           LookAtCase{"with up longer than a unit",
                                                      {1.0f, 1.0f, 1.0f},
                                                      {4.0f, -2.0f, 0.5f},
                                                      {0.0f, 2.0f, 0.0f}},
                                           LookAtCase{"rolled by 45 degrees",
                                                      {0.5f, -6.0f, 3.0f},
                                                      {0.5f, -6.0f, 2.0f},
                                                      {1.0f, 1.0f, 0.0f}}));

}  // namespace
