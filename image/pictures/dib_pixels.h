// Raster images of the image library made from pixels: blank DIBs, DIBs from the pixel types
// that pictures accept, from device bitmaps, and copies into another depth. Every image is a
// bottom-up DIB in a CDibImage with one reference for the caller.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

class CDibImage;
class CImageLibrary;
class CXError;

// Pixel types of raw pixels handed to pictures (rows top first).
enum EPixelType : int32_t {
    kPixelBgra = 0,      // B, G, R, A
    kPixelBgr = 1,       // B, G, R
    kPixelBgrx = 2,      // B, G, R, unused
    kPixelRgbx = 3,      // R, G, B, unused
    kPixelIndexed8 = 4,  // one palette index a byte
    kPixelIndexed1 = 5,  // one palette index a bit, leftmost pixel in the high bit
    kPixelBgraPremultiplied = 6,
};

// A zeroed width x height DIB of 1, 8, 24 or 32 bits per pixel (the indexed depths with a grey
// ramp, or black and white); null when a side is not positive, the image is beyond the
// decoded-image limits or memory runs out.
CDibImage* pNewBlankDibImage(CImageLibrary* owner, int32_t width, int32_t height,
                             uint16_t bitsPerPixel, bool alpha);

// An image holding a copy of `pixels` of the given type, width x height, top row first, rows
// `stride` bytes apart (below 1: each row padded to a multiple of 4 bytes). Types 0, 6 and unknown
// ones give 32 bits with alpha (6 un-premultiplied), 1 gives 24 bits, 2 and 3 32 bits without
// alpha, 4 and 5 the indexed depths. Refusals report 610001 (bad size or stride) or 610006 (no
// memory) into `error` when given.
CDibImage* pNewDibImageFromPixels(CImageLibrary* owner, const void* pixels, int32_t pixelType,
                                  int32_t width, int32_t height, int32_t stride, CXError* error);

// An image of the device bitmap's pixels at 32 bits with alpha (keepAlpha) or 24 bits; null when
// the bitmap cannot be read. The bitmap must not be selected into a device context.
CDibImage* pNewDibImageFromBitmap(CImageLibrary* owner, HBITMAP bitmap, bool keepAlpha);

// A copy of a 24- or 32-bit image at the other of these depths (32 bits gain opaque alpha);
// null for other depths.
CDibImage* pNewDibImageAtDepth(CDibImage* source, uint16_t bitsPerPixel);
