// Writes the small images the texture tests load: draw_test_fixtures FOLDER.
#include <stb_image_write.h>

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "fixture_pixels.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes patternPixels(int width, int height, int channels) {
    Bytes pixels;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < 3; ++c) {
                pixels.push_back(patternChannel(x, y, c));
            }
            if (channels == 4) {
                pixels.push_back(patternAlpha(x, y));
            }
        }
    }
    return pixels;
}

bool writePattern(const std::string& path, int width, int height, int channels) {
    Bytes pixels = patternPixels(width, height, channels);
    return stbi_write_png(path.c_str(), width, height, channels, pixels.data(), width * channels) !=
           0;
}

bool writeFile(const std::string& path, const Bytes& bytes) {
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(file);
}

// Packs Huffman codes most significant bit first, stuffing a zero byte after every 0xFF as JPEG
// entropy data requires.
class BitWriter {
  public:
    explicit BitWriter(Bytes& out) : out_(out) {}
    void put(unsigned bits, int length) {
        for (int i = length - 1; i >= 0; --i) {
            pending_ = static_cast<unsigned>((pending_ << 1) | ((bits >> i) & 1u));
            if (++pendingCount_ == 8) {
                out_.push_back(static_cast<unsigned char>(pending_));
                if (pending_ == 0xFF) {
                    out_.push_back(0);
                }
                pending_ = 0;
                pendingCount_ = 0;
            }
        }
    }
    // Pads the last byte with one bits.
    void finish() {
        while (pendingCount_ != 0) {
            put(1, 1);
        }
    }

  private:
    Bytes& out_;
    unsigned pending_ = 0;
    int pendingCount_ = 0;
};

void putSegment(Bytes& out, unsigned char marker, const Bytes& body) {
    std::size_t length = body.size() + 2;
    out.insert(out.end(), {0xFF, marker, static_cast<unsigned char>(length >> 8),
                           static_cast<unsigned char>(length & 0xFF)});
    out.insert(out.end(), body.begin(), body.end());
}

