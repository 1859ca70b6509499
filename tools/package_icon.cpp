// Draws the packages' icons from the program's first picture: package_icon PICTURE SIZE OUTPUT.png
// scales PICTURE down to SIZE x SIZE pixels, the Linux package's icon; package_icon PICTURE
// SIZE,SIZE,... OUTPUT.ico writes a Windows icon holding the picture at each of those sizes.
#include <stb_image.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "gpu/image_file.h"

namespace {

using Bytes = std::vector<unsigned char>;

// The largest side a Windows icon's directory can give an image (its byte 0 stands for 256).
constexpr int largestIconSize = 256;

// The picture pixels that an icon pixel covers along one side, each with the length it covers, in
// units where a picture pixel is size long and an icon pixel width long.
struct Cover {
    int pixel;
    long long length;
};

std::vector<Cover> coverOf(int iconPixel, int width, int size) {
    long long start = static_cast<long long>(iconPixel) * width;
    long long end = start + width;
    std::vector<Cover> covers;
    for (int pixel = static_cast<int>(start / size); static_cast<long long>(pixel) * size < end;
         ++pixel) {
        long long pixelStart = static_cast<long long>(pixel) * size;
        covers.push_back({pixel, std::min(end, pixelStart + size) - std::max(start, pixelStart)});
    }
    return covers;
}

// The square RGB picture at size x size: each icon pixel is the mean of the part of the picture
// it covers, a picture pixel it covers in part counting for as much as it covers, so that sizes
// that do not divide the picture's are drawn as faithfully as those that do.
Bytes scaled(const unsigned char* pixels, int width, int size) {
    Bytes icon(static_cast<std::size_t>(size) * size * 3);
    long long area = static_cast<long long>(width) * width;
    for (int y = 0; y < size; ++y) {
        std::vector<Cover> rows = coverOf(y, width, size);
        for (int x = 0; x < size; ++x) {
            std::vector<Cover> columns = coverOf(x, width, size);
            for (int channel = 0; channel < 3; ++channel) {
                long long sum = 0;
                for (const Cover& row : rows) {
                    for (const Cover& column : columns) {
                        sum += row.length * column.length *
                               pixels[(static_cast<std::size_t>(row.pixel) * width + column.pixel) *
                                          3 +
                                      channel];
                    }
                }
                icon[(static_cast<std::size_t>(y) * size + x) * 3 + channel] =
                    static_cast<unsigned char>((sum + area / 2) / area);
            }
        }
    }
    return icon;
}

void appendU16(Bytes& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value & 0xFF));
    out.push_back(static_cast<unsigned char>((value >> 8) & 0xFF));
}

void appendU32(Bytes& out, std::uint32_t value) {
    appendU16(out, value & 0xFFFF);
    appendU16(out, value >> 16);
}

void appendToBytes(void* context, void* data, int size) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    static_cast<Bytes*>(context)->insert(static_cast<Bytes*>(context)->end(), bytes, bytes + size);
}

// The icon at its largest size as a PNG, as Windows keeps it since Vista, which takes a sixth of
// the bitmap's bytes.
Bytes pngImage(const Bytes& rgb, int size) {
    Bytes rgba;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        rgba.insert(rgba.end(), {rgb[i], rgb[i + 1], rgb[i + 2], 0xFF});
    }
    Bytes png;
    stbi_write_png_to_func(appendToBytes, &png, size, size, 4, rgba.data(), size * 4);
    return png;
}

