#include "gpu/textures.h"

#include <stb_image.h>

#include <algorithm>
#include <array>
#include <ostream>
#include <string>
#include <vector>

#include "fixture_pixels.h"
#include "gl_test_context.h"
#include "stdout_capture.h"

namespace {

using Texel = std::array<int, 4>;

// Names each parameterised case after its own name field.
template <typename Case>
std::string caseName(const testing::TestParamInfo<Case>& info) {
    return info.param.name;
}

const char* const picture1 = SOURCE_DIR "/" PROGRAM_PICTURE_1;
const char* const picture2 = SOURCE_DIR "/" PROGRAM_PICTURE_2;
const char* const truncatedPng = FIXTURE_DIR "/truncated.png";
const char* const missingFile = FIXTURE_DIR "/no_such_image.png";

// GreyAlpha is grey_alpha_3x2.png: the pattern's red channel as grey, with the pattern's alpha.
// MidGrey is 128 everywhere.
enum class Picture { Colour, ColourAlpha, Grey, GreyAlpha, MidGrey };

// The RGBA texel a correct upload of the file's pixel (x, y) gives; textures without alpha read
// back as opaque.
Texel expectedTexel(Picture picture, GLenum format, int x, int y) {
    if (picture == Picture::Grey || picture == Picture::MidGrey) {
        int grey = picture == Picture::Grey ? blockGrey(x, y) : 128;
        return {grey, grey, grey, 255};
    }
    bool hasAlpha = picture == Picture::ColourAlpha || picture == Picture::GreyAlpha;
    int alpha = hasAlpha && format == GL_RGBA ? patternAlpha(x, y) : 255;
    if (picture == Picture::GreyAlpha) {
        int grey = patternChannel(x, y, 0);
        return {grey, grey, grey, alpha};
    }
    return {patternChannel(x, y, 0), patternChannel(x, y, 1), patternChannel(x, y, 2), alpha};
}

GLint levelParameter(GLint level, GLenum name) {
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, name, &value);
    return value;
}

// Level 0 of the texture bound to GL_TEXTURE_2D as RGBA texels, bottom row first as GL stores it.
std::vector<Texel> boundTexels() {
    GLint width = levelParameter(0, GL_TEXTURE_WIDTH);
    GLint height = levelParameter(0, GL_TEXTURE_HEIGHT);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(width * height * 4));
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, bytes.data());
    std::vector<Texel> texels;
    for (std::size_t i = 0; i < bytes.size(); i += 4) {
        texels.push_back({bytes[i], bytes[i + 1], bytes[i + 2], bytes[i + 3]});
    }
    return texels;
}

// Width and height of every level of the bound texture down to the first absent one.
std::vector<std::array<GLint, 2>> boundLevelSizes() {
    std::vector<std::array<GLint, 2>> sizes;
    for (GLint level = 0; levelParameter(level, GL_TEXTURE_WIDTH) > 0; ++level) {
        sizes.push_back(
            {levelParameter(level, GL_TEXTURE_WIDTH), levelParameter(level, GL_TEXTURE_HEIGHT)});
    }
    return sizes;
}

GLint integerState(GLenum name) {
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
}

// Decodes with the flip switched on, as the program does, and deletes every texture it made.
class TexturesTest : public GlTest {
  protected:
    void SetUp() override {
        GlTest::SetUp();
        flipImagesOnLoad();
    }
    void TearDown() override {
        glDeleteTextures(static_cast<GLsizei>(textures_.size()), textures_.data());
    }
    // Loads within the context's own size limit unless maxSide says otherwise.
    GLuint load(const std::string& path, GLenum format, const char* failureMessage,
                GLint maxSide = integerState(GL_MAX_TEXTURE_SIZE)) {
        textures_.push_back(createTexture(path.c_str(), format, failureMessage, maxSide));
        return textures_.back();
    }

  private:
    std::vector<GLuint> textures_;
};

std::string fixture(const char* name) {
    return std::string(FIXTURE_DIR "/") + name;
}

