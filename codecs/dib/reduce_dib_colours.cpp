#include "codecs/dib/reduce_dib_colours.h"

#include <cstring>

#include "codecs/dib/global_block.h"
#include "codecs/dib/packed_dib_layout.h"
#include "codecs/raster/octree_quantizer.h"
#include "codecs/raster/raster_image.h"

namespace {

// The DIB's pixels as a raster image at 24 bits, rows bottom-up. Indexes past the colour
// table read as black, as the quantizer counted them.
bool bRasterOfDib(const uint8_t* dib, const STPackedDibLayout& layout, CRasterImage* image) {
    const BITMAPINFOHEADER& header = *layout.pHeader;
    const int32_t bits = header.biBitCount;
    const auto rows = static_cast<int32_t>(layout.nRows);
    if (!image->bCreateFromPixels(dib + layout.nPixelOffset, header.biWidth, rows, bits,
                                  static_cast<int32_t>(layout.nStride)))
        return false;
    if (bits <= 8) {
        RGBQUAD table[256] = {};
        const uint64_t entries = (layout.nPixelOffset - header.biSize) / sizeof(RGBQUAD);
        std::memcpy(table, dib + header.biSize, sizeof(RGBQUAD) * (entries < 256 ? entries : 256));
        image->SetPaletteEntries(table, 256);
        // An 8-bit image reduced "to 8 bits" would keep its indexes: the colours are mapped
        // again from 24 bits.
        if (!image->bExpandBitsPerPixel(24)) return false;
    }
    return !layout.bTopDown || image->bFlipVertical();
}

}  // namespace

HGLOBAL hReduceDibColors(HGLOBAL dib, int32_t colours, COLORREF protectedColour) {
    if (colours < 8 || colours > 256) return nullptr;
    CGlobalLock lock(dib);
    STPackedDibLayout layout{};
    if (!bReadPackedDibLayout(lock.pData(), lock.nSize(), &layout) ||
        layout.pHeader->biCompression != BI_RGB || !bHasWholeRows(layout, lock.nSize()) ||
        layout.nStride > INT32_MAX || layout.nRows > INT32_MAX ||
        // Larger than a raster image may be: refused before the colours are counted.
        uint64_t(layout.pHeader->biWidth) * layout.nRows > uint64_t{CRasterImage::kMaxPixels})
        return nullptr;
    COctreeQuantizer quantizer(colours);
    quantizer.SetProtectedColour(uint8_t(protectedColour), uint8_t(protectedColour >> 8),
                                 uint8_t(protectedColour >> 16));
    if (!quantizer.bAddColors(lock.pData(), lock.nSize())) return nullptr;
    RGBQUAD palette[256] = {};
    const uint32_t produced = quantizer.GetPalette(palette);
    if (produced == 0) return nullptr;
    // Unused entries repeat the first one, which wins every tie: no pixel maps past the
    // colours produced.
    for (uint32_t i = produced; i < 256; ++i)
        palette[i] = palette[0];
    CRasterImage image;
    if (!bRasterOfDib(lock.pData(), layout, &image)) return nullptr;
    lock.Unlock();
    if (!image.bReduceBitsPerPixel(8, palette)) return nullptr;

    const uint64_t tableBytes = uint64_t{produced} * sizeof(RGBQUAD);
    const uint64_t bytes = sizeof(BITMAPINFOHEADER) + tableBytes + image.nImageSize();
    CGlobalBlock reduced(GlobalAlloc(GMEM_MOVEABLE, bytes));
    CGlobalLock target(reduced.hGet());
    if (target.pData() == nullptr) return nullptr;
    BITMAPINFOHEADER header{};
    std::memcpy(&header, image.pDib(), sizeof header);
    header.biClrUsed = produced;
    std::memcpy(target.pData(), &header, sizeof header);
    std::memcpy(target.pData() + sizeof header, image.pPaletteEntries(), tableBytes);
    std::memcpy(target.pData() + sizeof header + tableBytes, image.pPixelRows(),
                image.nImageSize());
    target.Unlock();
    return reduced.hRelease();
}