// A smaller icon as a device-independent bitmap, which every Windows reads: its header, twice
// the height for the colour and mask rows that follow; the colour rows bottom up in blue, green,
// red and an opaque alpha; and the mask, rows of whole 32-bit words, clear, since the alpha
// already says that every pixel is opaque.
Bytes bitmapImage(const Bytes& rgb, int size) {
    std::size_t maskRow = static_cast<std::size_t>((size + 31) / 32) * 4;
    Bytes bitmap;
    appendU32(bitmap, 40);
    appendU32(bitmap, static_cast<std::uint32_t>(size));
    appendU32(bitmap, static_cast<std::uint32_t>(size) * 2);
    appendU16(bitmap, 1);
    appendU16(bitmap, 32);
    appendU32(bitmap, 0);
    appendU32(bitmap, static_cast<std::uint32_t>(size * size * 4 + maskRow * size));
    for (int field = 0; field < 4; ++field) {
        appendU32(bitmap, 0);
    }
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            const unsigned char* pixel = &rgb[(static_cast<std::size_t>(y) * size + x) * 3];
            bitmap.insert(bitmap.end(), {pixel[2], pixel[1], pixel[0], 0xFF});
        }
    }
    bitmap.insert(bitmap.end(), maskRow * size, 0);
    return bitmap;
}

// The icon file: its directory, one entry for each size in the order given, then the images.
Bytes iconFile(const unsigned char* pixels, int width, const std::vector<int>& sizes) {
    std::vector<Bytes> images;
    for (int size : sizes) {
        Bytes rgb = scaled(pixels, width, size);
        images.push_back(size == largestIconSize ? pngImage(rgb, size) : bitmapImage(rgb, size));
    }
    Bytes file;
    appendU16(file, 0);
    appendU16(file, 1);
    appendU16(file, static_cast<unsigned>(sizes.size()));
    std::size_t offset = 6 + 16 * sizes.size();
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        unsigned char side = static_cast<unsigned char>(sizes[i] % largestIconSize);
        file.insert(file.end(), {side, side, 0, 0});
        appendU16(file, 1);
        appendU16(file, 32);
        appendU32(file, static_cast<std::uint32_t>(images[i].size()));
        appendU32(file, static_cast<std::uint32_t>(offset));
        offset += images[i].size();
    }
    for (const Bytes& image : images) {
        file.insert(file.end(), image.begin(), image.end());
    }
    return file;
}

// The sizes of a comma-separated list; empty where one is not a whole number above 0.
std::vector<int> parseSizes(const std::string& list) {
    std::vector<int> sizes;
    std::istringstream items(list);
    std::string item;
    while (std::getline(items, item, ',')) {
        char* end = nullptr;
        long size = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || size <= 0 || size > 1 << 16) {
            return {};
        }
        sizes.push_back(static_cast<int>(size));
    }
    return sizes;
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: package_icon PICTURE SIZE OUTPUT.png\n"
                     "       package_icon PICTURE SIZE,SIZE,... OUTPUT.ico\n";
        return 2;
    }
    const std::string output = argv[3];
    const bool windowsIcon = endsWith(output, ".ico");
    std::vector<int> sizes = parseSizes(argv[2]);
    // A PNG holds one picture; a Windows icon's directory takes sides up to 256 pixels.
    bool sizesFit = !sizes.empty() && (windowsIcon || sizes.size() == 1) &&
                    std::all_of(sizes.begin(), sizes.end(), [windowsIcon](int size) {
                        return !windowsIcon || size <= largestIconSize;
                    });
    Bytes file = readImageForDecoder(argv[1]);
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = file.empty()
                                ? nullptr
                                : stbi_load_from_memory(file.data(), static_cast<int>(file.size()),
                                                        &width, &height, &channels, 3);
    if (pixels == nullptr || !sizesFit || width != height) {
        std::cerr << "package_icon: cannot scale " << argv[1] << " to " << argv[2] << " pixels\n";
        stbi_image_free(pixels);
        return 1;
    }
    bool written = false;
    if (windowsIcon) {
        Bytes icon = iconFile(pixels, width, sizes);
        std::ofstream out(output, std::ios::binary);
        out.write(reinterpret_cast<const char*>(icon.data()),
                  static_cast<std::streamsize>(icon.size()));
        out.close();
        written = !out.fail();
    } else {
        Bytes icon = scaled(pixels, width, sizes[0]);
        written =
            stbi_write_png(output.c_str(), sizes[0], sizes[0], 3, icon.data(), sizes[0] * 3) != 0;
    }
    stbi_image_free(pixels);
    if (!written) {
        std::cerr << "package_icon: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
