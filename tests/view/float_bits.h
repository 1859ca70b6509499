// Float bit patterns, the form in which the view tests keep the results they pin to the last bit.
//
// Their expected patterns were worked outside the code, from the documented steps alone: each
// float operation taken as its exact result rounded once to float, and each square root, cosine,
// sine and tangent taken to 50 digits, rounded to double, then to float. The tables hold the
// outcome, so that no test repeats the steps of the code it checks.
#pragma once

#include <cstdint>
#include <cstring>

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
