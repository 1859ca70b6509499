// The image decoder, compiled here from its single header so that it carries only the formats
// the program loads. Every other decoder in the header is left out: a file in one of those
// formats, whatever its name, fails to decode instead of reaching code the program never needs.
#define STB_IMAGE_IMPLEMENTATION
// The first picture is a JPEG.
#define STBI_ONLY_JPEG
// The second picture is a PNG, with transparency.
#define STBI_ONLY_PNG
#include <stb_image.h>
