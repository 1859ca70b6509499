// The system's own 3-vector and 4x4 matrix arithmetic for model, view and projection matrices.
#pragma once

// Convention, used by every function here: matrices are stored row-major (element (r, c) at
// m[4r + c]), points are column vectors (p becomes M x p), and a new transform multiplies on the
// left, so translate(rotate(identity(), a, axis), p) rotates first and then translates. GL expects
// column-major storage, so upload with glUniformMatrix4fv's transpose flag set to GL_TRUE.
//
// Every step is rounded to 32-bit float where it is taken; the few that go through double
// precision say so below, so that results are reproducible to the bit.

struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
};

struct Mat4 {
    float m[16] = {};
};

// Degrees to radians as a float: pi / 180 cut to nine decimals (bit pattern 3C8EFA35).
inline constexpr float degreesToRadians = 0.017453292f;
// The view's width over its height, written to six decimals rather than computed as 4.0f / 3.0f,
// which would round to a different float (bit pattern 3FAAAAA8, not 3FAAAAAB).
inline constexpr float viewAspect = 1.333333f;
// Depth terms for near 0.1 and far 100: (far + near) / (near - far) and 2 far near / (near - far),
// as the decimal literals below rather than computed (bit patterns BF80419A and BE4D0148).
inline constexpr float depthScale = -1.002002f;
inline constexpr float depthOffset = -0.2002002f;

// Component-wise sum, difference and scaling, each component rounded to float on its own.
Vec3 operator+(Vec3 a, Vec3 b);
Vec3 operator-(Vec3 a, Vec3 b);
Vec3 operator*(Vec3 v, float factor);

// Right-handed cross product a x b.
Vec3 cross(Vec3 a, Vec3 b);

// v scaled to unit length; the square root is taken in double and rounded to float. A zero v gives
// non-finite components.
Vec3 normalize(Vec3 v);

// degrees x degreesToRadians, in float.
float radians(float degrees);

Mat4 identity();

// T(offset) x m: adds offset, weighted by m's row 3, to rows 0-2. On an affine m the offset lands
// in column 3 and the upper-left 3x3 block is left untouched.
Mat4 translate(const Mat4& m, Vec3 offset);

// R(angleRadians, axis) x m. A positive angle turns counter-clockwise seen from the tip of axis
// (+x towards +y about +z). The axis is used as given: a non-unit axis scales and shears as well
// as rotating, so pass a unit axis for a pure rotation. cos and sin are taken in double and
// rounded to float.
Mat4 rotate(const Mat4& m, float angleRadians, Vec3 axis);

// View matrix of an eye at eye looking at center, with up giving the vertical; the eye looks down
// its own -z. up must not be parallel to center - eye.
Mat4 lookAt(Vec3 eye, Vec3 center, Vec3 up);

// Projection for the fixed 4:3 view: fovDegrees (0 to 180 exclusive) is the horizontal field of
// view; y is scaled viewAspect times more than x, so the vertical field is narrower. Depth maps
// -0.1 to -1 and -100 to +1 in normalised device coordinates.
Mat4 perspective(float fovDegrees);
