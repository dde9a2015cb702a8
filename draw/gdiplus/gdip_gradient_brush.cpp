/*
 * Builds linear and radial GDI+ brushes from one gradient descriptor. Both builders first reduce
 * the descriptor to ARGB colours and positions from 0 to 1, then create a two-colour brush, and
 * replace its colours with a preset blend only when there are extra stops. A failing creation ends
 * the work early with a brush object that carries the status; later failures are passed to the
 * brush's bCheck.
 */
#include "draw/gdiplus/gdip_gradient_brush.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "draw/gdiplus/gdip_colour.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/gradient_desc.h"
#include "platform/gdiplus/gdiplus_flat.h"

namespace {

constexpr int32_t kMaxStops = 4;  // the two ends and two extra colours
constexpr int32_t kCirclePoints = 100;

struct GradientColours {
    ARGB first = 0;
    ARGB second = 0;
    int32_t nExtraCount = 0;
    std::array<ARGB, 2> extras{};
    std::array<REAL, 2> positions{};  // 0..1 from the first colour
};

// Converts the descriptor once for both brush kinds. The two end colours carry their own alpha,
// while extra colours always get 255.
GradientColours ColoursOf(const CGradientDesc& gradient) {
    GradientColours colours;
    colours.first = nGdipFillColour(gradient.GetFirstColour(), gradient.nGetFirstAlpha());
    colours.second = nGdipFillColour(gradient.GetSecondColour(), gradient.nGetSecondAlpha());
    // The descriptor's count includes the two ends. A count of 3 gives one extra, 7 is cut to 4
    // and gives two, and 0 or 1 is raised to 2 and gives none, so the index stays within the
    // two-element arrays.
    colours.nExtraCount = std::clamp(gradient.nGetColourCount(), 2, kMaxStops) - 2;
    for (int32_t i = 0; i < colours.nExtraCount; ++i) {
        const ColourValue extra = gradient.GetExtraColour(i);
        colours.extras[i] = nGdipArgb(nResolveColour(&extra), 255);
        // Descriptor positions are percentages: 25 becomes 0.25.
        colours.positions[i] = static_cast<REAL>(gradient.nGetExtraPosition(i)) / 100.0f;
    }
    return colours;
}

}  // namespace

std::unique_ptr<CGdipBrush> pCreateGdipLinearGradientBrush(const CGradientDesc* gradient,
                                                           const CIntRect* rect) {
    if (gradient == nullptr || rect == nullptr) return nullptr;
    const GradientColours colours = ColoursOf(*gradient);
    // One pixel wider on the top-left so that the first row and column take the first colour.
    const GpRect area{rect->x - 1, rect->y - 1, rect->width + 1, rect->height + 1};
    GpLineGradient* line = nullptr;
    GpStatus status;
    const double angle = gradient->dGetAngle();
    // The vertical flag matters only at angle 0; any other angle overrides it.
    if (angle == 0.0) {
        const LinearGradientMode mode = gradient->nGetVertical() != 0
                                            ? LinearGradientModeVertical
                                            : LinearGradientModeHorizontal;
        status = GdipCreateLineBrushFromRectI(&area, colours.first, colours.second, mode,
                                              WrapModeTile, &line);
    } else {
        // TRUE makes the angle scalable, so GDI+ adjusts it to the proportions of the rectangle.
        status = GdipCreateLineBrushFromRectWithAngleI(&area, colours.first, colours.second,
                                                       static_cast<REAL>(angle), TRUE, WrapModeTile,
                                                       &line);
    }
    auto brush = std::make_unique<CGdipBrush>(status == Ok ? line : nullptr, status);
    if (brush->hGet() == nullptr || colours.nExtraCount == 0) return brush;

    std::array<ARGB, kMaxStops> blend{};
    std::array<REAL, kMaxStops> positions{};
    // GDI+ wants a preset blend to start at position 0 and end at 1, so the end colours are listed
    // again around the extras. With one extra at 25 the positions are 0, 0.25 and 1, and count is
    // 3.
    const int32_t count = colours.nExtraCount + 2;
    blend[0] = colours.first;
    positions[0] = 0.0f;
    for (int32_t i = 0; i < colours.nExtraCount; ++i) {
        blend[i + 1] = colours.extras[i];
        positions[i + 1] = colours.positions[i];
    }
    blend[count - 1] = colours.second;
    positions[count - 1] = 1.0f;
    brush->bCheck(GdipSetLinePresetBlend(line, blend.data(), positions.data(), count));
    return brush;
}

std::unique_ptr<CGdipBrush> pCreateGdipRadialGradientBrush(const CGradientDesc* gradient,
                                                           const CIntRect* rect) {
    if (gradient == nullptr || rect == nullptr) return nullptr;
    const GradientColours colours = ColoursOf(*gradient);
    const double centreX = rect->x + rect->width / 2.0;
    const double centreY = rect->y + rect->height / 2.0;
    // Half the larger side: a 100 by 50 rectangle gets a radius of 50, so the circle reaches past
    // the shorter sides.
    const double radius = std::max(rect->width, rect->height) / 2.0;

    std::array<GpPointF, kCirclePoints> circle{};
    for (int32_t i = 0; i < kCirclePoints; ++i) {
        // Spreads the points evenly over a full turn without repeating the first one. With 100
        // points, i = 25 gives a quarter turn, the point straight below the centre in y-down
        // coordinates.
        const double angle = i * 2.0 * std::numbers::pi / kCirclePoints;
        circle[i] = GpPointF{static_cast<REAL>(centreX + std::cos(angle) * radius),
                             static_cast<REAL>(centreY + std::sin(angle) * radius)};
    }
    GpPathGradient* path = nullptr;
    const GpStatus status =
        GdipCreatePathGradient(circle.data(), kCirclePoints, WrapModeClamp, &path);
    auto brush = std::make_unique<CGdipBrush>(status == Ok ? path : nullptr, status);
    if (brush->hGet() == nullptr) return brush;

    const GpPointF centre{static_cast<REAL>(centreX), static_cast<REAL>(centreY)};
    brush->bCheck(GdipSetPathGradientCenterPoint(path, &centre));
    brush->bCheck(GdipSetPathGradientCenterColor(path, colours.first));
    std::array<ARGB, kCirclePoints> surround{};
    surround.fill(colours.second);
    // GDI+ reads the number of colours from this variable and writes back how many it used, so it
    // cannot be the constant itself.
    INT surroundCount = kCirclePoints;
    brush->bCheck(
        GdipSetPathGradientSurroundColorsWithCount(path, surround.data(), &surroundCount));
    if (colours.nExtraCount == 0) return brush;

    // Blend positions of a path gradient run from the boundary (0) to the centre (1), so the
    // stops are listed from the second colour back to the first.
    std::array<ARGB, kMaxStops> blend{};
    std::array<REAL, kMaxStops> positions{};
    const int32_t count = colours.nExtraCount + 2;
    blend[0] = colours.second;
    positions[0] = 0.0f;
    for (int32_t i = 0; i < colours.nExtraCount; ++i) {
        // Walks the extras backwards and mirrors their positions so that they still ascend. Extras
        // at 0.2 and 0.7 become 0.3 and 0.8, giving 0, 0.3, 0.8 and 1 with the ends.
        const int32_t from = colours.nExtraCount - 1 - i;
        blend[i + 1] = colours.extras[from];
        positions[i + 1] = 1.0f - colours.positions[from];
    }
    blend[count - 1] = colours.first;
    positions[count - 1] = 1.0f;
    brush->bCheck(GdipSetPathGradientPresetBlend(path, blend.data(), positions.data(), count));
    return brush;
}
