/*
 * Draws device-independent bitmaps with transparency, either by raster operations straight on the
 * target or by composing pixels in memory, and answers questions about single pixels. The direct
 * path picks a mask, ANDs it on and ORs the image over it. The keyed path copies the target,
 * stretches the source beside it and replaces the pixels that neither a key colour nor the mask
 * plane excludes. Both the direct path's fallback mask and the per-pixel mask test find the plane
 * through the same bounds check.
 */
#include "image/drawing/masked_dib_stretch.h"

#include <cstdlib>
#include <cstring>

#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "image/drawing/dib_source.h"
#include "image/drawing/gdi_scopes.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mul_div.h"

namespace {

// A 1-bit header with the colour table {black, white}.
struct STMonoInfo {
    // Header and colour table lie back to back, which lets the struct be read as a BITMAPINFO.
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
};

STMonoInfo MonoInfo(int32_t width, int32_t height) {
    STMonoInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    // Entry 0 stays black from the zero initialisation. Under SRCAND a set bit, being white, keeps
    // the target and a clear bit blackens it.
    info.colours[1] = {255, 255, 255, 0};
    return info;
}

// The mask plane's rows and the header that describes them, when they lie inside the block.
struct STMaskPlane {
    const uint8_t* pBits = nullptr;
    // May point at the STMonoInfo given to bGetMaskPlane, which must then outlive this plane.
    const BITMAPINFO* pInfo = nullptr;
    STDibSource geometry;
};

bool bGetMaskPlane(const CDibData& data, const STMonoInfo& mono, STMaskPlane* plane) {
    STDibSource image;
    if (!data.bHasMaskPlane() || !bGetDibSource(data, &image)) return false;
    plane->pInfo =
        data.bMaskUsesMainHeader() ? image.pInfo : reinterpret_cast<const BITMAPINFO*>(&mono);
    const BITMAPINFOHEADER& header = plane->pInfo->bmiHeader;
    const uint64_t bytes = nDibPixelBytes(header);
    const uint64_t offset = static_cast<uint64_t>(data.pGetMaskPlane() - data.pGetBits());
    // The offset counts from the start of the pixel bits, so the plane has to end within the same
    // block that holds them.
    if (offset + bytes > data.nGetBitsBytes()) return false;
    plane->pBits = data.pGetMaskPlane();
    // Size and row direction come from the image; only the header, bits and stride are the mask's
    // own.
    plane->geometry = image;
    plane->geometry.pInfo = plane->pInfo;
    plane->geometry.pBits = plane->pBits;
    plane->geometry.nStride = nDibStride(header.biWidth, header.biBitCount, header.biPlanes);
    return true;
}

// Source coordinate of destination offset i along a side of `dest` pixels.
int32_t nSourceAt(int32_t i, int32_t dest, int32_t source) {
    // Also keeps dest - 1 from being a zero divisor below.
    if (dest <= 1) return source / 2;
    // First maps to first and last to last: with 5 destination and 9 source pixels, offsets 0, 2
    // and 4 give 0, 4 and 8. MulDiv rounds to the nearest pixel.
    return MulDiv(i, source - 1, dest - 1);
}

}  // namespace

