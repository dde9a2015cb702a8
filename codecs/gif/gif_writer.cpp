/*
 * Encodes a packed DIB as a complete GIF in memory and then hands the bytes to a file or a stream.
 * bEncodeDibAsGif first reduces deep sources to a palette; bEncodeEightBit then checks the bitmap,
 * writes header, colour table and image descriptor, and feeds the pixels to CGifLzwEncoder. The
 * two saving functions differ in their target and in how they match the transparent colour. Both
 * encode before they write, so a refused bitmap never opens the file or touches the stream.
 */
#include "codecs/gif/gif_writer.h"

#include <cstdlib>
#include <cstring>

#include "codecs/dib/global_block.h"
#include "codecs/dib/packed_dib_layout.h"
#include "codecs/dib/reduce_dib_colours.h"
#include "codecs/gif/gif_lzw_encoder.h"
#include "foundation/replacing_file.h"
#include "foundation/stream_holder.h"
#include "platform/win32/gdi_types.h"

namespace {

constexpr uint32_t kMaxColours = 256;

void Put16(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

// The first entry of the colour, exact or (nearest) the closest by the sum of channel
// differences; -1 when there is none.
int32_t nFindColour(const RGBQUAD* table, uint32_t count, COLORREF colour, bool nearest) {
    const int32_t r = colour & 0xFF;
    const int32_t g = (colour >> 8) & 0xFF;
    const int32_t b = (colour >> 16) & 0xFF;
    int32_t best = -1;
    // Above the largest possible distance, 3 * 255 = 765, so the first entry of a non-empty table
    // always becomes the first candidate.
    int32_t bestDistance = 1 << 30;
    for (uint32_t i = 0; i < count; ++i) {
        const int32_t distance = std::abs(table[i].rgbRed - r) + std::abs(table[i].rgbGreen - g) +
                                 std::abs(table[i].rgbBlue - b);
        if (distance < bestDistance) {
            best = int32_t(i);
            bestDistance = distance;
            if (distance == 0) break;
        }
    }
    return nearest || bestDistance == 0 ? best : -1;
}

bool bEncodeEightBit(const uint8_t* dib, uint64_t blockBytes, bool transparent, COLORREF colour,
                     bool nearest, std::vector<uint8_t>& out) {
    STPackedDibLayout layout{};
    if (!bReadPackedDibLayout(dib, blockBytes, &layout) || !bHasWholeRows(layout, blockBytes))
        return false;
    const BITMAPINFOHEADER& header = *layout.pHeader;
    // Width and height go into 16-bit fields, hence the limit of 65535.
    if (header.biBitCount != 8 || header.biCompression != BI_RGB || header.biWidth > 0xFFFF ||
        layout.nRows > 0xFFFF)
        return false;
    const uint32_t colours = header.biClrUsed != 0 ? header.biClrUsed : kMaxColours;
    // More entries than 8 bits can index would not fit the 3-bit size fields.
    if (colours > kMaxColours) return false;
    const auto* table = reinterpret_cast<const RGBQUAD*>(dib + header.biSize);
    // GIF colour tables hold a power of two entries: 5 colours give bits 3 and 8 entries, of which
    // the last three are written as black.
    uint32_t bits = 1;
    while ((1u << bits) < colours)
        ++bits;
    const uint32_t entries = 1u << bits;
    const uint32_t width = uint32_t(header.biWidth);
    const uint32_t height = uint32_t(layout.nRows);
    const uint8_t* rows = dib + layout.nPixelOffset;
    // All indexes are checked before the output is cleared, so a failure leaves the caller's
    // vector as it was.
    for (uint32_t y = 0; y < height; ++y) {
        const uint8_t* row = rows + y * layout.nStride;
        for (uint32_t x = 0; x < width; ++x) {
            if (row[x] >= entries) return false;  // would be a code at or past the clear code
        }
    }
    const int32_t key = transparent ? nFindColour(table, colours, colour, nearest) : -1;

    out.clear();
    // Only an estimate of half a byte per pixel; the vector still grows if the codes need more.
    out.reserve(size_t(width) * height / 2 + 1024);
    const char* signature = transparent ? "GIF89a" : "GIF87a";
    out.insert(out.end(), signature, signature + 6);
    Put16(out, width);
    Put16(out, height);
    // The flag for a global table, then colour resolution and table size, each stored less one:
    // 256 colours give bits 8 and the byte 0xF7.
    out.push_back(static_cast<uint8_t>(0x80 | ((bits - 1) << 4) | (bits - 1)));
    out.push_back(0);
    out.push_back(0);
    for (uint32_t i = 0; i < entries; ++i) {
        const RGBQUAD entry = i < colours ? table[i] : RGBQUAD{0, 0, 0, 0};
        out.insert(out.end(), {entry.rgbRed, entry.rgbGreen, entry.rgbBlue});
    }
    // Graphic control extension: four data bytes with just the transparency flag set and no delay,
    // then the terminator. Without a matching entry it is left out, though the signature stays
    // GIF89a.
    if (key >= 0) out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, uint8_t(key), 0});
    out.push_back(0x2C);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, width);
    Put16(out, height);
    out.push_back(0);
    // The format's smallest code size is 2, even for a two-colour table.
    const int32_t codeSize = bits < 2 ? 2 : int32_t(bits);
    out.push_back(static_cast<uint8_t>(codeSize));
    CGifLzwEncoder encoder(out, codeSize);
    // The top row first: the last in memory unless the DIB is top-down.
    for (uint32_t k = 0; k < height; ++k) {
        const uint32_t y = layout.bTopDown ? k : height - 1 - k;
        const uint8_t* row = rows + y * layout.nStride;
        for (uint32_t x = 0; x < width; ++x)
            encoder.EncodePixel(row[x]);
    }
    encoder.End();
    out.push_back(0x3B);
    return true;
}

}  // namespace

