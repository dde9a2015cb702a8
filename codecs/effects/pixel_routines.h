// Pixel routines shared by the effects operations. Views are 24-bit B, G, R or 32-bit
// B, G, R, A pixels in bottom-up storage rows; points count from the top. A view without an
// alpha channel reads as opaque (alpha 255); writing a colour into it leaves its fourth byte,
// if any, alone.
#pragma once

#include <cstdint>
#include <memory>

#include "draw/model/colour.h"
#include "draw/model/rects.h"
#include "draw/pixel_buffer_view.h"
#include "platform/win32/gdi_types.h"

// The view can be worked on without reading outside it: data, sizes not negative, 24 or 32
// bits per pixel, an alpha channel only with 32 bits, rows at least as wide as the pixels.
bool bIsEffectsView(const CPixelBufferView& view);
inline int32_t nBytesPerPixel(const CPixelBufferView& view) {
    return view.nBitsPerPixel / 8;
}

// The pixel's bytes, alpha 255 when the view has no alpha channel.
PackedColour ReadPixel(const CPixelBufferView& view, const uint8_t* pixel);
// Writes blue, green and red, and alpha only when the view has an alpha channel.
void StorePixel(const CPixelBufferView& view, uint8_t* pixel, PackedColour colour);
// Alpha 0 in a view with an alpha channel.
bool bIsTransparentPixel(const CPixelBufferView& view, const uint8_t* pixel);

// Colours between the two layouts: Windows colours (0x00BBGGRR) and pixel bytes.
ColourValue nWindowsColourOf(PackedColour pixel);
PackedColour PixelOfWindowsColour(ColourValue colour, uint8_t alpha);
// A pixel-order colour word (blue in the low byte, alpha in the high byte) as pixel bytes.
PackedColour PixelOfPixelOrder(uint32_t colour);

// A copy of part of a view in a buffer of its own: rows without padding, bottom-up.
class CPixelCopy {
public:
    CPixelBufferView view;

    // Null when the size is negative, too large for a buffer, or cannot be allocated.
    static std::unique_ptr<CPixelCopy> pNew(int32_t width, int32_t height, int32_t bitsPerPixel,
                                            int32_t hasAlpha);

private:
    std::unique_ptr<uint8_t[]> m_pBuffer;
};

// The rectangle's pixels (rows y to y + height - 1 from the top) in a new copy of the view's
// depth and kind. Null when the rectangle does not lie inside the view or memory runs out.
std::unique_ptr<CPixelCopy> CopyViewRect(const CPixelBufferView& view, const CIntRect& rect);
// The source's top `rect.height` rows, `rect.width` pixels each, into the destination at
// (x, y + row). Rows or pixels that fall outside either view are left out. Views of other
// depths or kinds are converted pixel by pixel.
void PasteView(const CPixelBufferView& source, const CIntRect& rect, CPixelBufferView& destination);
// One pixel from the source point to the destination point, converted between depths; points
// outside either view are ignored.
void CopyPixel(const POINT& from, const POINT& to, const CPixelBufferView& source,
               CPixelBufferView& destination);

// Blends `colour` into the pixel at `weight` (0.0 keeps, 1.0 replaces): nothing when the
// colour's alpha is 0; with d = trunc(weight x 256) kept to 0..256, each of blue, green and red
// becomes (old x (256 - d) + colour x d) >> 8. Without `keepAlpha` the pixel of a view with an
// alpha channel takes the colour's alpha.
void BlendPixel(const CPixelBufferView& view, uint8_t* pixel, PackedColour colour, float weight,
                bool keepAlpha);
// BlendPixel on the point when the view holds it.
void BlendPixelAt(const CPixelBufferView& view, const POINT& point, PackedColour colour,
                  float weight, bool keepAlpha);
// The pixel at the point (alpha 255 without alpha channel); false outside the view.
bool bReadPixelAt(const CPixelBufferView& view, const POINT& point, PackedColour* out);
// The lengths of the two colours' (hue, saturation, lightness) vectors, each part on the 0-255
// scale, differ by less than 120.
bool bIsNearColour(PackedColour pixel, PackedColour reference);
// Blends the Windows colour (opaque) at `weight` into every pixel that is not transparent,
// keeping alpha. With `spareBackground`, pixels near the top-left pixel's colour are left
// alone; false then for a view without pixels.
bool BlendColourOver(float weight, const CPixelBufferView& view, ColourValue colour,
                     bool spareBackground);