TEST_F(TexturesTest, TexelZeroZeroIsTheFilesBottomLeftPixel) {
    load(fixture("rgb_3x2.png"), GL_RGB, "unexpected failure");
    std::vector<Texel> texels = boundTexels();
    ASSERT_EQ(texels.size(), 6u);
    // rgb_3x2.png's bottom-left pixel is (50, 140, 230), its top-left (20, 110, 200).
    EXPECT_EQ(texels[0], (Texel{50, 140, 230, 255}));
    EXPECT_EQ(texels[3], (Texel{20, 110, 200, 255}));
    expectNoGlError();
}

TEST_F(TexturesTest, RepeatsAndFiltersLinearlyAndStaysBound) {
    GLuint texture = load(fixture("rgb_3x2.png"), GL_RGB, "unexpected failure");
    EXPECT_EQ(static_cast<GLuint>(integerState(GL_TEXTURE_BINDING_2D)), texture);
    auto parameter = [](GLenum name) {
        GLint value = 0;
        glGetTexParameteriv(GL_TEXTURE_2D, name, &value);
        return value;
    };
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_S), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_WRAP_T), GL_REPEAT);
    EXPECT_EQ(parameter(GL_TEXTURE_MIN_FILTER), GL_LINEAR);
    EXPECT_EQ(parameter(GL_TEXTURE_MAG_FILTER), GL_LINEAR);
    expectNoGlError();
}

TEST_F(TexturesTest, BuildsTheMipmapChainDownToOneTexel) {
    load(fixture("rgb_5x3.png"), GL_RGB, "unexpected failure");
    // Each level halves both sides, rounding down, and no side goes below 1.
    EXPECT_EQ(boundLevelSizes(), (std::vector<std::array<GLint, 2>>{{5, 3}, {2, 1}, {1, 1}}));
    expectNoGlError();
}

struct UploadCase {
    const char* name;
    const char* file;
    GLenum format;
    int width;
    int height;
    Picture picture;
};

void PrintTo(const UploadCase& c, std::ostream* out) {
    *out << c.name;
}

// Every case is exact: the PNGs are lossless, and each 8 x 8 block of the grey JPEGs is flat, which
// a JPEG round trip keeps exactly. The 16-bit PNG keeps each 8-bit value in its high byte, which
// is what decoding to 8 bits keeps.

const UploadCase uploadCases[] = {
    {"rgb_1_wide", "rgb_1x4.png", GL_RGB, 1, 4, Picture::Colour},
    {"rgb_3_wide", "rgb_3x2.png", GL_RGB, 3, 2, Picture::Colour},
    {"rgb_5_wide", "rgb_5x3.png", GL_RGB, 5, 3, Picture::Colour},
    {"rgb_png_as_rgba", "rgb_5x3.png", GL_RGBA, 5, 3, Picture::Colour},
    {"rgba_png_as_rgba", "rgba_3x2.png", GL_RGBA, 3, 2, Picture::ColourAlpha},
    {"rgba_png_as_rgb", "rgba_3x2.png", GL_RGB, 3, 2, Picture::ColourAlpha},
    {"grey_jpeg_as_rgb", "grey_16x16.jpg", GL_RGB, 16, 16, Picture::Grey},
    {"grey_jpeg_as_rgba", "grey_16x16.jpg", GL_RGBA, 16, 16, Picture::Grey},
    {"progressive_grey_jpeg_as_rgb", "grey_progressive_16x16.jpg", GL_RGB, 16, 16, Picture::Grey},
    {"rgb_1x1_as_rgb", "rgb_1x1.png", GL_RGB, 1, 1, Picture::Colour},
    {"rgb_16_bit_png_as_rgb", "rgb16_3x2.png", GL_RGB, 3, 2, Picture::Colour},
    {"rgb_16_bit_png_as_rgba", "rgb16_3x2.png", GL_RGBA, 3, 2, Picture::Colour},
    {"grey_alpha_png_as_rgb", "grey_alpha_3x2.png", GL_RGB, 3, 2, Picture::GreyAlpha},
    {"grey_alpha_png_as_rgba", "grey_alpha_3x2.png", GL_RGBA, 3, 2, Picture::GreyAlpha},
    {"interlaced_png_as_rgb", "interlaced_9x5.png", GL_RGB, 9, 5, Picture::Colour},
    // A scan naming a table the file never defined decodes that table's terms as zeros.
    {"undefined_huffman_table_as_rgb", "undefined_huffman_table_16x16.jpg", GL_RGB, 16, 16,
     Picture::MidGrey},
    // Bytes that would open a JPEG's Huffman table, with too many codes, in a PNG's comment.
    {"png_with_jpeg_table_bytes_as_rgb", "jpeg_table_bytes_in_comment_3x2.png", GL_RGB, 3, 2,
     Picture::Colour},
    // A zero-length image-data chunk is legal and carries nothing.
    {"empty_data_chunk_first_as_rgb", "empty_data_chunk_first_3x2.png", GL_RGB, 3, 2,
     Picture::Colour},
};

