// The pixels of the small test images: tools/draw_test_fixtures draws them, and the texture tests
// derive the texels they expect from the same formulas.
#pragma once

#include <cstddef>
#include <vector>

// Channel c (0 red, 1 green, 2 blue) of the pattern's pixel in column x and row y, rows counted
// from the top of the file. Steps of 30 per row and 70 per column keep every pixel of a small
// fixture distinct.
inline unsigned char patternChannel(int x, int y, int c) {
    return static_cast<unsigned char>((20 + 70 * x + 30 * y + 90 * c) % 256);
}
inline unsigned char patternAlpha(int x, int y) {
    return static_cast<unsigned char>(255 - 50 * x - 20 * y);
}

// The 16 x 16 grey JPEGs: one flat grey per 8 x 8 block, row by row from the top.
inline const std::vector<int> greyJpegBlocks = {30, 90, 160, 230};
inline int blockGrey(int x, int y) {
    return greyJpegBlocks[static_cast<std::size_t>(y / 8 * 2 + x / 8)];
}
