#include "gpu/image_file.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <fstream>

namespace {

using Bytes = std::vector<unsigned char>;

// A byte of the file, or 0 past its end, which is what the decoder reads there.
unsigned long byteAt(const Bytes& file, std::size_t offset) {
    return offset < file.size() ? file[offset] : 0;
}

// The code of the marker at offset, which must be a 0xFF, after any fill bytes 0xFF, moving
// offset past it; -1 where the file holds data or ends instead.
int readMarker(const Bytes& file, std::size_t& offset) {
    if (byteAt(file, offset) != 0xFF) {
        return -1;
    }
    while (offset < file.size() && file[offset] == 0xFF) {
        ++offset;
    }
    return offset < file.size() ? file[offset++] : -1;
}

// JPEG allows at most 256 codes in one Huffman table, and the decoder's arrays hold no more, but
// it does not check the count a table header gives. Every table the decoder reads starts right
// after the bytes FF C4 (fill bytes 0xFF may come before them), so every such pair in the file is
// read as a table segment, as the decoder would read it; a pair inside another segment is checked
// too, which can refuse a file the decoder would have read safely but never lets one through.
// Only a file that starts as a JPEG reaches the JPEG decoder: in a PNG's compressed data the pair
// comes up by chance, and it means nothing there.
bool huffmanTablesFit(const Bytes& file) {
    std::size_t start = 0;
    if (readMarker(file, start) != 0xD8) {
        return true;
    }
    for (std::size_t marker = 0; marker + 1 < file.size(); ++marker) {
        if (file[marker] != 0xFF || file[marker + 1] != 0xC4) {
            continue;
        }
        long remaining =
            static_cast<long>((byteAt(file, marker + 2) << 8) | byteAt(file, marker + 3)) - 2;
        std::size_t table = marker + 4;
        while (remaining > 0 && table < file.size()) {
            unsigned long tableClass = byteAt(file, table) >> 4;
            unsigned long tableSlot = byteAt(file, table) & 15;
            // The decoder stops at a header naming no table of its own.
            if (tableClass > 1 || tableSlot > 3) {
                break;
            }
            long codes = 0;
            for (std::size_t length = 1; length <= 16; ++length) {
                codes += static_cast<long>(byteAt(file, table + length));
            }
            if (codes > 256) {
                return false;
            }
            table += 17 + static_cast<std::size_t>(codes);
            remaining -= 17 + codes;
        }
    }
    return true;
}

bool isRestartMarker(int marker) {
    return marker >= 0xD0 && marker <= 0xD7;
}

// Table, restart-interval, application and comment segments, which the decoder reads or skips
// wherever they come.
bool isTableOrDataSegment(int marker) {
    return marker == 0xC4 || marker == 0xDB || marker == 0xDD ||
           (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
}

// Moves offset past the coded data of a scan, to the first marker other than a restart marker
// inside it (0xFF 0x00 is a data byte 0xFF); false when the file ends first.
bool skipCodedData(const Bytes& file, std::size_t& offset) {
    while (offset < file.size()) {
        if (file[offset] != 0xFF) {
            ++offset;
            continue;
        }
        std::size_t next = offset;
        int marker = readMarker(file, next);
        if (marker != 0 && !isRestartMarker(marker)) {
            return marker >= 0;
        }
        offset = next;
    }
    return false;
}

// A JPEG is walked as the decoder reads it: the start-of-image marker, segments of the lengths
// they give, one frame header (baseline, extended or progressive) before the first scan, and each
// scan's coded data up to the next marker, until the end-of-image marker. stb_image 2.27
// refuses a file that ends before that marker or holds a marker it does not know there; 2.30
// stops at either and returns what it decoded so far, the rest of the picture zeros. A file
// cut short or a marker mangled (as a fuzzer found) must be refused whichever decoder the program
// was built with, so such a file is refused here. What follows the end-of-image marker is left
// alone, as the decoder leaves it; a file that does not start as a JPEG is left to the decoder.
bool jpegEndsWhole(const Bytes& file) {
    std::size_t offset = 0;
    if (readMarker(file, offset) != 0xD8) {
        return true;
    }
    bool framed = false;
    bool scanned = false;
    for (;;) {
        int marker = readMarker(file, offset);
        if (marker == 0xD9) {
            return true;
        }
        // A restart marker may follow a scan's data.
        if (scanned && isRestartMarker(marker)) {
            continue;
        }
        // One frame header, before the first scan header; the number of lines after a scan.
        bool frame = marker >= 0xC0 && marker <= 0xC2;
        bool known = isTableOrDataSegment(marker) || (frame && !framed) ||
                     (marker == 0xDA && framed) || (marker == 0xDC && scanned);
        if (!known) {
            return false;
        }
        std::size_t length = (byteAt(file, offset) << 8) | byteAt(file, offset + 1);
        if (length < 2 || length > file.size() - offset) {
            return false;
        }
        offset += length;
        framed = framed || frame;
        if (marker == 0xDA) {
            scanned = true;
            if (!skipCodedData(file, offset)) {
                return false;
            }
        }
    }
}

constexpr unsigned char pngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// Copies a PNG chunk by chunk, leaving out the IDAT chunks of length zero, even one whose CRC the
// end of the file cuts off; from the first chunk whose data runs past the end, the rest is copied
// as it is.
Bytes withoutEmptyPngDataChunks(const Bytes& file) {
    if (file.size() < sizeof pngSignature ||
        std::memcmp(file.data(), pngSignature, sizeof pngSignature) != 0) {
        return file;
    }
    Bytes kept(file.begin(), file.begin() + sizeof pngSignature);
    std::size_t chunk = sizeof pngSignature;
    // A chunk is its length and type (8 bytes), its data, and a 4-byte CRC.
    while (chunk + 8 <= file.size()) {
        unsigned long length = (byteAt(file, chunk) << 24) | (byteAt(file, chunk + 1) << 16) |
                               (byteAt(file, chunk + 2) << 8) | byteAt(file, chunk + 3);
        if (length > file.size() - chunk - 8) {
            break;
        }
        std::size_t whole = std::min<std::size_t>(12 + length, file.size() - chunk);
        auto first = file.begin() + static_cast<std::ptrdiff_t>(chunk);
        if (length != 0 || std::memcmp(&file[chunk + 4], "IDAT", 4) != 0) {
            kept.insert(kept.end(), first, first + static_cast<std::ptrdiff_t>(whole));
        }
        chunk += whole;
    }
    kept.insert(kept.end(), file.begin() + static_cast<std::ptrdiff_t>(chunk), file.end());
    return kept;
}

}  // namespace

std::vector<unsigned char> readImageForDecoder(const char* path) {
    // Read through the stream, which turns a failed read (of a directory, say) into its bad
    // state; the stream buffer's own iterators would throw instead.
    std::ifstream stream(path, std::ios::binary);
    Bytes file;
    // On the heap: a page's whole stack may be smaller than one block.
    std::vector<char> block(1 << 16);
    do {
        stream.read(block.data(), static_cast<std::streamsize>(block.size()));
        file.insert(file.end(), block.begin(), block.begin() + stream.gcount());
    } while (stream && file.size() <= static_cast<std::size_t>(INT_MAX));
    if (stream.bad() || file.size() > static_cast<std::size_t>(INT_MAX) ||
        !huffmanTablesFit(file) || !jpegEndsWhole(file)) {
        return {};
    }
    return withoutEmptyPngDataChunks(file);
}
