// The drawing tools run into a fresh folder: the pictures they draw decode to the committed
// pictures' texels, the test images they write are the committed fixtures, and the packages' icons
// are the first picture at each of their sizes.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "child_process.h"
#include "gpu/image_file.h"
#include "temporary_folder.h"

namespace {

namespace fs = std::filesystem;

// Runs the tool with its arguments; its exit status, or -1 when it could not start or was killed.
int runTool(const std::vector<std::string>& arguments) {
    ChildStart start;
    start.arguments = arguments;
    ChildProcess tool = startChild(start);
    return waitForChild(tool).status;
}

// A file that cannot be opened gives an empty string, so it differs from every file that has
// contents.
std::string fileBytes(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// A picture as the program's decoder gives it, in the file's own channels.
struct Texels {
    int width = 0;
    int height = 0;
    int channels = 0;
    std::vector<unsigned char> bytes;
};

// A picture that fails to decode comes back with empty bytes. The last argument of 0 asks
// stb_image to keep the file's own channel count.
Texels decoded(const fs::path& path) {
    std::vector<unsigned char> file = readImageForDecoder(path.string().c_str());
    Texels texels;
    unsigned char* pixels =
        stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &texels.width,
                              &texels.height, &texels.channels, 0);
    if (pixels != nullptr) {
        // The cast makes the product a size_t before it can overflow an int: 2 by 3 texels of 3
        // channels give 18 bytes. The copy lets stb_image's block be freed at once.
        texels.bytes.assign(pixels, pixels + static_cast<std::size_t>(texels.width) *
                                                 texels.height * texels.channels);
        stbi_image_free(pixels);
    }
    return texels;
}

TEST(DrawPictures, DrawsTheCommittedPicturesTexelForTexelAndByteForByte) {
    TemporaryFolder folder("draw_pictures");
    ASSERT_FALSE(folder.path.empty());
    const std::vector<std::string> pictures = {PROGRAM_PICTURE_1, PROGRAM_PICTURE_2};
    std::vector<std::string> command = {DRAW_PICTURES};
    // Only the file name is kept, so the tool writes into the temporary folder and not over the
    // committed picture.
    for (const std::string& picture : pictures) {
        command.push_back((folder.path / fs::path(picture).filename()).string());
    }
    ASSERT_EQ(runTool(command), 0);
    for (const std::string& picture : pictures) {
        SCOPED_TRACE(picture);
        const fs::path drawn = folder.path / fs::path(picture).filename();
        const fs::path committed = fs::path(SOURCE_DIR) / picture;
        Texels expected = decoded(committed);
        Texels actual = decoded(drawn);
        // Without this, two pictures that both failed to decode would count as equal.
        ASSERT_FALSE(expected.bytes.empty());
        EXPECT_EQ(actual.width, expected.width);
        EXPECT_EQ(actual.height, expected.height);
        EXPECT_EQ(actual.channels, expected.channels);
        EXPECT_TRUE(actual.bytes == expected.bytes) << "the texels differ";
        // Stricter than the texel check: the same texels can be compressed in different ways. When
        // only this line fails, the picture is right and its encoding has changed.
        EXPECT_TRUE(fileBytes(drawn) == fileBytes(committed)) << "the files differ";
    }
    // The encoders' own files are gone once the recompressors have made the committed ones.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path), fs::directory_iterator()),
              static_cast<std::ptrdiff_t>(pictures.size()));
}

TEST(DrawTestFixtures, WritesEveryCommittedFixtureByteForByteAndNothingElse) {
    TemporaryFolder folder("draw_test_fixtures");
    ASSERT_FALSE(folder.path.empty());
    ASSERT_EQ(runTool({DRAW_TEST_FIXTURES, folder.path.string()}), 0);
    // Directory iteration has no fixed order, so both listings go into sets before they are
    // compared. The comparison catches extra files as well as absent ones.
    std::set<std::string> committed;
    for (const auto& entry : fs::directory_iterator(FIXTURE_DIR)) {
        committed.insert(entry.path().filename().string());
    }
    std::set<std::string> written;
    for (const auto& entry : fs::directory_iterator(folder.path)) {
        written.insert(entry.path().filename().string());
    }
    EXPECT_EQ(written, committed);
    for (const std::string& name : committed) {
        EXPECT_TRUE(fileBytes(folder.path / name) == fileBytes(fs::path(FIXTURE_DIR) / name))
            << name << " differs";
    }
}

// The share of a picture pixel's side, from pixel to pixel + 1, that lies in [start, start + side).
double overlap(int pixel, double start, double side) {
    return std::max(0.0, std::min(pixel + 1.0, start + side) - std::max<double>(pixel, start));
}

// The picture at size x size, each pixel's channels the exact mean of the square of the picture
// that it covers, picture pixels cut by its edges counting for the area inside.
std::vector<double> meanOfCoveredArea(const Texels& picture, int size) {
    double side = static_cast<double>(picture.width) / size;
    std::vector<double> means;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                double sum = 0.0;
                for (int py = 0; py < picture.height; ++py) {
                    double rowShare = overlap(py, y * side, side);
                    for (int px = 0; rowShare > 0.0 && px < picture.width; ++px) {
                        sum += rowShare * overlap(px, x * side, side) *
                               picture.bytes[(static_cast<std::size_t>(py) * picture.width + px) *
                                                 picture.channels +
                                             channel];
                    }
                }
                means.push_back(sum / (side * side));
            }
        }
    }
    return means;
}