class TextureUploadTest : public TexturesTest, public testing::WithParamInterface<UploadCase> {};

TEST_P(TextureUploadTest, UploadsEveryPixelBottomRowFirstAndRestoresTheUnpackAlignment) {
    const UploadCase& c = GetParam();
    StdoutCapture capture;
    load(fixture(c.file), c.format, "unexpected failure");
    EXPECT_EQ(capture.finish(), "");
    EXPECT_EQ(integerState(GL_UNPACK_ALIGNMENT), 4);
    ASSERT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), c.width);
    ASSERT_EQ(levelParameter(0, GL_TEXTURE_HEIGHT), c.height);

    std::vector<Texel> texels = boundTexels();
    for (int row = 0; row < c.height; ++row) {
        int fileRow = c.height - 1 - row;
        for (int x = 0; x < c.width; ++x) {
            EXPECT_EQ(texels[static_cast<std::size_t>(row * c.width + x)],
                      expectedTexel(c.picture, c.format, x, fileRow))
                << "texel (" << x << ", " << row << ")";
        }
    }
    expectNoGlError();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TextureUploadTest, testing::ValuesIn(uploadCases),
                         caseName<UploadCase>);

struct FailureCase {
    const char* name;
    const char* texture1File;
    const char* texture2File;
    const char* expectedOutput;
    // 0 when texture 1 is the one that fails, 1 for texture 2.
    int failing;
};

void PrintTo(const FailureCase& c, std::ostream* out) {
    *out << c.name;
}

const FailureCase failureCases[] = {
    {"texture_1_missing", missingFile, picture2, "Failed to load texture 1\n", 0},
    {"texture_1_truncated", truncatedPng, picture2, "Failed to load texture 1\n", 0},
    {"texture_2_missing", picture1, missingFile, "Failed to load texture 2\n", 1},
    {"texture_2_truncated", picture1, truncatedPng, "Failed to load texture 2\n", 1},
    // Formats the decoder leaves out, whatever the file is called; a full decoder reads all three.
    {"texture_1_is_a_bmp", FIXTURE_DIR "/bmp_named.png", picture2, "Failed to load texture 1\n", 0},
    {"texture_1_is_a_tga", FIXTURE_DIR "/tga_named.jpg", picture2, "Failed to load texture 1\n", 0},
    {"texture_2_is_a_gif", picture1, FIXTURE_DIR "/gif_named.png", "Failed to load texture 2\n", 1},
    // More Huffman codes in one table than JPEG allows or the decoder's arrays hold.
    {"texture_1_has_a_257_code_table", FIXTURE_DIR "/huffman_table_257_codes.jpg", picture2,
     "Failed to load texture 1\n", 0},
    // Cut short, and with a marker that JPEG does not define: refused whatever the decoder's
    // version, though a recent one returns a picture for either.
    {"texture_1_has_no_end_marker", FIXTURE_DIR "/grey_16x16_without_end_marker.jpg", picture2,
     "Failed to load texture 1\n", 0},
    {"texture_1_has_an_unknown_marker", FIXTURE_DIR "/unknown_marker_16x16.jpg", picture2,
     "Failed to load texture 1\n", 0},
    // 32768 x 32768 by its header, above any texture size llvmpipe or a desktop GPU takes.
    {"texture_2_claims_32768_square", picture1, FIXTURE_DIR "/huge_header.png",
     "Failed to load texture 2\n", 1},
};

class TextureFailureTest : public TexturesTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(TextureFailureTest, PrintsItsMessageLeavesAnEmptyTextureAndTheOtherStillLoads) {
    const FailureCase& c = GetParam();
    StdoutCapture capture;
    GLuint textures[2] = {load(c.texture1File, GL_RGB, "Failed to load texture 1"),
                          load(c.texture2File, GL_RGBA, "Failed to load texture 2")};
    EXPECT_EQ(capture.finish(), c.expectedOutput);

