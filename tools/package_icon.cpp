// Draws the desktop icon of the Linux package from the program's first picture:
// package_icon PICTURE SIZE OUTPUT.png scales PICTURE down to SIZE x SIZE pixels.
#include <stb_image.h>
#include <stb_image_write.h>

#include <cstdlib>
#include <iostream>
#include <string>
#include <vector>

#include "gpu/image_file.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: package_icon PICTURE SIZE OUTPUT.png\n";
        return 2;
    }
    std::vector<unsigned char> file = readImageForDecoder(argv[1]);
    int width = 0;
    int height = 0;
    int channels = 0;
    unsigned char* pixels = file.empty()
                                ? nullptr
                                : stbi_load_from_memory(file.data(), static_cast<int>(file.size()),
                                                        &width, &height, &channels, 3);
    int size = std::atoi(argv[2]);
    // Each icon pixel is the mean of a whole block of the picture, which needs whole blocks.
    if (pixels == nullptr || size <= 0 || width != height || width % size != 0) {
        std::cerr << "package_icon: cannot scale " << argv[1] << " to " << argv[2] << " pixels\n";
        stbi_image_free(pixels);
        return 1;
    }
    int block = width / size;
    std::vector<unsigned char> icon(static_cast<std::size_t>(size) * size * 3);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            for (int channel = 0; channel < 3; ++channel) {
                int sum = 0;
                for (int dy = 0; dy < block; ++dy) {
                    for (int dx = 0; dx < block; ++dx) {
                        sum += pixels[((y * block + dy) * width + x * block + dx) * 3 + channel];
                    }
                }
                icon[(static_cast<std::size_t>(y) * size + x) * 3 + channel] =
                    static_cast<unsigned char>((sum + block * block / 2) / (block * block));
            }
        }
    }
    stbi_image_free(pixels);
    if (stbi_write_png(argv[3], size, size, 3, icon.data(), size * 3) == 0) {
        std::cerr << "package_icon: cannot write " << argv[3] << "\n";
        return 1;
    }
    return 0;
}
