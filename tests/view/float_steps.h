// Float bit patterns and the float steps that the view tests work out by hand to pin results to
// the last bit.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstring>

#include "view/mat4.h"

inline std::uint32_t bitsOf(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline float floatFromBits(std::uint32_t bits) {
    float value = 0.0f;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

// Unit vector as documented: sum of squares in float, square root in double rounded to float,
// then a multiply by the float reciprocal.
inline Vec3 unitByFloatSteps(Vec3 v) {
    const float squared = v.x * v.x + v.y * v.y + v.z * v.z;
    const float scale = 1.0f / static_cast<float>(std::sqrt(static_cast<double>(squared)));
    return {v.x * scale, v.y * scale, v.z * scale};
}
