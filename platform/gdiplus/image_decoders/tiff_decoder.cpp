// TIFF files through libtiff: each directory is a page along the page dimension, read as
// colour (24-bit, or 32-bit ARGB with an alpha sample).
#include <cstring>

#include "platform/gdiplus/image_decoders/image_decoder.h"
#include "platform/gdiplus/image_decoders/tiff_directory.h"
#include "platform/gdiplus/image_decoders/tiff_memory.h"
#include "platform/gdiplus/pixel_format.h"

namespace qx::gdip {

namespace {

// Decodes a TIFF held in memory into one frame per directory, with tags and resolution taken from
// the first page. DecodeTiff opens the file, then calls ReadPage on the current directory and
// moves to the next until none is left, a page fails or the size limit is passed. ReadPage copies
// plain 8-bit RGB scanlines itself and leaves other layouts to libtiff's RGBA reader. The caller's
// image is filled only after the loop, so a failure leaves it untouched.
GpStatus ReadPage(TIFF* tif, FrameData& page, std::vector<uint32_t>& raster) {
    uint32_t w = 0, h = 0;
    uint16_t extra = 0;
    uint16_t* extraTypes = nullptr;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h)) {
        return OutOfMemory;
    }
    TIFFGetFieldDefaulted(tif, TIFFTAG_EXTRASAMPLES, &extra, &extraTypes);
    const PixelFormat format = extra > 0 ? PixelFormat32bppARGB : PixelFormat24bppRGB;
    // Tried at 32 bits first even for a 24-bit page, because the raster below needs four bytes a
    // pixel. This holds it to the same limit, 2^29 / 4 = 2^27 pixels, before it is allocated.
    if (const GpStatus s = AllocateFrame(w, h, PixelFormat32bppARGB, page); s != Ok) return s;
    if (format != PixelFormat32bppARGB) {
        page = FrameData{};
        if (const GpStatus s = AllocateFrame(w, h, format, page); s != Ok) return s;
    }
    // Plain 8-bit RGB(A) strips read as they stand: the RGBA interface would premultiply an
    // unassociated alpha and lose colour under it.
    uint16_t photometric = 0, bits = 0, samples = 0, planar = PLANARCONFIG_CONTIG;
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    // Only an alpha declared as unassociated may be copied as it stands; a premultiplied one has
    // to go through the division further down.
    const bool unassociated =
        extra == 1 && extraTypes != nullptr && extraTypes[0] == EXTRASAMPLE_UNASSALPHA;
    // The scanline size must equal width times samples, since libtiff writes that many bytes into
    // a buffer sized from the product.
    if (photometric == PHOTOMETRIC_RGB && bits == 8 && planar == PLANARCONFIG_CONTIG &&
        !TIFFIsTiled(tif) && ((samples == 3 && extra == 0) || (samples == 4 && unassociated)) &&
        TIFFScanlineSize64(tif) == uint64_t{w} * samples) {
        std::vector<uint8_t> line(static_cast<size_t>(w) * samples);
        for (uint32_t y = 0; y < h; ++y) {
            if (TIFFReadScanline(tif, line.data(), y, 0) < 0) return OutOfMemory;
            uint8_t* row = page.pixels.data() + static_cast<size_t>(y) * page.stride;
            for (uint32_t x = 0; x < w; ++x) {
                const uint8_t* p = line.data() + static_cast<size_t>(x) * samples;
                uint8_t* q = row + static_cast<size_t>(x) * (samples == 4 ? 4 : 3);
                // The file has red first and the frame blue first; a fourth sample is alpha and
                // keeps its place.
                q[0] = p[2], q[1] = p[1], q[2] = p[0];
                if (samples == 4) q[3] = p[3];
            }
        }
        return Ok;
    }
    // One buffer serves all pages, so a later page no larger than an earlier one reuses its
    // memory.
    raster.assign(static_cast<size_t>(w) * h, 0);
    // Asks for the top row first, since libtiff's default is bottom row first and the copy below
    // pairs row y with row y. The final 0 lets it carry on after a read error within the page.
    if (!TIFFReadRGBAImageOriented(tif, w, h, raster.data(), ORIENTATION_TOPLEFT, 0)) {
        return OutOfMemory;
    }
    for (uint32_t y = 0; y < h; ++y) {
        uint8_t* row = page.pixels.data() + static_cast<size_t>(y) * page.stride;
        const uint32_t* src = raster.data() + static_cast<size_t>(y) * w;
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t p = src[x];
            const uint32_t a = TIFFGetA(p);
            uint32_t r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p);
            if (format == PixelFormat32bppARGB) {
                // libtiff hands alpha premultiplied; bitmaps keep it straight.
                if (a != 0 && a != 255) {
                    r = std::min<uint32_t>(255, (r * 255 + a / 2) / a);
                    g = std::min<uint32_t>(255, (g * 255 + a / 2) / a);
                    b = std::min<uint32_t>(255, (b * 255 + a / 2) / a);
                }
                const ARGB c = MakeArgb(a, r, g, b);
                std::memcpy(row + 4 * x, &c, 4);
            } else {
                row[3 * x] = static_cast<uint8_t>(b);
                row[3 * x + 1] = static_cast<uint8_t>(g);
                row[3 * x + 2] = static_cast<uint8_t>(r);
            }
        }
    }
    return Ok;
}

}  // namespace

