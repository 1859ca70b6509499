/*
 * Builds the 4x4 matrices that place, orient and project points, on top of a few by-value vector
 * operations. translate and rotate work on a copy of the matrix they are given and change only
 * rows 0 to 2, while lookAt and perspective fill a fresh one through setRow. Nothing is kept
 * between calls, so a model matrix comes from nesting calls around identity.
 */
#include "view/mat4.h"

#include <cmath>

namespace {

float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

void setRow(Mat4& m, int r, float c0, float c1, float c2, float c3) {
    m.m[4 * r] = c0;
    m.m[4 * r + 1] = c1;
    m.m[4 * r + 2] = c2;
    m.m[4 * r + 3] = c3;
}

}  // namespace

Vec3 operator+(Vec3 a, Vec3 b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

Vec3 operator-(Vec3 a, Vec3 b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

Vec3 operator*(Vec3 v, float factor) {
    return {v.x * factor, v.y * factor, v.z * factor};
}

Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

Vec3 normalize(Vec3 v) {
    float squaredLength = v.x * v.x + v.y * v.y + v.z * v.z;
    float length = static_cast<float>(std::sqrt(static_cast<double>(squaredLength)));
    // Scaling by one rounded reciprocal can differ in the last bit from dividing each component.
    return v * (1.0f / length);
}

float radians(float degrees) {
    return degrees * degreesToRadians;
}

Mat4 identity() {
    // Mat4 starts zeroed, so only the diagonal, elements 0, 5, 10 and 15, needs setting.
    Mat4 result;
    for (int i = 0; i < 4; ++i) {
        result.m[4 * i + i] = 1.0f;
    }
    return result;
}

Mat4 translate(const Mat4& m, Vec3 offset) {
    const float rowWeights[3] = {offset.x, offset.y, offset.z};
    Mat4 result = m;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 4; ++c) {
            result.m[4 * r + c] = m.m[4 * r + c] + rowWeights[r] * m.m[12 + c];
        }
    }
    return result;
}

Mat4 rotate(const Mat4& m, float angleRadians, Vec3 axis) {
    const float c = static_cast<float>(std::cos(static_cast<double>(angleRadians)));
    const float s = static_cast<float>(std::sin(static_cast<double>(angleRadians)));
    const float k = 1.0f - c;
    const float x = axis.x;
    const float y = axis.y;
    const float z = axis.z;
    // About (0, 0, 1) by 90 degrees, c is about 0 and s and k about 1, so the rows are near (0,
    // -1, 0), (1, 0, 0), (0, 0, 1).
    const float rotation[3][3] = {
        {c + x * x * k, x * y * k - z * s, x * z * k + y * s},
        {x * y * k + z * s, c + y * y * k, y * z * k - x * s},
        {x * z * k - y * s, y * z * k + x * s, c + z * z * k},
    };
    Mat4 result = m;
    for (int r = 0; r < 3; ++r) {
        for (int col = 0; col < 4; ++col) {
            // Reads m, not result: each new row mixes all three old rows.
            result.m[4 * r + col] = rotation[r][0] * m.m[col] + rotation[r][1] * m.m[4 + col] +
                                    rotation[r][2] * m.m[8 + col];
        }
    }
    return result;
}

Mat4 lookAt(Vec3 eye, Vec3 center, Vec3 up) {
    const Vec3 f = normalize(center - eye);
    const Vec3 s = normalize(cross(f, up));
    // s and f are unit and orthogonal only up to rounding, so u is normalised as well.
    const Vec3 u = normalize(cross(s, f));
    Mat4 view = identity();
    // Column 3 moves eye to the origin. For eye (0, 0, 5) and center (0, 0, 0), f is (0, 0, -1)
    // and dot(f, eye) is -5, so center lands at z = -5.
    setRow(view, 0, s.x, s.y, s.z, -dot(s, eye));
    setRow(view, 1, u.x, u.y, u.z, -dot(u, eye));
    setRow(view, 2, -f.x, -f.y, -f.z, dot(f, eye));
    return view;
}

Mat4 perspective(float fovDegrees) {
    const float halfAngle = radians(fovDegrees) * 0.5f;
    // At 90 degrees g is about 1, so x reaches the view's edge where it equals the distance ahead.
    const float g = 1.0f / static_cast<float>(std::tan(static_cast<double>(halfAngle)));
    Mat4 projection;
    setRow(projection, 0, g, 0.0f, 0.0f, 0.0f);
    setRow(projection, 1, 0.0f, g * viewAspect, 0.0f, 0.0f);
    setRow(projection, 2, 0.0f, 0.0f, depthScale, depthOffset);
    // w becomes -z, the distance in front of the eye, for the perspective divide.
    setRow(projection, 3, 0.0f, 0.0f, -1.0f, 0.0f);
    return projection;
}