// The start of a single-component (grey) JPEG of width x height pixels, up to its first scan:
// every quantiser 1, and the two Huffman tables the scans below use. sofMarker is 0xC0 for a
// baseline frame, 0xC2 for a progressive one. The writer in stb_image_write always stores three
// components in a baseline frame, so it cannot make these files.
Bytes greyJpegHeader(unsigned char sofMarker, int width, int height) {
    Bytes out = {0xFF, 0xD8};
    Bytes quantisers = {0x00};
    quantisers.insert(quantisers.end(), 64, 1);
    putSegment(out, 0xDB, quantisers);
    putSegment(
        out, sofMarker,
        {8, static_cast<unsigned char>(height >> 8), static_cast<unsigned char>(height),
         static_cast<unsigned char>(width >> 8), static_cast<unsigned char>(width), 1, 1, 0x11, 0});
    // DC table: the twelve size categories 0-11, each coded as its own number in four bits.
    Bytes dcTable = {0x00, 0, 0, 0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    for (unsigned char category = 0; category < 12; ++category) {
        dcTable.push_back(category);
    }
    putSegment(out, 0xC4, dcTable);
    // AC table: only end-of-block, coded as the single bit 0.
    putSegment(out, 0xC4, {0x10, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x00});
    return out;
}

// A scan header for the one component, coding coefficients firstCoefficient to lastCoefficient
// of every block in zig-zag order.
void putGreyScanHeader(Bytes& out, unsigned char firstCoefficient, unsigned char lastCoefficient) {
    putSegment(out, 0xDA, {1, 1, 0x00, firstCoefficient, lastCoefficient, 0});
}

// The DC terms of flat blocks of the given greys: the DC coefficient of a block of grey g is
// 8 (g - 128), and with every quantiser at 1 it decodes back to g. Each block's term is sent as its
// difference from the previous block's; an end-of-block bit follows when acEndOfBlock is set, as
// a scan that also carries the AC terms needs.
void putFlatBlocks(Bytes& out, const std::vector<int>& blockGreys, bool acEndOfBlock) {
    BitWriter bits(out);
    int previous = 0;
    for (int grey : blockGreys) {
        int coefficient = 8 * (grey - 128);
        int difference = coefficient - previous;
        previous = coefficient;
        int magnitude = difference < 0 ? -difference : difference;
        int category = 0;
        while ((magnitude >> category) != 0) {
            ++category;
        }
        bits.put(static_cast<unsigned>(category), 4);
        if (category > 0) {
            // Negative differences are sent as their one's complement in category bits.
            int extra = difference >= 0 ? difference : difference + (1 << category) - 1;
            bits.put(static_cast<unsigned>(extra), category);
        }
        if (acEndOfBlock) {
            bits.put(0, 1);
        }
    }
    bits.finish();
}

// A baseline grey JPEG whose 8 x 8 blocks are each one flat grey, given as blockGreys row by row
// from the top. A flat block has only its DC term, so the encoder needs no transform.
Bytes greyJpeg(int blocksWide, int blocksHigh, const std::vector<int>& blockGreys) {
    Bytes out = greyJpegHeader(0xC0, blocksWide * 8, blocksHigh * 8);
    putGreyScanHeader(out, 0, 63);
    putFlatBlocks(out, blockGreys, true);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// The same picture as a progressive JPEG: a first scan of the DC terms alone, then a scan of the
// AC terms 1-63 in which every block is just end-of-block.
Bytes progressiveGreyJpeg(int blocksWide, int blocksHigh, const std::vector<int>& blockGreys) {
    Bytes out = greyJpegHeader(0xC2, blocksWide * 8, blocksHigh * 8);
    putGreyScanHeader(out, 0, 0);
    putFlatBlocks(out, blockGreys, false);
    putGreyScanHeader(out, 1, 63);
    BitWriter bits(out);
    for (std::size_t block = 0; block < blockGreys.size(); ++block) {
        bits.put(0, 1);
    }
    bits.finish();
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// The 16 x 16 grey JPEG with one more Huffman table, in a slot no scan uses, listing 257 codes
// where JPEG allows 256: two 15 bits long and 255 of 16 bits, a complete set of lengths otherwise.
Bytes oversizedHuffmanTableJpeg() {
    Bytes picture = greyJpeg(2, 2, greyJpegBlocks);
    Bytes table = {0x11, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 255};
    for (int code = 0; code < 257; ++code) {
        table.push_back(static_cast<unsigned char>(code));
    }
    Bytes segment;
    putSegment(segment, 0xC4, table);
    // Right after the start-of-image marker.
    picture.insert(picture.begin() + 2, segment.begin(), segment.end());
    return picture;
}

// A 16 x 16 baseline grey JPEG whose scan names DC table 1, which the file never defines, and the
// AC table that codes end-of-block as the bit 0. A decoder that starts its tables empty reads no
// bits for the missing table's DC terms, so every block is flat mid-grey.
Bytes undefinedTableJpeg() {
    Bytes out = greyJpegHeader(0xC0, 16, 16);
    putSegment(out, 0xDA, {1, 1, 0x10, 0, 63, 0});
    BitWriter bits(out);
    for (int block = 0; block < 4; ++block) {
        bits.put(0, 1);
    }
    bits.finish();
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

// The 16 x 16 grey JPEG without its end-of-image marker, as a file cut short ends.
Bytes withoutEndMarkerJpeg() {
    Bytes picture = greyJpeg(2, 2, greyJpegBlocks);
    picture.resize(picture.size() - 2);
    return picture;
}

// The 16 x 16 grey JPEG with a marker that JPEG leaves undefined (0xFF 0x5F) after its scan's
// data, as a changed byte in the data makes one.
Bytes unknownMarkerJpeg() {
    Bytes picture = greyJpeg(2, 2, greyJpegBlocks);
    picture.insert(picture.end() - 2, {0xFF, 0x5F});
    return picture;
}

// A baseline grey JPEG header of width x height whose scan holds no data at all: a decoder that
// reads on takes the missing bits as zeros, which this file's tables decode as flat mid-grey
// blocks, so 200 bytes make it fill width x height pixels.
Bytes emptyScanJpeg(int width, int height) {
    Bytes out = greyJpegHeader(0xC0, width, height);
    putGreyScanHeader(out, 0, 63);
    out.insert(out.end(), {0xFF, 0xD9});
    return out;
}

void appendBytes(void* context, void* data, int size) {
    auto* bytes = static_cast<Bytes*>(context);
    auto* first = static_cast<unsigned char*>(data);
    bytes->insert(bytes->end(), first, first + size);
}

// A valid 8 x 8 PNG cut off half-way, in the middle of its image data.
Bytes truncatedPng() {
    Bytes png;
    Bytes pixels = patternPixels(8, 8, 3);
    stbi_write_png_to_func(appendBytes, &png, 8, 8, 3, pixels.data(), 8 * 3);
    png.resize(png.size() / 2);
    return png;
}

void putBigEndian32(Bytes& out, unsigned long value) {
    for (int shift = 24; shift >= 0; shift -= 8) {
        out.push_back(static_cast<unsigned char>(value >> shift));
    }
}

// The bytes of one PNG chunk: length, type, data and the CRC-32 of type and data.
Bytes pngChunk(const char* type, const Bytes& data) {
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    unsigned long crc = 0xFFFFFFFFul;
    for (unsigned char byte : typed) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc >> 1) ^ (0xEDB88320ul & (0ul - (crc & 1ul)));
        }
    }
    Bytes chunk;
    putBigEndian32(chunk, data.size());
    chunk.insert(chunk.end(), typed.begin(), typed.end());
    putBigEndian32(chunk, crc ^ 0xFFFFFFFFul);
    return chunk;
}

void putBigEndian16(Bytes& out, unsigned value) {
    out.push_back(static_cast<unsigned char>(value >> 8));
    out.push_back(static_cast<unsigned char>(value));
}

// A zlib stream holding data in stored (uncompressed) deflate blocks, so no compressor is needed.
Bytes storedZlib(const Bytes& data) {
    // No preset dictionary, the fastest level; the pair is a multiple of 31 as zlib requires.
    Bytes out = {0x78, 0x01};
    constexpr std::size_t blockLimit = 65535;
    std::size_t offset = 0;
    do {
        std::size_t length = std::min(blockLimit, data.size() - offset);
        bool last = offset + length == data.size();
        out.push_back(last ? 1 : 0);
        out.push_back(static_cast<unsigned char>(length));
        out.push_back(static_cast<unsigned char>(length >> 8));
        out.push_back(static_cast<unsigned char>(~length));
        out.push_back(static_cast<unsigned char>(~length >> 8));
        out.insert(out.end(), data.begin() + static_cast<std::ptrdiff_t>(offset),
                   data.begin() + static_cast<std::ptrdiff_t>(offset + length));
        offset += length;
    } while (offset < data.size());
    unsigned long a = 1;
    unsigned long b = 0;
    for (unsigned char byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    putBigEndian32(out, (b << 16) | a);
    return out;
}

// One PNG pixel's samples, each 8 or 16 bits wide.
using PngPixel = std::vector<unsigned>;

enum class Interlace { None, Adam7 };

// A PNG of width x height pixels (pixelAt(x, y), rows from the top) with the given bit depth and
// colour type (2 RGB, 4 grey+alpha, 6 RGBA), every scanline unfiltered. Adam7 stores the image as
// seven reduced images, each a grid of pixels with its own start and step; the writer in
// stb_image_write makes neither 16-bit, grey+alpha nor interlaced files.
// A PNG may hold image-data chunks of length zero; leadingEmptyData puts one before the data.
template <typename PixelAt>
Bytes handmadePng(int width, int height, int bitDepth, int colourType, Interlace interlace,
                  PixelAt pixelAt, bool leadingEmptyData = false) {
    struct Pass {
        int x0, y0, dx, dy;
    };
    const std::vector<Pass> passes =
        interlace == Interlace::None
            ? std::vector<Pass>{{0, 0, 1, 1}}
            : std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    Bytes scanlines;
    for (const Pass& pass : passes) {
        // An empty reduced image has no scanlines, not even their filter bytes.
        if (pass.x0 >= width || pass.y0 >= height) {
            continue;
        }
        for (int y = pass.y0; y < height; y += pass.dy) {
            scanlines.push_back(0);
            for (int x = pass.x0; x < width; x += pass.dx) {
                for (unsigned sample : pixelAt(x, y)) {
                    if (bitDepth == 16) {
                        putBigEndian16(scanlines, sample);
                    } else {
                        scanlines.push_back(static_cast<unsigned char>(sample));
                    }
                }
            }
        }
    }
    Bytes header;
    putBigEndian32(header, static_cast<unsigned long>(width));
    putBigEndian32(header, static_cast<unsigned long>(height));
    header.insert(header.end(),
                  {static_cast<unsigned char>(bitDepth), static_cast<unsigned char>(colourType), 0,
                   0, static_cast<unsigned char>(interlace == Interlace::Adam7)});
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<Bytes> chunks = {pngChunk("IHDR", header)};
    if (leadingEmptyData) {
        chunks.push_back(pngChunk("IDAT", {}));
    }
    chunks.push_back(pngChunk("IDAT", storedZlib(scanlines)));
    chunks.push_back(pngChunk("IEND", {}));
    for (const Bytes& chunk : chunks) {
        png.insert(png.end(), chunk.begin(), chunk.end());
    }
    return png;
}

PngPixel patternRgb(int x, int y) {
    return {patternChannel(x, y, 0), patternChannel(x, y, 1), patternChannel(x, y, 2)};
}

bool writeHandmadePngs(const std::string& folder) {
    // 16-bit samples of v x 257 keep v exactly in their high byte.
    auto wideRgb = [](int x, int y) {
        PngPixel pixel = patternRgb(x, y);
        for (unsigned& sample : pixel) {
            sample *= 257;
        }
        return pixel;
    };
    auto greyAlpha = [](int x, int y) {
        return PngPixel{patternChannel(x, y, 0), patternAlpha(x, y)};
    };
    return writeFile(folder + "rgb16_3x2.png",
                     handmadePng(3, 2, 16, 2, Interlace::None, wideRgb)) &&
           writeFile(folder + "grey_alpha_3x2.png",
                     handmadePng(3, 2, 8, 4, Interlace::None, greyAlpha)) &&
           writeFile(folder + "interlaced_9x5.png",
                     handmadePng(9, 5, 8, 2, Interlace::Adam7, patternRgb)) &&
           writeFile(folder + "empty_data_chunk_first_3x2.png",
                     handmadePng(3, 2, 8, 2, Interlace::None, patternRgb, true));
}

// The 3 x 2 pattern with a comment chunk before its image data, whose text holds the bytes that
// open a JPEG Huffman table segment listing 16 x 255 codes: in a PNG, they are only text.
Bytes jpegTableBytesInCommentPng() {
    Bytes png = handmadePng(3, 2, 8, 2, Interlace::None, patternRgb);
    Bytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0xFF, 0xC4, 0x00, 0x13, 0x00};
    text.insert(text.end(), 16, 0xFF);
    Bytes chunk = pngChunk("tEXt", text);
    // After the signature and the header chunk.
    png.insert(png.begin() + 8 + 25, chunk.begin(), chunk.end());
    return png;
}

// A PNG signature and header claiming side x side 8-bit grey pixels, and no image data: 33 bytes
// whose header alone asks for side x side bytes of pixels.
Bytes hugeHeaderPng(unsigned long side) {
    Bytes header;
    putBigEndian32(header, side);
    putBigEndian32(header, side);
    header.insert(header.end(), {8, 0, 0, 0, 0});
    Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes chunk = pngChunk("IHDR", header);
    png.insert(png.end(), chunk.begin(), chunk.end());
    return png;
}

// A 1 x 1 GIF of one red pixel. stb_image_write has no GIF writer, so the bytes are spelled out:
// header, a two-colour table, an image descriptor, and the LZW codes clear (4), 0, end (5) packed
// three bits each, least significant first, into 0x44 0x01.
Bytes redPixelGif() {
    return {'G', 'I',  'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0xFF, 0,    0, 0,   0,
            0,   0x2C, 0,   0,   0,   0,   1, 0, 1, 0, 0,    2, 2, 0x44, 0x01, 0, 0x3B};
}

bool writeOtherFormats(const std::string& folder) {
    Bytes pixels = patternPixels(2, 2, 3);
    return stbi_write_bmp((folder + "bmp_named.png").c_str(), 2, 2, 3, pixels.data()) != 0 &&
           stbi_write_tga((folder + "tga_named.jpg").c_str(), 2, 2, 3, pixels.data()) != 0 &&
           writeFile(folder + "gif_named.png", redPixelGif());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: draw_test_fixtures FOLDER\n";
        return 1;
    }
    const std::string folder = std::string(argv[1]) + "/";
    // Rows of 3, 9 and 15 bytes, none a multiple of GL's default unpack alignment of 4.
    bool written =
        writePattern(folder + "rgb_1x4.png", 1, 4, 3) &&
        writePattern(folder + "rgb_3x2.png", 3, 2, 3) &&
        writePattern(folder + "rgb_5x3.png", 5, 3, 3) &&
        writePattern(folder + "rgba_3x2.png", 3, 2, 4) &&
        writePattern(folder + "rgb_1x1.png", 1, 1, 3) &&
        writeFile(folder + "grey_16x16.jpg", greyJpeg(2, 2, greyJpegBlocks)) &&
        writeFile(folder + "grey_progressive_16x16.jpg",
                  progressiveGreyJpeg(2, 2, greyJpegBlocks)) &&
        // One pixel wider than llvmpipe's largest texture, 8192 rows high: decoded,
        // it would take 400 MB.
        writeFile(folder + "empty_scan_16385x8192.jpg", emptyScanJpeg(16385, 8192)) &&
        writeFile(folder + "huffman_table_257_codes.jpg", oversizedHuffmanTableJpeg()) &&
        writeFile(folder + "undefined_huffman_table_16x16.jpg", undefinedTableJpeg()) &&
        writeFile(folder + "grey_16x16_without_end_marker.jpg", withoutEndMarkerJpeg()) &&
        writeFile(folder + "unknown_marker_16x16.jpg", unknownMarkerJpeg()) &&
        writeHandmadePngs(folder) && writeFile(folder + "truncated.png", truncatedPng()) &&
        writeFile(folder + "jpeg_table_bytes_in_comment_3x2.png", jpegTableBytesInCommentPng()) &&
        writeFile(folder + "huge_header.png", hugeHeaderPng(32768)) && writeOtherFormats(folder);
    if (!written) {
        std::cerr << "cannot write the fixtures into " << folder << '\n';
        return 1;
    }
    return 0;
}