GpStatus DecodeTiff(ByteSpan data, DecodedImage& image) {
    // Declared before the handle so that it is destroyed after it: closing the TIFF may still use
    // this record.
    TiffMemory memory;
    TiffPtr tif = OpenTiffForReading(data, memory);
    if (!tif) return OutOfMemory;
    std::vector<FrameData> pages;
    std::vector<PropertyData> properties;
    bool alpha = false;
    float resX = 0, resY = 0;
    uint16_t unit = RESUNIT_INCH;
    try {
        std::vector<uint32_t> raster;
        int64_t total = 0;
        do {
            FrameData page;
            const GpStatus s = ReadPage(tif.get(), page, raster);
            if (s != Ok) {
                if (pages.empty()) return s;
                break;  // the whole pages before a damaged one stand
            }
            total += static_cast<int64_t>(page.pixels.size());
            // Runs before the page is added and before TIFFReadDirectory moves on, so the offset
            // and the resolution belong to the first page.
            if (pages.empty()) {
                // Every tag of the first page as the file holds it (libtiff keeps some
                // only as it interprets them).
                const CTiffDirectoryReader directory(data.data(), data.size());
                properties =
                    directory.Entries(static_cast<uint32_t>(TIFFCurrentDirOffset(tif.get())));
                TIFFGetField(tif.get(), TIFFTAG_XRESOLUTION, &resX);
                TIFFGetField(tif.get(), TIFFTAG_YRESOLUTION, &resY);
                TIFFGetFieldDefaulted(tif.get(), TIFFTAG_RESOLUTIONUNIT, &unit);
            }
            alpha = alpha || page.format == PixelFormat32bppARGB;
            pages.push_back(std::move(page));
            // Checked after the page is added: the page that crosses the limit of 2^30 bytes is
            // kept and no more are read.
            if (total > 2 * kLargestFrame) break;
        } while (TIFFReadDirectory(tif.get()));
    } catch (const std::bad_alloc&) {
        return OutOfMemory;
    }
    image.frames = std::move(pages);
    image.rawFormat = ImageFormatTIFF;
    image.frameDimension = FrameDimensionPage;
    image.properties = std::move(properties);
    image.flags =
        ImageFlagsColorSpaceRGB | ImageFlagsHasRealPixelSize | (alpha ? ImageFlagsHasAlpha : 0);
    // A missing tag leaves its resolution at 0 and the image's values unchanged. Dots per
    // centimetre are scaled to dots per inch, so 118 becomes about 299.72.
    if (resX > 0 && resY > 0 && (unit == RESUNIT_INCH || unit == RESUNIT_CENTIMETER)) {
        const float k = unit == RESUNIT_INCH ? 1.0f : 2.54f;
        image.dpiX = resX * k;
        image.dpiY = resY * k;
        image.flags |= ImageFlagsHasRealDPI;
    }
    return Ok;
}

}  // namespace qx::gdip