void StretchMaskedDib(HDC dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx,
                      int32_t sy, int32_t sw, int32_t sh, const CDibData& data) {
    STDibSource image;
    if (!dc || !bGetDibSource(data, &image)) return;
    const COLORREF previousText = SetTextColor(dc, RGB(0, 0, 0));
    // Dropping lines instead of blending them keeps mask edges hard and transparent black out of
    // neighbouring pixels.
    CStretchModeScope stretch(dc, COLORONCOLOR);

    // The height keeps its sign, so the mask header describes the same row order as the image.
    const STMonoInfo mono = MonoInfo(image.nWidth, image.pInfo->bmiHeader.biHeight);
    const BITMAPINFO* maskInfo = nullptr;
    const uint8_t* maskBits = nullptr;
    STDibSource maskGeometry = image;
    STMaskPlane plane;
    // A separate mask with its own bits takes precedence over a mask plane stored behind the
    // image.
    if (data.pGetMaskHeader() && data.pGetMaskBits()) {
        maskInfo = data.bMaskUsesMainHeader() ? image.pInfo : data.pGetMaskHeader();
        maskBits = data.pGetMaskBits();
        const LONG height = maskInfo->bmiHeader.biHeight;
        // A negative height means rows stored from the top: -48 is a top-down mask of 48 rows.
        maskGeometry.bTopDown = height < 0;
        maskGeometry.nHeight = height < 0 ? -height : height;
    } else if (bGetMaskPlane(data, mono, &plane)) {
        maskInfo = plane.pInfo;
        maskBits = plane.pBits;
        maskGeometry = plane.geometry;
    }
    if (maskInfo && maskBits) {
        // The order matters: a white mask pixel leaves a target byte of 0x50 and black ORed on
        // keeps it, while a black one clears it to 0 so that an image byte of 0xC8 arrives
        // unchanged.
        StretchDibPart(dc, dx, dy, dw, dh, sx, sy, sw, sh, maskGeometry, maskInfo, maskBits,
                       SRCAND);
        StretchDibPart(dc, dx, dy, dw, dh, sx, sy, sw, sh, image, image.pInfo, image.pBits,
                       SRCPAINT);
    } else {
        // Nothing marks transparent pixels: the image is drawn whole.
        StretchDibPart(dc, dx, dy, dw, dh, sx, sy, sw, sh, image, image.pInfo, image.pBits,
                       SRCCOPY);
    }
    SetTextColor(dc, previousText);
}

void StretchKeyedDib(HDC dc, int32_t dx, int32_t dy, int32_t dw, int32_t dh, int32_t sx, int32_t sy,
                     int32_t sw, int32_t sh, const CDibData& data, const STStretchKeys& keys) {
    STDibSource image;
    if (!dc || !bGetDibSource(data, &image) || dw == 0 || dh == 0 || sw <= 0 || sh <= 0) return;
    // The absolute value of INT32_MIN does not fit in an int32_t.
    if (dw == INT32_MIN || dh == INT32_MIN) return;
    const bool mirrorX = dw < 0;
    const bool mirrorY = dh < 0;
    const int32_t width = std::abs(dw);
    const int32_t height = std::abs(dh);
    // The area on the target: a mirrored side runs back from its start, as in the blits.
    const int32_t left = mirrorX ? dx - width + 1 : dx;
    // With dy 50 and dh -20 the rows are 31 to 50, so the starting row itself is included.
    const int32_t top = mirrorY ? dy - height + 1 : dy;

    // Fixed 24-bit sections let the loop work on three bytes per pixel whatever format the target
    // has.
    COffscreenBitmap copy(dc, width, height, 24);
    COffscreenBitmap stretched(dc, width, height, 24);
    if (!copy.bIsValid() || !stretched.bIsValid() || !copy.pGetBits() || !stretched.pGetBits()) {
        return;
    }
    // Pixels skipped in the loop show this copy, so it has to be taken before anything is
    // composed.
    BitBlt(copy.hGetDc(), 0, 0, width, height, dc, left, top, SRCCOPY);
    {
        // Key colours are compared exactly; a blending mode would create mixed shades at the edges
        // that no longer match.
        CStretchModeScope mode(stretched.hGetDc(), COLORONCOLOR);
        StretchDibPart(stretched.hGetDc(), 0, 0, width, height, sx, sy, sw, sh, image, image.pInfo,
                       image.pBits, SRCCOPY);
    }
    const auto matches = [](const uint8_t* pixel, COLORREF key) {
        // A COLORREF has red in its low byte while the section stores blue first, so key
        // 0x000000FF matches the bytes 0, 0, 255.
        return pixel[2] == (key & 0xFF) && pixel[1] == ((key >> 8) & 0xFF) &&
               pixel[0] == ((key >> 16) & 0xFF);
    };
    const int32_t stride = copy.nGetStride();
    for (int32_t y = 0; y < height; ++y) {
        // Section rows are bottom-up: memory row height - 1 - y is row y from the top.
        const int64_t row = int64_t{height - 1 - y} * stride;
        const int32_t sourceY = sy + nSourceAt(y, height, sh);
        for (int32_t x = 0; x < width; ++x) {
            const uint8_t* from = stretched.pGetBits() + row + int64_t{x} * 3;
            if (keys.bHasKey && matches(from, keys.nKey)) continue;
            if (keys.bHasSecondKey && matches(from, keys.nSecondKey)) continue;
            const int32_t column = mirrorX ? width - 1 - x : x;
            const int32_t line = mirrorY ? sy + nSourceAt(height - 1 - y, height, sh) : sourceY;
            if (bIsMaskPixelSet(data, sx + nSourceAt(column, width, sw), line)) continue;
            std::memcpy(copy.pGetBits() + row + int64_t{x} * 3, from, 3);
        }
    }
    // The target changes only in this one blit; every earlier return leaves it as it was.
    BitBlt(dc, left, top, width, height, copy.hGetDc(), 0, 0, SRCCOPY);
}

