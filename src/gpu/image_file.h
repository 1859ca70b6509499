// The bytes of an image file, read whole and made safe to hand to the decoder compiled in
// image_decoder.cpp.
#pragma once

#include <vector>

// The file at path as the decoder's stbi_*_from_memory functions should see it: empty when the
// file cannot be read, is larger than the decoder's int length, or is a JPEG whose Huffman table
// lists more than 256 codes (the decoder would write the extra codes past its table arrays), that
// ends before its end-of-image marker, or that holds a marker the decoder does not know where it
// stands (whether the decoder refuses those depends on its version).
// Zero-length image-data chunks of a PNG are left out: they carry no pixels, and the decoder
// would hand a null buffer to memcpy for a leading one.
std::vector<unsigned char> readImageForDecoder(const char* path);
