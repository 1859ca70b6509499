// The drawing tools run into a fresh folder: the pictures they draw decode to the committed
// pictures' texels, and the test images they write are the committed fixtures.
#include <gtest/gtest.h>
#include <stb_image.h>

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

Texels decoded(const fs::path& path) {
    std::vector<unsigned char> file = readImageForDecoder(path.string().c_str());
    Texels texels;
    unsigned char* pixels =
        stbi_load_from_memory(file.data(), static_cast<int>(file.size()), &texels.width,
                              &texels.height, &texels.channels, 0);
    if (pixels != nullptr) {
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
        ASSERT_FALSE(expected.bytes.empty());
        EXPECT_EQ(actual.width, expected.width);
        EXPECT_EQ(actual.height, expected.height);
        EXPECT_EQ(actual.channels, expected.channels);
        EXPECT_TRUE(actual.bytes == expected.bytes) << "the texels differ";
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

}  // namespace