// The result 0 is ambiguous: it stands for a black pixel as well as for unreadable or unsupported
// data.
COLORREF nGetCornerPixelColour(const CDibData& data) {
    STDibSource image;
    if (!bGetDibSource(data, &image)) return 0;
    const BITMAPINFOHEADER& header = image.pInfo->bmiHeader;
    // Pixels of compressed data cannot be found by their position in a row.
    if (header.biCompression != BI_RGB) return 0;
    // In a bottom-up picture the top row is the last one in memory, row 47 of 48.
    const uint8_t* row = image.pBits + (image.bTopDown ? 0 : (image.nHeight - 1) * image.nStride);
    const auto fromTable = [&](uint32_t index) -> COLORREF {
        uint64_t bytes = 0;
        const uint8_t* table = pDibTableBytes(image.pInfo, data.nGetHeaderBytes(), &bytes);
        // An entry takes four bytes, so index 3 needs a table of at least 16.
        if (!table || (index + 1) * 4 > bytes) return 0;
        return RGB(table[index * 4 + 2], table[index * 4 + 1], table[index * 4]);
    };
    switch (header.biBitCount) {
        case 4:
            // The leftmost of two 4-bit pixels sits in the high half: byte 0x5A gives index 5.
            return fromTable(row[0] >> 4);
        case 8:
            return fromTable(row[0]);
        case 24:
        case 32:
            return RGB(row[2], row[1], row[0]);
        default:
            return 0;
    }
}

bool bIsMaskPixelSet(const CDibData& data, int32_t x, int32_t y) {
    const STMonoInfo mono = MonoInfo(data.pGetHeader() ? data.pGetHeader()->bmiHeader.biWidth : 0,
                                     data.pGetHeader() ? data.pGetHeader()->bmiHeader.biHeight : 0);
    STMaskPlane plane;
    // The plane is located anew on each call, and StretchKeyedDib calls once for each pixel that
    // no key has excluded.
    if (!bGetMaskPlane(data, mono, &plane)) return false;
    const STDibSource& g = plane.geometry;
    if (x < 0 || y < 0 || x >= g.nWidth || y >= g.nHeight) return false;
    const uint8_t* row = plane.pBits + (g.bTopDown ? y : g.nHeight - 1 - y) * g.nStride;
    const uint16_t bits = plane.pInfo->bmiHeader.biBitCount;
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 and shifts it by 5.
    if (bits == 1) return ((row[x / 8] >> (7 - x % 8)) & 1) != 0;
    // Depths that do not fill whole bytes, such as 4, count as unmarked.
    if (bits < 8 || bits % 8 != 0) return false;
    const int32_t bytes = bits / 8;
    for (int32_t i = 0; i < bytes; ++i) {
        // One non-zero byte is enough; at 24 bits, x = 2 examines bytes 6 to 8.
        if (row[int64_t{x} * bytes + i] != 0) return true;
    }
    return false;
}
