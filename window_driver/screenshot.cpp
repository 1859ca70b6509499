#include "screenshot.h"

#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <map>
#include <sstream>
#include <tuple>
#include <utility>

#include "gpu/image_file.h"

bool near(Rgb a, Rgb b, int within) {
    return std::abs(a.r - b.r) <= within && std::abs(a.g - b.g) <= within &&
           std::abs(a.b - b.b) <= within;
}

std::ostream& operator<<(std::ostream& out, Rgb colour) {
    return out << "(" << colour.r << ", " << colour.g << ", " << colour.b << ")";
}

Rgb Screenshot::at(int x, int y) const {
    // Nothing checks the range, so x and y must lie inside the shot. At width 100, pixel (2, 1)
    // starts at byte 3 * (1 * 100 + 2) = 306.
    const unsigned char* p = &rgb[3 * (static_cast<std::size_t>(y) * width + x)];
    return {p[0], p[1], p[2]};
}

double Screenshot::shareNear(int x0, int y0, int x1, int y1, Rgb colour, int tolerance) const {
    // A window that has gone gives an empty shot, and a resized one a smaller shot.
    x1 = std::min(x1, width);
    y1 = std::min(y1, height);
    int matching = 0;
    int all = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ++all;
            if (near(at(x, y), colour, tolerance)) {
                ++matching;
            }
        }
    }
    // A rectangle with no pixels left after the clipping gives 0.0 instead of dividing by zero.
    return all == 0 ? 0.0 : static_cast<double>(matching) / all;
}

std::string commonColours(const Screenshot& shot, int x0, int y0, int x1, int y1) {
    x1 = std::min(x1, shot.width);
    y1 = std::min(y1, shot.height);
    std::map<std::tuple<int, int, int>, int> counts;
    int all = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            Rgb colour = shot.at(x, y);
            ++counts[{colour.r, colour.g, colour.b}];
            ++all;
        }
    }
    if (all == 0) {
        return "no pixels";
    }
    std::vector<std::pair<int, Rgb>> byCount;
    for (const auto& [colour, count] : counts) {
        byCount.push_back({count, {std::get<0>(colour), std::get<1>(colour), std::get<2>(colour)}});
    }
    std::stable_sort(byCount.begin(), byCount.end(),
                     [](const auto& a, const auto& b) { return a.first > b.first; });
    constexpr std::size_t shown = 3;
    std::ostringstream text;
    for (std::size_t i = 0; i < std::min(shown, byCount.size()); ++i) {
        text << (i == 0 ? "" : ", ") << byCount[i].second << " "
             << std::lround(100.0 * byCount[i].first / all) << "%";
    }
    if (byCount.size() > shown) {
        text << " and " << byCount.size() - shown << " more";
    }
    return text.str();
}

bool Screenshot::savePng(const std::string& path) const {
    return stbi_write_png(path.c_str(), width, height, 3, rgb.data(), width * 3) != 0;
}

Screenshot readPng(const std::string& path) {
    Screenshot shot;
    std::vector<unsigned char> file = readImageForDecoder(path.c_str());
    int channels = 0;
    unsigned char* pixels = file.empty()
                                ? nullptr
                                : stbi_load_from_memory(file.data(), static_cast<int>(file.size()),
                                                        &shot.width, &shot.height, &channels, 3);
    if (pixels != nullptr) {
        shot.rgb.assign(pixels, pixels + static_cast<std::size_t>(shot.width) * shot.height * 3);
    }
    stbi_image_free(pixels);
    return shot;
}