bool bEncodeDibAsGif(HGLOBAL dib, int32_t colours, bool transparent, COLORREF transparentColour,
                     bool nearestColour, std::vector<uint8_t>* out) {
    if (dib == nullptr || out == nullptr) return false;
    if (colours < 8 || colours > 256) colours = 256;
    // Declared outside the inner block because source may refer to its memory until the encoding
    // ends.
    CGlobalBlock reduced;
    HGLOBAL source = dib;
    {
        CGlobalLock lock(dib);
        STPackedDibLayout layout{};
        if (!bReadPackedDibLayout(lock.pData(), lock.nSize(), &layout)) return false;
        // Lower depths pass unreduced, and bEncodeEightBit then refuses all but 8.
        if (layout.pHeader->biBitCount >= 24) {
            reduced.Reset(hReduceDibColors(dib, colours, transparentColour));
            if (reduced.hGet() == nullptr) return false;
            source = reduced.hGet();
        }
    }
    CGlobalLock lock(source);
    return lock.pData() != nullptr && bEncodeEightBit(lock.pData(), lock.nSize(), transparent,
                                                      transparentColour, nearestColour, *out);
}

bool bSaveDibAsGifFile(HGLOBAL dib, LPCWSTR fileName, int32_t colours, bool transparent,
                       COLORREF transparentColour, CXError* error) {
    std::vector<uint8_t> bytes;
    if (fileName == nullptr ||
        !bEncodeDibAsGif(dib, colours, transparent, transparentColour, false, &bytes))
        return false;
    CReplacingFile file;
    if (!file.bOpen(fileName, error)) return false;
    if (!file.pGetStream()->bWrite(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr))
        return false;
    return file.bCommit(error);
}

bool bWriteDibAsGif(HGLOBAL dib, CStreamHolder* stream, int32_t colours, bool transparent,
                    COLORREF transparentColour) {
    std::vector<uint8_t> bytes;
    if (stream == nullptr ||
        !bEncodeDibAsGif(dib, colours, transparent, transparentColour, true, &bytes))
        return false;
    return stream->bWrite(bytes.data(), static_cast<uint32_t>(bytes.size()), nullptr) &&
           stream->bFlush();
}
