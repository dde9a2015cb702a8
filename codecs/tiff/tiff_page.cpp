/*
 * Turns the current TIFF directory into a bottom-up DIB. bDecodeTiffPage reads the tags once, lets
 * ChooseFrame settle the pixel depth, table size and reading route, then fills a header block and
 * a pixel block of its own. The pixels come either from libtiff's RGBA reader or straight from the
 * strips. Both blocks are handed to the data object only after the pixels were read, so a failure
 * on the way leaves the object untouched.
 */
#include "codecs/tiff/tiff_page.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "image/byte_block.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"

namespace {

struct STTiffFrame {
    uint16_t nBits = 8;
    uint32_t nColours = 0;  // colour-table entries
    bool bRgba = false;     // through the RGBA reader
};

struct STPageTags {
    uint32_t nWidth = 0;
    uint32_t nHeight = 0;
    uint16_t nSamples = 1;
    uint16_t nBits = 1;
    uint32_t nRowsPerStrip = 0xFFFFFFFF;
    uint16_t nPhotometric = 0;
    uint16_t nExtra = 0;
};

// TIFFGetField leaves its out-value alone when a tag is absent, so the defaults in STPageTags
// stand for missing tags.
STPageTags ReadTags(TIFF* tiff) {
    STPageTags tags;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &tags.nWidth);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &tags.nHeight);
    TIFFGetField(tiff, TIFFTAG_SAMPLESPERPIXEL, &tags.nSamples);
    TIFFGetField(tiff, TIFFTAG_BITSPERSAMPLE, &tags.nBits);
    TIFFGetField(tiff, TIFFTAG_ROWSPERSTRIP, &tags.nRowsPerStrip);
    TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &tags.nPhotometric);
    uint16_t* kinds = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_EXTRASAMPLES, &tags.nExtra, &kinds)) tags.nExtra = 0;
    return tags;
}

// Gives bits per pixel, colour-table entries and the reading route, in that order. An 8-bit RGB
// page gives 24 bits without a table through the RGBA reader; a 1-bit grey page gives 1 bit with 2
// entries, and a 4-bit palette page 4 bits with 16 entries, both from the strips.
STTiffFrame ChooseFrame(const STPageTags& t) {
    const uint16_t p = t.nPhotometric;
    if ((p == PHOTOMETRIC_RGB && t.nBits >= 8) || p == PHOTOMETRIC_SEPARATED ||
        p == PHOTOMETRIC_YCBCR || p == PHOTOMETRIC_LOGLUV) {
        return {24, 0, true};
    }
    if (p <= PHOTOMETRIC_MINISBLACK) {
        if (t.nBits == 1) return {1, 2, false};
        if (t.nBits == 16) return {16, 0, false};
        return {8, 256, false};
    }
    if (t.nBits == 4) return {4, 16, false};
    return {8, 256, false};
}

// The frame's colour table: grey ramps for grey pages, the colour map for palette pages,
// black otherwise.
void FillTable(TIFF* tiff, const STPageTags& t, RGBQUAD* table, uint32_t count) {
    const uint16_t p = t.nPhotometric;
    if (p <= PHOTOMETRIC_MINISBLACK && (t.nBits == 1 || t.nBits == 8)) {
        // With 256 entries top is 255, so entry i is grey level i, or 255 - i when zero means
        // white. With 2 entries top is 1 and the levels are 0 and 255. ChooseFrame gives 2 or 256
        // entries for these depths, so top is never zero.
        const uint32_t top = count - 1;
        for (uint32_t i = 0; i < count; ++i) {
            const uint8_t level =
                static_cast<uint8_t>((p == PHOTOMETRIC_MINISBLACK ? i : top - i) * 255 / top);
            table[i] = {level, level, level, 0};
        }
        return;
    }
    if (p != PHOTOMETRIC_PALETTE) return;
    uint16_t *red = nullptr, *green = nullptr, *blue = nullptr;
    if (!TIFFGetField(tiff, TIFFTAG_COLORMAP, &red, &green, &blue) || !red || !green || !blue)
        return;
    // libtiff holds 2^bits entries a channel; the table takes at most its own count.
    const uint32_t entries = t.nBits >= 16 ? count : std::min<uint32_t>(count, 1u << t.nBits);
    // The map's values are 16 bits wide, but some files store 0 to 255 in them. A map without a
    // value above 255 is taken as it is; one larger value makes the whole map count as 16-bit, and
    // 32896 then becomes 128.
    bool wide = false;
    for (uint32_t i = 0; i < entries && !wide; ++i)
        wide = red[i] > 255 || green[i] > 255 || blue[i] > 255;
    auto scale = [wide](uint16_t v) {
        return static_cast<uint8_t>(wide ? uint32_t{v} * 255 / 65535 : v);
    };
    for (uint32_t i = 0; i < entries; ++i)
        table[i] = {scale(blue[i]), scale(green[i]), scale(red[i]), 0};
}

