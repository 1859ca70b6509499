// The image decoder, compiled here from its single header so that it carries only the formats
// the program loads. Every other decoder in the header is left out: a file in one of those
// formats, whatever its name, fails to decode instead of reaching code the program never needs.
#include <cstdlib>

#define STB_IMAGE_IMPLEMENTATION
// The first picture is a JPEG.
#define STBI_ONLY_JPEG
// The second picture is a PNG, with transparency.
#define STBI_ONLY_PNG
// Every block the decoder takes starts zeroed. Its JPEG state holds the Huffman tables, and a scan
// may name a table the file never defined: uninitialised, such a table sends the decoder's
// lookups anywhere in memory; zeroed, every lookup stays at entry 0 and decodes as zeros.
#define STBI_MALLOC(size) std::calloc(1, size)
#define STBI_REALLOC(block, size) std::realloc(block, size)
#define STBI_FREE(block) std::free(block)
#include <stb_image.h>
