#include "gpu/textures.h"

#include <stb_image.h>

#include <iostream>
#include <vector>

#include "gpu/image_file.h"

namespace {

// GL's initial unpack alignment, which every other upload expects to find.
constexpr GLint defaultUnpackAlignment = 4;

}  // namespace

void flipImagesOnLoad() {
    stbi_set_flip_vertically_on_load(1);
}

GLint largestTextureSide() {
    GLint side = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &side);
    return side;
}

GLuint createTexture(const char* path, GLenum format, const char* failureMessage, GLint maxSide) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);

    // The upload reads exactly width x height pixels of format's channel count, so the decoder is
    // asked for that count whatever the file holds: left to its own count, a grey JPEG or an RGB
    // PNG would decode to fewer bytes than GL reads. 3-channel rows are packed with no padding,
    // which GL's default alignment of 4 would also read past unless width x 3 is a multiple of 4.
    const bool threeChannels = format == GL_RGB;
    int width = 0;
    int height = 0;
    int fileChannels = 0;
    unsigned char* pixels = nullptr;
    std::vector<unsigned char> file = readImageForDecoder(path);
    const int fileSize = static_cast<int>(file.size());
    // A few bytes of header can claim gigabytes of pixels, which GL would refuse anyway after the
    // decoder had allocated and filled them; the header alone settles it.
    if (!file.empty() &&
        stbi_info_from_memory(file.data(), fileSize, &width, &height, &fileChannels) == 1 &&
        width <= maxSide && height <= maxSide) {
        pixels = stbi_load_from_memory(file.data(), fileSize, &width, &height, &fileChannels,
                                       threeChannels ? 3 : 4);
    }
    if (pixels != nullptr) {
        if (threeChannels) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        }
        glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), width, height, 0, format,
                     GL_UNSIGNED_BYTE, pixels);
        if (threeChannels) {
            glPixelStorei(GL_UNPACK_ALIGNMENT, defaultUnpackAlignment);
        }
        glGenerateMipmap(GL_TEXTURE_2D);
    } else {
        std::cout << failureMessage << std::endl;
    }
    stbi_image_free(pixels);
    return texture;
}