struct STTiffFree {
    void operator()(void* p) const { _TIFFfree(p); }
};

// Needs 4 bytes per pixel for libtiff's raster beside the 24-bit rows it fills.
bool bReadRgba(TIFF* tiff, const STPageTags& t, uint8_t* bits, uint64_t stride) {
    const uint64_t words = uint64_t{t.nWidth} * t.nHeight;
    std::unique_ptr<uint32_t, STTiffFree> raster(
        static_cast<uint32_t*>(_TIFFmalloc(static_cast<tmsize_t>(words * 4))));
    if (!raster) return false;
    // The last argument makes libtiff stop at the first decoding error, so a damaged page is
    // refused instead of being kept in part.
    if (!TIFFReadRGBAImage(tiff, t.nWidth, t.nHeight, raster.get(), 1)) return false;
    // The raster's first row is the bottom one, as in the block.
    for (uint32_t r = 0; r < t.nHeight; ++r) {
        const uint32_t* in = raster.get() + uint64_t{r} * t.nWidth;
        uint8_t* out = bits + r * stride;
        for (uint32_t x = 0; x < t.nWidth; ++x, out += 3) {
            // DIB pixels are stored blue, green, red; the raster's alpha is dropped.
            out[0] = static_cast<uint8_t>(TIFFGetB(in[x]));
            out[1] = static_cast<uint8_t>(TIFFGetG(in[x]));
            out[2] = static_cast<uint8_t>(TIFFGetR(in[x]));
        }
    }
    return true;
}

// Copies the decoded strips row by row, turning the page upside down on the way. Tiled pages are
// refused, as the strip calls do not apply to them.
bool bReadStrips(TIFF* tiff, const STPageTags& t, uint8_t* bits, uint64_t stride) {
    if (TIFFIsTiled(tiff)) return false;
    // Source rows are packed to whole bytes, not to 4 bytes as the DIB rows are: 10 pixels of 1
    // bit take 2 bytes here and 4 in the block.
    const uint64_t rowBytes = (uint64_t{t.nSamples} * t.nBits * t.nWidth + 7) / 8;
    // Extra samples are dropped from whole-byte samples; they cannot be all of them.
    const uint32_t sampleBytes = t.nBits / 8;
    if (t.nExtra > 0 && (t.nExtra >= t.nSamples || sampleBytes == 0 || t.nBits % 8 != 0))
        return false;
    const tmsize_t stripSize = TIFFStripSize(tiff);
    if (stripSize <= 0) return false;
    std::unique_ptr<uint8_t, STTiffFree> buffer(static_cast<uint8_t*>(_TIFFmalloc(stripSize)));
    if (!buffer) return false;
    // Kept in 64 bits so that the row counter cannot wrap: with the default of 0xFFFFFFFF the
    // first strip covers the page and the next step ends the loop.
    const uint64_t perStrip = t.nRowsPerStrip == 0 ? t.nHeight : t.nRowsPerStrip;
    for (uint64_t row = 0; row < t.nHeight; row += perStrip) {
        const uint64_t k = std::min<uint64_t>(perStrip, t.nHeight - row);
        // The module's rows must fit what libtiff decodes into the buffer.
        if (k * rowBytes > static_cast<uint64_t>(stripSize)) return false;
        const uint32_t strip = TIFFComputeStrip(tiff, static_cast<uint32_t>(row), 0);
        // The last strip may be shorter: 100 rows at 32 per strip are read as 32, 32, 32 and 4.
        // Only the bytes of the rows still needed are asked for.
        if (TIFFReadEncodedStrip(tiff, strip, buffer.get(), static_cast<tmsize_t>(k * rowBytes)) ==
            -1) {
            return false;
        }
        for (uint64_t j = 0; j < k; ++j) {
            const uint8_t* in = buffer.get() + j * rowBytes;
            // For a page 100 rows high, row 0 goes to row 99 of the block.
            uint8_t* out = bits + (t.nHeight - 1 - (row + j)) * stride;
            if (t.nExtra == 0) {
                std::memcpy(out, in, std::min(rowBytes, stride));
                continue;
            }
            // The colour samples come first in a pixel and the extra ones after them. Grey with
            // one extra 8-bit sample has keep 1 and pixel 2, so output byte x is input byte 2x.
            // The stride test in the loop keeps the writes within the row.
            const uint64_t keep = static_cast<uint64_t>(t.nSamples - t.nExtra) * sampleBytes;
            const uint64_t pixel = uint64_t{t.nSamples} * sampleBytes;
            for (uint64_t x = 0, o = 0; x < t.nWidth && o + keep <= stride; ++x, o += keep)
                std::memcpy(out + o, in + x * pixel, keep);
        }
    }
    return true;
}

}  // namespace