unsigned readU16(const std::string& bytes, std::size_t at) {
    return static_cast<unsigned char>(bytes[at]) |
           static_cast<unsigned>(static_cast<unsigned char>(bytes[at + 1])) << 8;
}

std::uint32_t readU32(const std::string& bytes, std::size_t at) {
    return readU16(bytes, at) | static_cast<std::uint32_t>(readU16(bytes, at + 2)) << 16;
}

// An image of a Windows icon file in RGB rows, top down, as Windows shows it: a PNG, or a 32-bit
// bitmap (its header, then its rows bottom up in blue, green, red and alpha, then its mask), where
// a pixel that is not opaque, or not clear in the mask, leaves the image empty.
std::vector<unsigned char> iconImage(const std::string& image, int size) {
    std::vector<unsigned char> rgb;
    if (image.compare(0, 4, "\x89PNG") == 0) {
        int width = 0;
        int height = 0;
        int channels = 0;
        unsigned char* pixels =
            stbi_load_from_memory(reinterpret_cast<const unsigned char*>(image.data()),
                                  static_cast<int>(image.size()), &width, &height, &channels, 3);
        if (pixels != nullptr && width == size && height == size) {
            rgb.assign(pixels, pixels + static_cast<std::size_t>(size) * size * 3);
        }
        stbi_image_free(pixels);
        return rgb;
    }
    std::size_t rowsEnd = 40 + static_cast<std::size_t>(size) * size * 4;
    std::size_t maskEnd = rowsEnd + static_cast<std::size_t>((size + 31) / 32) * 4 * size;
    const auto side = static_cast<std::uint32_t>(size);
    if (image.size() != maskEnd || readU32(image, 0) != 40 || readU32(image, 4) != side ||
        readU32(image, 8) != 2 * side || readU16(image, 14) != 32 ||
        image.find_first_not_of('\0', rowsEnd) != std::string::npos) {
        return rgb;
    }
    for (int y = size - 1; y >= 0; --y) {
        for (int x = 0; x < size; ++x) {
            std::size_t at = 40 + (static_cast<std::size_t>(y) * size + x) * 4;
            if (static_cast<unsigned char>(image[at + 3]) != 0xFF) {
                return {};
            }
            rgb.insert(rgb.end(), {static_cast<unsigned char>(image[at + 2]),
                                   static_cast<unsigned char>(image[at + 1]),
                                   static_cast<unsigned char>(image[at])});
        }
    }
    return rgb;
}

// How many channels of the image are not the covered area's mean, rounded either way.
int channelsAwayFromTheMean(const std::vector<unsigned char>& image,
                            const std::vector<double>& means) {
    int away = 0;
    for (std::size_t i = 0; i < means.size(); ++i) {
        away += std::abs(image[i] - means[i]) > 0.5 + 1e-9 ? 1 : 0;
    }
    return away;
}

// The packages' icons from the first picture: the Linux package's PNG, and the Windows icon of the
// sizes Windows shows, sizes that divide the picture's and sizes that do not.
TEST(PackageIcon, DrawsEachSizeAsTheMeanOfThePictureItCovers) {
    TemporaryFolder folder("package_icon");
    ASSERT_FALSE(folder.path.empty());
    const std::string source = (fs::path(SOURCE_DIR) / PROGRAM_PICTURE_1).string();
    Texels picture = decoded(source);
    ASSERT_EQ(picture.channels, 3);

    const fs::path png = folder.path / "icon.png";
    ASSERT_EQ(runTool({PACKAGE_ICON, source, "64", png.string()}), 0);
    Texels linuxIcon = decoded(png);
    ASSERT_EQ(linuxIcon.width, 64);
    ASSERT_EQ(linuxIcon.height, 64);
    ASSERT_EQ(linuxIcon.channels, 3);
    EXPECT_EQ(channelsAwayFromTheMean(linuxIcon.bytes, meanOfCoveredArea(picture, 64)), 0);

    const std::vector<int> sizes = {16, 24, 32, 48, 256};
    const fs::path ico = folder.path / "icon.ico";
    ASSERT_EQ(runTool({PACKAGE_ICON, source, "16,24,32,48,256", ico.string()}), 0);
    std::string file = fileBytes(ico);
    ASSERT_GE(file.size(), 6 + 16 * sizes.size());
    // Its directory: reserved, type 1 (an icon), then one entry for each image.
    EXPECT_EQ(readU16(file, 0), 0u);
    EXPECT_EQ(readU16(file, 2), 1u);
    ASSERT_EQ(readU16(file, 4), sizes.size());
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        SCOPED_TRACE(sizes[i]);
        std::size_t entry = 6 + 16 * i;
        // A side of 256 is written as 0.
        EXPECT_EQ(static_cast<unsigned char>(file[entry]), sizes[i] % 256);
        EXPECT_EQ(static_cast<unsigned char>(file[entry + 1]), sizes[i] % 256);
        EXPECT_EQ(readU16(file, entry + 4), 1u);
        EXPECT_EQ(readU16(file, entry + 6), 32u);
        std::uint32_t length = readU32(file, entry + 8);
        std::uint32_t offset = readU32(file, entry + 12);
        ASSERT_LE(static_cast<std::size_t>(offset) + length, file.size());
        std::vector<unsigned char> image = iconImage(file.substr(offset, length), sizes[i]);
        ASSERT_EQ(image.size(), static_cast<std::size_t>(sizes[i]) * sizes[i] * 3)
            << "not an opaque image of its size";
        EXPECT_EQ(channelsAwayFromTheMean(image, meanOfCoveredArea(picture, sizes[i])), 0);
    }
}

}  // namespace