    for (int i = 0; i < 2; ++i) {
        glBindTexture(GL_TEXTURE_2D, textures[i]);
        EXPECT_TRUE(glIsTexture(textures[i]));
        if (i == c.failing) {
            EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH), 0) << "texture " << i + 1;
        } else {
            EXPECT_GT(levelParameter(0, GL_TEXTURE_WIDTH), 0) << "texture " << i + 1;
        }
    }
    expectNoGlError();
}

INSTANTIATE_TEST_SUITE_P(BadFiles, TextureFailureTest, testing::ValuesIn(failureCases),
                         caseName<FailureCase>);

struct SizeLimitCase {
    const char* name;
    const char* file;
    GLint maxSide;
    bool loads;
};

void PrintTo(const SizeLimitCase& c, std::ostream* out) {
    *out << c.name;
}

const SizeLimitCase sizeLimitCases[] = {
    {"5_wide_within_5", "rgb_5x3.png", 5, true},
    {"5_wide_above_4", "rgb_5x3.png", 4, false},
    {"4_high_within_4", "rgb_1x4.png", 4, true},
    {"4_high_above_3", "rgb_1x4.png", 3, false},
};

class TextureSizeLimitTest : public TexturesTest,
                             public testing::WithParamInterface<SizeLimitCase> {};

TEST_P(TextureSizeLimitTest, RefusesAnImageWiderOrHigherThanTheLimit) {
    const SizeLimitCase& c = GetParam();
    StdoutCapture capture;
    load(fixture(c.file), GL_RGB, "Failed to load texture 1", c.maxSide);
    EXPECT_EQ(capture.finish(), c.loads ? "" : "Failed to load texture 1\n");
    EXPECT_EQ(levelParameter(0, GL_TEXTURE_WIDTH) > 0, c.loads);
    expectNoGlError();
}

INSTANTIATE_TEST_SUITE_P(Fixtures, TextureSizeLimitTest, testing::ValuesIn(sizeLimitCases),
                         caseName<SizeLimitCase>);

TEST_F(TexturesTest, ShippedPicturesDecodeToThreeAndFourChannelsAtMost512Square) {
    const struct {
        const char* path;
        int channels;
    } pictures[] = {{picture1, 3}, {picture2, 4}};
    for (const auto& picture : pictures) {
        int width = 0;
        int height = 0;
        int channels = 0;
        ASSERT_EQ(stbi_info(picture.path, &width, &height, &channels), 1) << picture.path;
        EXPECT_EQ(channels, picture.channels) << picture.path;
        EXPECT_LE(width, 512) << picture.path;
        EXPECT_LE(height, 512) << picture.path;
    }
}

TEST_F(TexturesTest, ShippedPicturesLoadSilentlyWithFullMipmapsAndPicture2IsPartlyTransparent) {
    StdoutCapture capture;
    GLuint texture1 = load(picture1, GL_RGB, "Failed to load texture 1");
    GLuint texture2 = load(picture2, GL_RGBA, "Failed to load texture 2");
    EXPECT_EQ(capture.finish(), "");

    for (GLuint texture : {texture1, texture2}) {
        glBindTexture(GL_TEXTURE_2D, texture);
        std::vector<std::array<GLint, 2>> sizes = boundLevelSizes();
        ASSERT_FALSE(sizes.empty());
        for (std::size_t level = 1; level < sizes.size(); ++level) {
            EXPECT_EQ(sizes[level][0], std::max(1, sizes[level - 1][0] / 2)) << "level " << level;
            EXPECT_EQ(sizes[level][1], std::max(1, sizes[level - 1][1] / 2)) << "level " << level;
        }
        EXPECT_EQ(sizes.back(), (std::array<GLint, 2>{1, 1}));
    }

    glBindTexture(GL_TEXTURE_2D, texture2);
    int transparent = 0;
    int opaque = 0;
    for (const Texel& texel : boundTexels()) {
        transparent += texel[3] == 0;
        opaque += texel[3] == 255;
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, 0);
    expectNoGlError();
}

}  // namespace