int32_t nTiffPixelsPerMetre(float dotsPerInch) {
    // Clamped before the integer conversion: NaN and huge values are no resolution.
    if (!(dotsPerInch > 0.0f) || dotsPerInch > 1.0e7f) return 0;
    // Works in tenths of a dot, with an inch as 254 tenths of a millimetre; adding half the
    // divisor rounds to nearest. For 72 dpi this is 1440254 / 508 = 2835. The upper limit above
    // keeps the result within 32 bits.
    const int64_t tenths = static_cast<int64_t>(dotsPerInch * 10.0f);
    return static_cast<int32_t>((tenths * 1000 * 2 + 254) / (2 * 254));
}

uint64_t nTiffPagePixels(TIFF* tiff) {
    uint32_t width = 0, height = 0;
    TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
    TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
    return uint64_t{width} * height;
}

bool bDecodeTiffPage(TIFF* tiff, CDibData* data) {
    const STPageTags tags = ReadTags(tiff);
    // The sides must fit the signed header fields, and the product is formed in 64 bits so that it
    // cannot wrap before it is compared.
    if (tags.nWidth == 0 || tags.nHeight == 0 || tags.nWidth > INT32_MAX ||
        tags.nHeight > INT32_MAX || uint64_t{tags.nWidth} * tags.nHeight > kMaxDibPixels) {
        return false;
    }
    const STTiffFrame frame = ChooseFrame(tags);
    // Rounds a row up to whole 32-bit units: 10 pixels of 24 bits are 240 bits, hence 32 bytes.
    const uint64_t stride = (uint64_t{tags.nWidth} * frame.nBits + 31) / 32 * 4;
    const uint64_t bitsBytes = stride * tags.nHeight;
    // The colour table lies directly behind the header in the same block, 4 bytes an entry: 40 +
    // 1024 bytes for 256 entries.
    const uint64_t headerBytes = sizeof(BITMAPINFOHEADER) + 4 * uint64_t{frame.nColours};
    CByteBlock header = pAllocBytes(headerBytes, true);
    CByteBlock bits = pAllocBytes(bitsBytes, true);
    if (!header || !bits) return false;
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(header.get());
    info->biSize = sizeof(BITMAPINFOHEADER);
    info->biWidth = static_cast<int32_t>(tags.nWidth);
    // A positive height marks the rows as bottom-up, the order both readers write.
    info->biHeight = static_cast<int32_t>(tags.nHeight);
    info->biPlanes = 1;
    info->biBitCount = frame.nBits;
    info->biCompression = BI_RGB;
    info->biSizeImage = static_cast<DWORD>(bitsBytes);
    info->biClrUsed = frame.nColours;
    float resolution = 0;
    if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resolution))
        info->biXPelsPerMeter = nTiffPixelsPerMetre(resolution);
    if (TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &resolution))
        info->biYPelsPerMeter = nTiffPixelsPerMetre(resolution);
    if (frame.nColours > 0) {
        FillTable(tiff, tags, reinterpret_cast<RGBQUAD*>(header.get() + sizeof(BITMAPINFOHEADER)),
                  frame.nColours);
    }
    const bool read = frame.bRgba ? bReadRgba(tiff, tags, bits.get(), stride)
                                  : bReadStrips(tiff, tags, bits.get(), stride);
    if (!read) return false;
    data->SetHeader(std::move(header), headerBytes);
    data->SetBits(std::move(bits), bitsBytes);
    data->SetSize(static_cast<int32_t>(tags.nWidth), static_cast<int32_t>(tags.nHeight));
    return true;
}
