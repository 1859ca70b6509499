// Draws the program's two texture pictures as they are committed: draw_pictures TILES.jpg
// EMBLEM.png writes an opaque tile pattern as a JPEG and an emblem on transparency as a PNG, each
// then recompressed without loss by jpegtran (Debian's libjpeg-turbo-progs) and zopflipng
// (Debian's zopfli), which must be on the PATH.
#include <fcntl.h>
#include <stb_image_write.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "child_process.h"

namespace {

constexpr int pictureSize = 256;
// Each pixel is the mean of samplesPerAxis x samplesPerAxis points, which softens every edge.
constexpr int samplesPerAxis = 4;
constexpr double pi = 3.14159265358979323846;

struct Colour {
    double r, g, b;
};

Colour mix(Colour a, Colour b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

unsigned char toByte(double value) {
    return static_cast<unsigned char>(std::lround(std::clamp(value, 0.0, 255.0)));
}

// Calls shade(x, y) at every sample point of every pixel, with y pointing up from the picture's
// bottom edge; shade returns a colour and a coverage from 0 (transparent) to 1 (opaque). Writes
// rows top first, as the image files store them, with channels 3 or 4.
template <typename Shade>
std::vector<unsigned char> render(int channels, Shade shade) {
    std::vector<unsigned char> pixels(
        static_cast<std::size_t>(pictureSize * pictureSize * channels));
    for (int row = 0; row < pictureSize; ++row) {
        for (int column = 0; column < pictureSize; ++column) {
            Colour sum{0, 0, 0};
            double coverage = 0.0;
            for (int sy = 0; sy < samplesPerAxis; ++sy) {
                for (int sx = 0; sx < samplesPerAxis; ++sx) {
                    double x = column + (sx + 0.5) / samplesPerAxis;
                    double y = pictureSize - row - (sy + 0.5) / samplesPerAxis;
                    auto [colour, alpha] = shade(x, y);
                    sum = {sum.r + colour.r * alpha, sum.g + colour.g * alpha,
                           sum.b + colour.b * alpha};
                    coverage += alpha;
                }
            }
            // Colour is averaged over the covered samples only (straight alpha), so soft edges
            // keep the shape's colour instead of fading towards black.
            Colour mean = coverage > 0.0
                              ? Colour{sum.r / coverage, sum.g / coverage, sum.b / coverage}
                              : shade(column + 0.5, pictureSize - row - 0.5).first;
            unsigned char* pixel =
                &pixels[static_cast<std::size_t>((row * pictureSize + column) * channels)];
            pixel[0] = toByte(mean.r);
            pixel[1] = toByte(mean.g);
            pixel[2] = toByte(mean.b);
            if (channels == 4) {
                pixel[3] = toByte(255.0 * coverage / (samplesPerAxis * samplesPerAxis));
            }
        }
    }
    return pixels;
}

// Picture 1: a plum frame with a gold inner line around a 4 x 4 grid of tiles, sunflower at the
// bottom shading through orange and crimson to magenta at the top, each tile holding a cream
// diamond with a teal centre. The frame's corners get four different colours (teal bottom left,
// gold top left) so that a texture shown upside down or mirrored is plain to see.
std::pair<Colour, double> shadeTiles(double x, double y) {
    constexpr double frame = 16.0;
    constexpr double goldLine = 3.0;
    constexpr double tile = (pictureSize - 2 * frame) / 4;
    constexpr Colour plum{70, 22, 62};
    constexpr Colour gold{250, 198, 48};
    const Colour bands[] = {{255, 196, 56}, {248, 132, 40}, {214, 52, 58}, {160, 32, 116}};

    bool left = x < frame;
    bool right = x > pictureSize - frame;
    bool bottom = y < frame;
    bool top = y > pictureSize - frame;
    if (bottom && left) {
        return {{24, 168, 156}, 1.0};
    }
    if (top && left) {
        return {gold, 1.0};
    }
    if (top && right) {
        return {{238, 92, 72}, 1.0};
    }
    if (bottom && right) {
        return {{126, 70, 204}, 1.0};
    }
    if (left || right || bottom || top) {
        return {plum, 1.0};
    }
    double inner =
        std::min({x - frame, pictureSize - frame - x, y - frame, pictureSize - frame - y});
    if (inner < goldLine) {
        return {gold, 1.0};
    }

    double u = (x - frame) / tile;
    double v = (y - frame) / tile;
    int column = std::min(static_cast<int>(u), 3);
    int row = std::min(static_cast<int>(v), 3);
    double du = u - column - 0.5;
    double dv = v - row - 0.5;
    // A thin plum grout line between tiles.
    if (std::max(std::abs(du), std::abs(dv)) > 0.47) {
        return {plum, 1.0};
    }
    double radius = std::hypot(du, dv);
    if (radius < 0.12) {
        return {{22, 112, 120}, 1.0};
    }
    if (std::abs(du) + std::abs(dv) < 0.34) {
        return {{255, 240, 212}, 1.0};
    }
    // Each band leans a little towards the next one across the row, and alternate tiles are
    // lightened, so the grid reads as a checkerboard within the gradient.
    Colour base = mix(bands[row], bands[std::min(row + 1, 3)], 0.15 * column);
    if ((row + column) % 2 == 1) {
        base = mix(base, {255, 250, 235}, 0.18);
    }
    // A soft vignette darkens each tile towards its edges.
    return {mix(base, plum, 0.35 * std::max(0.0, radius - 0.3)), 1.0};
}

// Whether (x, y) lies inside the polygon, by counting edge crossings of a ray towards +x.
bool insidePolygon(const std::array<std::pair<double, double>, 10>& corners, double x, double y) {
    bool inside = false;
    for (std::size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        auto [xi, yi] = corners[i];
        auto [xj, yj] = corners[j];
        if ((yi > y) != (yj > y) && x < xi + (y - yi) * (xj - xi) / (yj - yi)) {
            inside = !inside;
        }
    }
    return inside;
}

// Picture 2: an ice-white ring around a five-pointed star, teal at the top shading to deep blue
// at the bottom, on a fully transparent background.
std::pair<Colour, double> shadeEmblem(double x, double y) {
    constexpr double centre = pictureSize / 2.0;
    constexpr double ringInner = 100.0;
    constexpr double ringOuter = 118.0;
    constexpr double starOuter = 88.0;
    constexpr double starInner = 36.0;
    constexpr Colour ice{232, 246, 255};

    static const std::array<std::pair<double, double>, 10> starCorners = [] {
        std::array<std::pair<double, double>, 10> corners{};
        for (int i = 0; i < 10; ++i) {
            double angle = pi / 2 + i * pi / 5;
            double radius = i % 2 == 0 ? starOuter : starInner;
            corners[static_cast<std::size_t>(i)] = {centre + radius * std::cos(angle),
                                                    centre + radius * std::sin(angle)};
        }
        return corners;
    }();

    double radius = std::hypot(x - centre, y - centre);
    if (radius >= ringInner && radius <= ringOuter) {
        return {ice, 1.0};
    }
    if (insidePolygon(starCorners, x, y)) {
        double t = (y - (centre - starOuter)) / (2 * starOuter);
        return {mix({20, 64, 168}, {0, 184, 186}, t), 1.0};
    }
    return {ice, 0.0};
}

// Runs the recompressor named first in arguments, found on the PATH, with its chatter on standard
// output silenced; true when it exits with status 0.
bool recompress(const std::vector<std::string>& arguments) {
    ChildStart start;
    start.arguments = arguments;
    start.searchPath = true;
    start.outputFd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    ChildProcess recompressor = startChild(start);
    if (start.outputFd >= 0) {
        close(start.outputFd);
    }
    if (recompressor.failedCall == "exec") {
        std::cerr << arguments[0] << ": " << std::strerror(recompressor.error) << '\n';
    }
    if (waitForChild(recompressor).status != 0) {
        std::cerr << "draw_pictures: " << arguments[0] << " failed\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: draw_pictures TILES.jpg EMBLEM.png\n";
        return 1;
    }
    const std::string tilesPath = argv[1];
    const std::string emblemPath = argv[2];
    // What the encoders write, before the recompressors make the committed files of it.
    const std::string drawnTiles = tilesPath + ".drawn";
    const std::string drawnEmblem = emblemPath + ".drawn";
    // Quality 95 keeps the tile edges crisp at a small file size.
    constexpr int jpegQuality = 95;

    std::vector<unsigned char> tiles = render(3, shadeTiles);
    std::vector<unsigned char> emblem = render(4, shadeEmblem);
    if (stbi_write_jpg(drawnTiles.c_str(), pictureSize, pictureSize, 3, tiles.data(),
                       jpegQuality) == 0 ||
        stbi_write_png(drawnEmblem.c_str(), pictureSize, pictureSize, 4, emblem.data(),
                       pictureSize * 4) == 0) {
        std::cerr << "cannot write " << drawnTiles << " and " << drawnEmblem << '\n';
        return 1;
    }
    // The JPEG's Huffman tables made optimal and its metadata dropped; the PNG's scanlines left
    // unfiltered and deflated again, which zopflipng does best for these flat colours.
    bool recompressed =
        recompress({"jpegtran", "-optimize", "-copy", "none", "-outfile", tilesPath, drawnTiles}) &&
        recompress({"zopflipng", "-y", "--iterations=30", "--filters=0", drawnEmblem, emblemPath});
    std::remove(drawnTiles.c_str());
    std::remove(drawnEmblem.c_str());
    return recompressed ? 0 : 1;
}
