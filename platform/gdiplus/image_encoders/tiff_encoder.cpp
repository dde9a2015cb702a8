// TIFF files through libtiff, LZW-compressed, one directory per page: indexed pages with a
// colour map, colour as RGB, alpha formats as RGBA with unassociated alpha. The text
// property items libtiff knows go into the first page.
#include <cmath>
#include <cstring>

#include "platform/gdiplus/image_decoders/tiff_memory.h"
#include "platform/gdiplus/image_encoders/frame_encoders.h"
#include "platform/gdiplus/pixel_format.h"

namespace qx::gdip {

namespace {

// Writes one complete directory: tags first, then scanlines, then the directory itself. The tags
// describe the row layout, so they have to be in place before the first TIFFWriteScanline.
bool WritePage(TIFF* tif, const FrameData& f, const EncodeInput& input, bool first, uint16_t page,
               uint16_t pages) {
    const bool indexed = IsIndexed(f.format) && BitsPerPixel(f.format) <= 8;
    const bool alpha = !indexed && (f.format & (PixelFormatAlpha | PixelFormatPAlpha)) != 0;
    const int samples = indexed ? 1 : alpha ? 4 : 3;
    const int bits = indexed ? BitsPerPixel(f.format) : 8;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(f.width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(f.height));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, samples);
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    // The default strip height is worked out from the scanline size, so width, samples and bits
    // must already be set.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, static_cast<float>(input.dpiX));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, static_cast<float>(input.dpiY));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    if (pages > 1) {
        TIFFSetField(tif, TIFFTAG_SUBFILETYPE, FILETYPE_PAGE);
        // Page numbers start at zero: the second of three pages stores 1 and 3.
        TIFFSetField(tif, TIFFTAG_PAGENUMBER, page, pages);
    }
    if (indexed) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        // The colour map must have 2^bits entries, 16 at 4 bits. A shorter palette leaves the rest
        // black, and surplus colours are cut off.
        const size_t count = size_t{1} << bits;
        std::vector<uint16_t> r(count), g(count), b(count);
        for (size_t i = 0; i < count && i < f.palette.size(); ++i) {
            // Stretches 8 bits to the full 16-bit range: 255 * 257 = 65535, and 0 stays 0.
            r[i] = static_cast<uint16_t>(RedOf(f.palette[i]) * 257);
            g[i] = static_cast<uint16_t>(GreenOf(f.palette[i]) * 257);
            b[i] = static_cast<uint16_t>(BlueOf(f.palette[i]) * 257);
        }
        // libtiff copies the three arrays, so they may go out of scope after this call.
        TIFFSetField(tif, TIFFTAG_COLORMAP, r.data(), g.data(), b.data());
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        if (alpha) {
            // Marks the fourth sample as straight alpha, which is what FramePixel delivers.
            const uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
    }
    if (first) {
        for (const PropertyData& p : input.properties) {
            if (p.type != PropertyTagTypeASCII) continue;
            for (uint32_t tag : kTiffTextTags) {
                if (p.id != tag) continue;
                // Read ASCII by its length, to its first NUL.
                const std::string text(p.value.begin(),
                                       std::find(p.value.begin(), p.value.end(), 0));
                // The string is copied by libtiff. A value without a NUL is used in full, and text
                // under tags outside kTiffTextTags is not written.
                TIFFSetField(tif, tag, text.c_str());
            }
        }
    }
    // Indexed pixels stay packed: 10 pixels at 4 bits take (40 + 7) / 8 = 5 bytes.
    const size_t rowBytes = indexed ? (static_cast<size_t>(f.width) * bits + 7) / 8
                                    : static_cast<size_t>(f.width) * samples;
    std::vector<uint8_t> row(rowBytes);
    for (int y = 0; y < f.height; ++y) {
        const uint8_t* src = f.pixels.data() + static_cast<size_t>(y) * f.stride;
        if (indexed) {
            std::memcpy(row.data(), src, rowBytes);
        } else {
            for (int x = 0; x < f.width; ++x) {
                const ARGB c = FramePixel(f, x, y);
                uint8_t* p = row.data() + static_cast<size_t>(x) * samples;
                p[0] = RedOf(c), p[1] = GreenOf(c), p[2] = BlueOf(c);
                if (alpha) p[3] = AlphaOf(c);
            }
        }
        if (TIFFWriteScanline(tif, row.data(), static_cast<uint32_t>(y), 0) < 0) return false;
    }
    // Finishes this page and starts an empty directory, which is why the next page sets all its
    // tags again.
    return TIFFWriteDirectory(tif) != 0;
}

}  // namespace

GpStatus EncodeTiff(const EncodeInput& input, std::vector<uint8_t>& out) {
    // The page number tag holds 16-bit values, and the loop counter below has the same width.
    if (input.pages.size() > 0xFFFF) return ValueOverflow;
    std::vector<uint8_t> bytes;
    // Declared before `tif`, and so destroyed after it: when an early return closes the TIFF, the
    // buffer and its state still exist.
    TiffMemory memory;
    TiffPtr tif = OpenTiffForWriting(bytes, memory);
    if (!tif) return OutOfMemory;
    const auto pages = static_cast<uint16_t>(input.pages.size());
    for (uint16_t i = 0; i < pages; ++i) {
        if (!WritePage(tif.get(), input.pages[i], input, i == 0, i, pages)) return Win32Error;
    }
    tif.reset();  // closing writes the last directory links
    // Moved only after the close, so a failed encode leaves the caller's `out` untouched.
    out = std::move(bytes);
    return Ok;
}

}  // namespace qx::gdip
