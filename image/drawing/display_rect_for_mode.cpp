/*
 * Works out which part of an image's display rectangle its current frame fills, and whether a
 * drawing mode leaves any of an area bare. The mode number taken from the draw parameters selects
 * a frame size, either scaled per side or proportional; that size is placed by alignment flags,
 * then cut to the display and clip rectangles. Modes outside those two groups skip sizing and keep
 * the whole display rectangle, as does an image without draw parameters.
 */
#include "image/drawing/display_rect_for_mode.h"

#include "draw/model/draw_params.h"
#include "image/dib_data.h"
#include "image/dib_image.h"
#include "image/drawing/proportional_ratio.h"
#include "image/drawing/rect_math.h"
#include "platform/win32/mul_div.h"
#include "platform/win32/user.h"

namespace {

// Lies inside the 0xF0000 field, so it can replace the alignment bits of the display word.
constexpr uint32_t kCentredBothWays = 0x50000;

// The size a proportional mode draws the frame at, as the drawing computes it (pixel aspect
// included).
SIZE ProportionalSize(CImage& image, const RECT& area, int32_t frameWidth, int32_t frameHeight,
                      bool larger, bool noEnlarge, double zoom) {
    int32_t areaWidth = area.right - area.left;
    int32_t areaHeight = area.bottom - area.top;
    int32_t horizontal = 0;
    int32_t vertical = 0;
    if (auto* raster = dynamic_cast<CDibImage*>(&image)) {
        const CDibData* data = raster->pGetDibData();
        if (data && data->pGetHeader()) {
            horizontal = data->pGetHeader()->bmiHeader.biXPelsPerMeter;
            vertical = data->pGetHeader()->bmiHeader.biYPelsPerMeter;
        }
    }
    // Resolutions that are missing, zero or equal count as square pixels, which also keeps zero
    // out of the divisions below.
    const bool aspect = horizontal > 0 && vertical > 0 && horizontal != vertical;
    if (aspect) {
        if (vertical < horizontal) {
            // With 200 by 100 pixels per metre, a 300 x 300 area becomes 600 x 300; a 100 x 100
            // frame then fits at 3.0, and its width of 300 is turned back to 150 below.
            areaWidth = MulDiv(areaWidth, horizontal, vertical);
        } else {
            areaHeight = MulDiv(areaHeight, vertical, horizontal);
        }
    }
    const double ratio =
        dProportionalRatio(areaWidth, areaHeight, frameWidth, frameHeight, larger, noEnlarge, zoom);
    SIZE size = {nRatioSide(frameWidth, ratio), nRatioSide(frameHeight, ratio)};
    if (aspect) {
        if (vertical < horizontal) {
            size.cx = MulDiv(size.cx, vertical, horizontal);
        } else {
            size.cy = MulDiv(size.cy, horizontal, vertical);
        }
    }
    return size;
}

// The box of the size placed in `area` by the alignment flags (origin otherwise).
RECT PlacedBox(uint32_t flags, SIZE size, const RECT& area) {
    RECT box = {area.left, area.top, area.left + size.cx, area.top + size.cy};
    // Room is negative when the size exceeds the area: 140 in 100 gives -40, so centring moves the
    // box 20 to the left and right alignment moves it 40.
    const int32_t roomX = (area.right - area.left) - size.cx;
    const int32_t roomY = (area.bottom - area.top) - size.cy;
    if (flags & CDrawParams::kAlignBottom) {
        OffsetRect(&box, 0, roomY);
    } else if (flags & CDrawParams::kCentreVertically) {
        OffsetRect(&box, 0, roomY / 2);
    }
    if (flags & CDrawParams::kAlignRight) {
        OffsetRect(&box, roomX, 0);
    } else if (flags & CDrawParams::kCentreHorizontally) {
        OffsetRect(&box, roomX / 2, 0);
    }
    return box;
}

int32_t nScaledSide(int32_t side, double scale) {
    return nRatioSide(side, scale);
}

}  // namespace

bool bGetDisplayRectForMode(CImage& image, RECT* rect) {
    if (!rect) return false;
    RECT result = image.rGetDisplayRect();
    const RECT& clip = image.rGetClipRect();
    if (const CDrawParams* params = image.pGetDrawParameters()) {
        const uint32_t word = params->nGetDisplayFlags();
        uint32_t flags = word & 0xF0000;
        // The whole word is compared with 100, so 100 with alignment bits added is not mapped to
        // the natural mode.
        const uint32_t mode = (word == 100 ? CDrawParams::kModeNatural : word & 0xFFFF);
        const int32_t frameWidth = image.nGetFrameWidth();
        const int32_t frameHeight = image.nGetFrameHeight();
        double scaleX = 1.0;
        double scaleY = 1.0;
        params->GetScale(&scaleX, &scaleY);
        const double zoom = params->bIsScaled() ? scaleX : 1.0;
        bool placed = true;
        SIZE size = {0, 0};
        switch (mode) {
            case 0:
            case 1:
            case 2:
                size = {nScaledSide(frameWidth, scaleX), nScaledSide(frameHeight, scaleY)};
                // The centred modes override whatever alignment the display word carries.
                if (mode == 2) flags = kCentredBothWays;
                break;
            case 5:
            case 6:
            case 7:
            case 8:
            case 9:
            case 10:
            case 23: {
                // Modes 5 and 6 are a plain fit, 7 and 8 fill, 9 and 10 fit up to the zoom, and 23
                // fills up to the zoom.
                const bool larger = mode == 7 || mode == 8 || mode == 23;
                const bool noEnlarge = mode == 9 || mode == 10 || mode == 23;
                size = ProportionalSize(image, result, frameWidth, frameHeight, larger, noEnlarge,
                                        zoom);
                // For a 100 x 100 frame in a 200 x 100 display rectangle at the origin, mode 6
                // gives x from 50 to 150.
                if (mode == 6 || mode == 8 || mode == 10 || mode == 23) flags = kCentredBothWays;
                break;
            }
            default:
                placed = false;
                break;
        }
        // The drawing never reaches outside the display rectangle.
        if (placed) result = IntersectOf(PlacedBox(flags, size, result), result);
    }
    result = IntersectOf(result, clip);
    if (IsEmptyRect(result)) {
        *rect = {0, 0, 0, 0};
        return false;
    }
    *rect = result;
    return true;
}

// Height comes before width: 40, 64 asks about an area 64 wide and 40 high.
bool bCoversArea(CImage& image, int32_t height, int32_t width) {
    const CDrawParams* params = image.pGetDrawParameters();
    if (!params) return true;
    const uint32_t mode = params->nGetDisplayFlags() & 0xFFFF;
    if (mode == 1 || mode == 2) {
        const RECT& frame = image.rGetFrameSourceRect();
        return frame.right - frame.left >= width && frame.bottom - frame.top >= height;
    }
    return !((mode >= 5 && mode <= 10) || mode == 23);
}
