// The brush calls of the flat interface: solid, hatch, texture, linear and path gradients.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/gdiplus/path_geometry.h"
#include "platform/gdiplus/pixel_format.h"
#include "platform/gdiplus/startup.h"

using namespace qx::gdip;

namespace {

// The range test relies on the wrap modes being consecutive values with Tile first and Clamp last.
// Linear gradients refuse Clamp as well, so their calls add that test themselves.
bool ValidWrap(GpWrapMode wrap) {
    return wrap >= WrapModeTile && wrap <= WrapModeClamp;
}

// Last step of each create call: it moves the filled-in description into a heap object and hands
// it out as the caller's handle type. The out pointer is written only on success, so after a
// failure the caller's variable keeps its old value.
template <typename Handle>
GpStatus Make(BrushImpl&& brush, Handle** out) {
    // The null test comes before the allocation, so an object is never made that nobody could
    // receive and free.
    if (out == nullptr) return InvalidParameter;
    if (!Started()) return GdiplusNotInitialized;
    BrushImpl* b = MakeObject<BrushImpl>(std::move(brush));
    if (b == nullptr) return OutOfMemory;
    *out = HandleAs<Handle>(b);
    return Ok;
}

// Checked downcast used by the typed calls. A null handle and a brush of another kind both give
// nullptr, so callers cover the two cases with one test and answer InvalidParameter.
BrushImpl* Kind(GpBrush* brush, BrushType type) {
    if (brush == nullptr || Impl(brush)->type != type) return nullptr;
    return Impl(brush);
}

// A linear gradient's parameter runs from 0 at p1 to 1 at p2.
void SetAxis(BrushImpl& b, double x1, double y1, double x2, double y2) {
    // The parameter is stored as t = x * tx + y * ty + t0, the projection onto p1-p2 divided by
    // the squared length. For p1 = (10, 0) and p2 = (30, 0), l2 is 400, tx is 0.05 and t0 is -0.5,
    // so x = 10 gives 0 and x = 30 gives 1. The points must differ, or l2 is zero;
    // GdipCreateLineBrush rejects equal points first.
    const double dx = x2 - x1, dy = y2 - y1, l2 = dx * dx + dy * dy;
    b.tx = dx / l2;
    b.ty = dy / l2;
    b.t0 = -(x1 * dx + y1 * dy) / l2;
}

// From 0 at the corner where the direction (cx, cy) begins to 1 where it ends, in the
// rectangle's own space when `normalized`.
void SetRectAxis(BrushImpl& b, const GpRectF& r, double cx, double cy, bool normalized) {
    // Normalizing scales the rectangle to a unit square, so the direction is read relative to its
    // sides instead of in plain units. Width and height must be non-zero here; LineFromRect makes
    // sure of that.
    const double sx = normalized ? 1 / r.Width : 1, sy = normalized ? 1 / r.Height : 1;
    const double w = normalized ? 1 : r.Width, h = normalized ? 1 : r.Height;
    // Projections of the four corners on the direction, measured from the rectangle's origin.
    // Taking the minimum and maximum finds the start and end corner for any sign of cx and cy, so
    // no case split by quadrant is needed.
    const double corners[4] = {0, w * cx, h * cy, w * cx + h * cy};
    const double lo = *std::min_element(corners, corners + 4),
                 hi = *std::max_element(corners, corners + 4);
    // The span hi - lo equals |w * cx| + |h * cy|, which is non-zero for a non-zero direction and
    // size. For a 100 by 50 rectangle at the origin with direction (1, 1) normalized, the
    // projections are 0, 1, 1 and 2, so k is 0.5, tx is 0.005 and ty is 0.01. Then t is 0 at (0,
    // 0), 1 at (100, 50) and 0.5 at both other corners.
    const double k = 1 / (hi - lo);
    // t = ((x - r.X) sx cx + (y - r.Y) sy cy - lo) k
    b.tx = sx * cx * k;
    b.ty = sy * cy * k;
    b.t0 = (-r.X * sx * cx - r.Y * sy * cy - lo) * k;
}

// Shared by the mode and the angle calls, which differ only in the direction and in whether it is
// normalized. The rectangle is kept as given for GdipGetLineRect, while the axis is worked out
// from it once, here.
GpStatus LineFromRect(const GpRectF* rect, ARGB c1, ARGB c2, double cx, double cy, bool normalized,
                      GpWrapMode wrap, GpLineGradient** brush) {
    if (rect == nullptr || brush == nullptr || !ValidWrap(wrap)) return InvalidParameter;
    // Clamp is a valid wrap mode in general but not for a linear gradient; GdipSetLineWrapMode
    // refuses it too.
    if (wrap == WrapModeClamp) return InvalidParameter;
    // An empty rectangle would make SetRectAxis divide by zero. It is reported as OutOfMemory, not
    // InvalidParameter, and only after the other arguments have passed.
    if (rect->Width == 0 || rect->Height == 0) return OutOfMemory;
    BrushImpl b;
    b.type = BrushTypeLinearGradient;
    b.rect = *rect;
    b.colours[0] = c1;
    b.colours[1] = c2;
    b.wrap = wrap;
    SetRectAxis(b, *rect, cx, cy, normalized);
    return Make(std::move(b), brush);
}

// Shared by linear and path gradients. A brush holds either blend factors or preset colours:
// setting one clears the other. The caller may pass Kind's result straight in, since a null brush
// is answered here.
GpStatus SetBlend(BrushImpl* b, const REAL* factors, const REAL* positions, INT count) {
    if (b == nullptr || factors == nullptr || positions == nullptr || count <= 0)
        return InvalidParameter;
    // With two or more entries the positions must begin at exactly 0 and end at exactly 1. A
    // single entry is accepted with whatever position it has.
    if (count >= 2 && (positions[0] != 0 || positions[count - 1] != 1)) return InvalidParameter;
    // The copies can throw on allocation failure, and the exception is turned into a status so
    // that it does not leave the flat interface.
    try {
        b->blend.factors.assign(factors, factors + count);
        b->blend.positions.assign(positions, positions + count);
    } catch (...) {
        return OutOfMemory;
    }
    // The presets are dropped only once both copies have succeeded, so running out of memory does
    // not lose them.
    b->preset = PresetBlend{};
    return Ok;
}

// An empty list stands for the default blend, which GetBlend reports as one entry, so the count is
// 1 and never 0. That is also the answer after SetPreset has cleared the factors.
GpStatus GetBlendCount(const BrushImpl* b, INT* count) {
    if (b == nullptr || count == nullptr) return InvalidParameter;
    *count = b->blend.factors.empty() ? 1 : static_cast<INT>(b->blend.factors.size());
    return Ok;
}

GpStatus GetBlend(const BrushImpl* b, REAL* factors, REAL* positions, INT count) {
    if (b == nullptr || factors == nullptr || positions == nullptr || count <= 0)
        return InvalidParameter;
    // The default blend is made up on the fly as factor 1 at position 0. The check that count is
    // positive guarantees room for it.
    if (b->blend.factors.empty()) {
        factors[0] = 1;
        positions[0] = 0;
        return Ok;
    }
    // The buffers must hold the whole blend; nothing is copied in part. A larger count is fine,
    // and the entries past the stored ones are left alone.
    if (static_cast<size_t>(count) < b->blend.factors.size()) return InsufficientBuffer;
    std::copy(b->blend.factors.begin(), b->blend.factors.end(), factors);
    std::copy(b->blend.positions.begin(), b->blend.positions.end(), positions);
    return Ok;
}

// Counterpart of SetBlend for explicit colours. At least two entries are needed, because the first
// must sit at 0 and the last at 1.
GpStatus SetPreset(BrushImpl* b, const ARGB* colours, const REAL* positions, INT count) {
    if (b == nullptr || colours == nullptr || positions == nullptr || count < 2)
        return InvalidParameter;
    if (positions[0] != 0 || positions[count - 1] != 1) return InvalidParameter;
    try {
        b->preset.colours.assign(colours, colours + count);
        b->preset.positions.assign(positions, positions + count);
    } catch (...) {
        return OutOfMemory;
    }
    // Clearing the factors makes GetBlendCount and GetBlend fall back to the default single entry.
    b->blend = Blend{};
    return Ok;
}

// Unlike the blend count, this is 0 when no presets are set, which lets a caller tell that
// GetPreset would fail.
GpStatus GetPresetCount(const BrushImpl* b, INT* count) {
    if (b == nullptr || count == nullptr) return InvalidParameter;
    *count = static_cast<INT>(b->preset.colours.size());
    return Ok;
}

GpStatus GetPreset(const BrushImpl* b, ARGB* colours, REAL* positions, INT count) {
    if (b == nullptr || colours == nullptr || positions == nullptr) return InvalidParameter;
    // Having no presets is an error here, not an empty success. Past this point at least two
    // colours are stored, so a zero or negative count fails the size test below.
    if (b->preset.colours.empty()) return GenericError;
    if (count < static_cast<INT>(b->preset.colours.size())) return InsufficientBuffer;
    std::copy(b->preset.colours.begin(), b->preset.colours.end(), colours);
    std::copy(b->preset.positions.begin(), b->preset.positions.end(), positions);
    return Ok;
}

// Common end of the three path gradient create calls. The boundary is taken by value so that
// callers can move a list they have just built.
GpStatus PathGradient(std::vector<GpPointF> boundary, GpWrapMode wrap, GpPathGradient** brush) {
    if (brush == nullptr || !ValidWrap(wrap)) return InvalidParameter;
    // Zero or one point is reported as OutOfMemory. The test also keeps the averages below from
    // dividing by zero.
    if (boundary.size() < 2) return OutOfMemory;
    BrushImpl b;
    b.type = BrushTypePathGradient;
    b.wrap = wrap;
    // The default centre is the plain average of the boundary points, summed in double to limit
    // rounding. Points (0, 0), (10, 0), (10, 10) and (0, 10) give (5, 5). It is not the centre of
    // area: many points close together pull it towards them.
    double sx = 0, sy = 0;
    for (const GpPointF& p : boundary) {
        sx += p.X;
        sy += p.Y;
    }
    b.centre =
        GpPointF{static_cast<REAL>(sx / boundary.size()), static_cast<REAL>(sy / boundary.size())};
    // Centre and surround both start as opaque white. One surround entry is enough for any
    // boundary, as the last entry stands for all the points after it. The list must never be
    // empty, because the getter indexes its last element.
    b.centreColour = 0xFFFFFFFF;
    b.surround.assign(1, 0xFFFFFFFF);
    // The move has to come after the averaging loop and the divisions by boundary.size(), which
    // still read the list.
    b.boundary = std::move(boundary);
    return Make(std::move(b), brush);
}

// Behind the multiply, translate, scale and rotate calls generated at the end. The order is
// checked explicitly, since Combine only receives a yes or no for append and any other value would
// pass as prepend.
template <typename Handle>
GpStatus TransformBrush(Handle* brush, BrushType type, const Affine& other, GpMatrixOrder order) {
    BrushImpl* b = Kind(brush, type);
    if (b == nullptr || (order != MatrixOrderPrepend && order != MatrixOrderAppend))
        return InvalidParameter;
    b->transform = Combine(b->transform, other, order == MatrixOrderAppend);
    return Ok;
}

}  // namespace

// The copy has its own colours, blend and transform. A texture's pixels are held through a shared
// pointer, so a clone shares them instead of copying them.
QX_GDIP GdipCloneBrush(GpBrush* brush, GpBrush** clone) {
    if (brush == nullptr || clone == nullptr) return InvalidParameter;
    BrushImpl* b = MakeObject<BrushImpl>(*Impl(brush));
    if (b == nullptr) return OutOfMemory;
    *clone = b;
    return Ok;
}

QX_GDIP GdipDeleteBrush(GpBrush* brush) {
    if (brush == nullptr) return InvalidParameter;
    FreeObject(Impl(brush));
    return Ok;
}

// Works on any kind of brush, so it reads the type directly instead of going through Kind.
QX_GDIP GdipGetBrushType(GpBrush* brush, GpBrushType* type) {
    if (brush == nullptr || type == nullptr) return InvalidParameter;
    *type = Impl(brush)->type;
    return Ok;
}

QX_GDIP GdipCreateSolidFill(ARGB colour, GpSolidFill** brush) {
    // The type is not set, so the brush depends on BrushImpl starting out as BrushTypeSolidColor.
    // The two solid colour calls below look for exactly that type.
    BrushImpl b;
    b.colour = colour;
    return Make(std::move(b), brush);
}

QX_GDIP GdipSetSolidFillColor(GpSolidFill* brush, ARGB colour) {
    BrushImpl* b = Kind(brush, BrushTypeSolidColor);
    if (b == nullptr) return InvalidParameter;
    b->colour = colour;
    return Ok;
}

QX_GDIP GdipGetSolidFillColor(GpSolidFill* brush, ARGB* colour) {
    BrushImpl* b = Kind(brush, BrushTypeSolidColor);
    if (b == nullptr || colour == nullptr) return InvalidParameter;
    *colour = b->colour;
    return Ok;
}

QX_GDIP GdipCreateHatchBrush(GpHatchStyle style, ARGB fore, ARGB back, GpHatch** brush) {
    // Values outside the enumeration are InvalidParameter, while known styles beyond the basic
    // ones get NotImplemented below. Both tests run before Make looks at the out pointer.
    if (style < HatchStyleHorizontal || style >= HatchStyleTotal) return InvalidParameter;
    // The six basic styles are drawn; the others are not.
    if (style > HatchStyleDiagonalCross) return NotImplemented;
    BrushImpl b;
    b.type = BrushTypeHatchFill;
    b.hatch = style;
    b.fore = fore;
    b.back = back;
    return Make(std::move(b), brush);
}

QX_GDIP GdipGetHatchStyle(GpHatch* brush, GpHatchStyle* style) {
    BrushImpl* b = Kind(brush, BrushTypeHatchFill);
    if (b == nullptr || style == nullptr) return InvalidParameter;
    *style = b->hatch;
    return Ok;
}

QX_GDIP GdipGetHatchForegroundColor(GpHatch* brush, ARGB* colour) {
    BrushImpl* b = Kind(brush, BrushTypeHatchFill);
    if (b == nullptr || colour == nullptr) return InvalidParameter;
    *colour = b->fore;
    return Ok;
}

QX_GDIP GdipGetHatchBackgroundColor(GpHatch* brush, ARGB* colour) {
    BrushImpl* b = Kind(brush, BrushTypeHatchFill);
    if (b == nullptr || colour == nullptr) return InvalidParameter;
    *colour = b->back;
    return Ok;
}

// Copies the chosen part of the image into the brush as ARGB, so later changes to the image, or
// deleting it, do not affect the brush.
QX_GDIP GdipCreateTexture2I(GpImage* image, GpWrapMode wrap, INT x, INT y, INT width, INT height,
                            GpTexture** brush) {
    if (image == nullptr || brush == nullptr || !ValidWrap(wrap)) return InvalidParameter;
    const BitmapImpl& img = *Impl(image);
    // While the bitmap is locked its pixels may be in use by the caller, so no copy is taken.
    if (img.lock.active) return WrongState;
    // The part must lie wholly inside the image. The limit is written as img.width - width because
    // x + width could overflow an INT; the subtraction is reached only once width is known to be
    // positive. For an image 100 wide and a part 30 wide, x may be at most 70.
    if (width <= 0 || height <= 0 || x < 0 || y < 0 || x > img.width - width ||
        y > img.height - height) {
        return OutOfMemory;
    }
    auto texels = std::make_shared<Texels>();
    texels->width = width;
    texels->height = height;
    try {
        // Widening before the multiplication keeps the product from overflowing an INT.
        texels->argb.resize(static_cast<size_t>(width) * height);
    } catch (...) {
        return OutOfMemory;
    }
    // The texels are stored row by row without padding. With x = 2, y = 1 and width = 4, the texel
    // u = 1, v = 2 goes to index 9 and comes from image pixel (3, 3). ReadPixel converts from the
    // image's own format, using the palette passed to it.
    for (INT v = 0; v < height; ++v) {
        for (INT u = 0; u < width; ++u) {
            texels->argb[static_cast<size_t>(v) * width + u] =
                ReadPixel(img.format, img.Row(y + v), x + u, img.palette);
        }
    }
    BrushImpl b;
    b.type = BrushTypeTextureFill;
    b.wrap = wrap;
    b.texels = std::move(texels);
    return Make(std::move(b), brush);
}

QX_GDIP GdipCreateTexture2(GpImage* image, GpWrapMode wrap, REAL x, REAL y, REAL width, REAL height,
                           GpTexture** brush) {
    return GdipCreateTexture2I(
        image, wrap, static_cast<INT>(std::lround(x)), static_cast<INT>(std::lround(y)),
        static_cast<INT>(std::lround(width)), static_cast<INT>(std::lround(height)), brush);
}

QX_GDIP GdipCreateTexture(GpImage* image, GpWrapMode wrap, GpTexture** brush) {
    // The image has to be tested here because its size is read before the integer call can make
    // its own check.
    if (image == nullptr) return InvalidParameter;
    return GdipCreateTexture2I(image, wrap, 0, 0, Impl(image)->width, Impl(image)->height, brush);
}

QX_GDIP GdipSetTextureWrapMode(GpTexture* brush, GpWrapMode wrap) {
    BrushImpl* b = Kind(brush, BrushTypeTextureFill);
    // All five wrap modes are allowed for a texture, Clamp included.
    if (b == nullptr || !ValidWrap(wrap)) return InvalidParameter;
    b->wrap = wrap;
    return Ok;
}

QX_GDIP GdipGetTextureWrapMode(GpTexture* brush, GpWrapMode* wrap) {
    BrushImpl* b = Kind(brush, BrushTypeTextureFill);
    if (b == nullptr || wrap == nullptr) return InvalidParameter;
    *wrap = b->wrap;
    return Ok;
}

QX_GDIP GdipCreateLineBrush(const GpPointF* p1, const GpPointF* p2, ARGB c1, ARGB c2,
                            GpWrapMode wrap, GpLineGradient** brush) {
    if (p1 == nullptr || p2 == nullptr || brush == nullptr || !ValidWrap(wrap))
        return InvalidParameter;
    if (wrap == WrapModeClamp) return InvalidParameter;
    // Equal points give no direction, and SetAxis would divide by zero. The result is OutOfMemory,
    // as for an empty rectangle.
    if (p1->X == p2->X && p1->Y == p2->Y) return OutOfMemory;
    BrushImpl b;
    b.type = BrushTypeLinearGradient;
    b.colours[0] = c1;
    b.colours[1] = c2;
    b.wrap = wrap;
    // The rectangle is what GdipGetLineRect reports; the axis below comes from the points
    // themselves. A horizontal or vertical line has no extent one way, so the other extent is used
    // for both sides. They cannot both be zero, since the points differ.
    const REAL w = std::fabs(p2->X - p1->X), h = std::fabs(p2->Y - p1->Y);
    b.rect =
        GpRectF{std::min(p1->X, p2->X), std::min(p1->Y, p2->Y), w == 0 ? h : w, h == 0 ? w : h};
    // Centres the widened side on the line. From (0, 0) to (0, 100), w is 0 and h is 100, which
    // gives X = -50, Y = 0 and a size of 100 by 100.
    if (w == 0) b.rect.X -= h / 2;
    if (h == 0) b.rect.Y -= w / 2;
    SetAxis(b, p1->X, p1->Y, p2->X, p2->Y);
    return Make(std::move(b), brush);
}

QX_GDIP GdipCreateLineBrushI(const GpPoint* p1, const GpPoint* p2, ARGB c1, ARGB c2,
                             GpWrapMode wrap, GpLineGradient** brush) {
    // The points are read for conversion right below, so they are tested here; the other arguments
    // are left to the float version.
    if (p1 == nullptr || p2 == nullptr) return InvalidParameter;
    const GpPointF a{static_cast<REAL>(p1->X), static_cast<REAL>(p1->Y)};
    const GpPointF b{static_cast<REAL>(p2->X), static_cast<REAL>(p2->Y)};
    return GdipCreateLineBrush(&a, &b, c1, c2, wrap, brush);
}

QX_GDIP GdipCreateLineBrushFromRect(const GpRectF* rect, ARGB c1, ARGB c2, LinearGradientMode mode,
                                    GpWrapMode wrap, GpLineGradient** brush) {
    // Each mode becomes a direction, with y growing downwards. The diagonals are normalized so
    // that, whatever the rectangle's proportions, the halfway colour runs through the two corners
    // that are neither start nor end. The backward diagonal (-1, 1) starts at the top right and
    // ends at the bottom left for a rectangle of positive size.
    switch (mode) {
        case LinearGradientModeHorizontal:
            return LineFromRect(rect, c1, c2, 1, 0, false, wrap, brush);
        case LinearGradientModeVertical:
            return LineFromRect(rect, c1, c2, 0, 1, false, wrap, brush);
        case LinearGradientModeForwardDiagonal:
            return LineFromRect(rect, c1, c2, 1, 1, true, wrap, brush);
        case LinearGradientModeBackwardDiagonal:
            return LineFromRect(rect, c1, c2, -1, 1, true, wrap, brush);
        default:
            return InvalidParameter;
    }
}

QX_GDIP GdipCreateLineBrushFromRectI(const GpRect* rect, ARGB c1, ARGB c2, LinearGradientMode mode,
                                     GpWrapMode wrap, GpLineGradient** brush) {
    if (rect == nullptr) return InvalidParameter;
    const GpRectF r{static_cast<REAL>(rect->X), static_cast<REAL>(rect->Y),
                    static_cast<REAL>(rect->Width), static_cast<REAL>(rect->Height)};
    return GdipCreateLineBrushFromRect(&r, c1, c2, mode, wrap, brush);
}

QX_GDIP GdipCreateLineBrushFromRectWithAngle(const GpRectF* rect, ARGB c1, ARGB c2, REAL angle,
                                             BOOL scalable, GpWrapMode wrap,
                                             GpLineGradient** brush) {
    // The angle is in degrees and turns from the x axis towards the y axis. For 45 degrees on a
    // 100 by 50 rectangle at the origin, the unscaled result is t = (x + y) / 150, so the corner
    // (100, 0) gets about 0.67. With scalable set, the same corner gets 0.5, as with the forward
    // diagonal mode.
    const double a = angle * M_PI / 180;
    return LineFromRect(rect, c1, c2, std::cos(a), std::sin(a), scalable != FALSE, wrap, brush);
}

QX_GDIP GdipCreateLineBrushFromRectWithAngleI(const GpRect* rect, ARGB c1, ARGB c2, REAL angle,
                                              BOOL scalable, GpWrapMode wrap,
                                              GpLineGradient** brush) {
    if (rect == nullptr) return InvalidParameter;
    const GpRectF r{static_cast<REAL>(rect->X), static_cast<REAL>(rect->Y),
                    static_cast<REAL>(rect->Width), static_cast<REAL>(rect->Height)};
    return GdipCreateLineBrushFromRectWithAngle(&r, c1, c2, angle, scalable, wrap, brush);
}

// Only the two end colours change; a blend or presets set earlier stay in place.
QX_GDIP GdipSetLineColors(GpLineGradient* brush, ARGB c1, ARGB c2) {
    BrushImpl* b = Kind(brush, BrushTypeLinearGradient);
    if (b == nullptr) return InvalidParameter;
    b->colours[0] = c1;
    b->colours[1] = c2;
    return Ok;
}

// The caller's array must have room for two colours, as no count is passed.
QX_GDIP GdipGetLineColors(GpLineGradient* brush, ARGB* colours) {
    BrushImpl* b = Kind(brush, BrushTypeLinearGradient);
    if (b == nullptr || colours == nullptr) return InvalidParameter;
    colours[0] = b->colours[0];
    colours[1] = b->colours[1];
    return Ok;
}

QX_GDIP GdipGetLineRect(GpLineGradient* brush, GpRectF* rect) {
    BrushImpl* b = Kind(brush, BrushTypeLinearGradient);
    if (b == nullptr || rect == nullptr) return InvalidParameter;
    *rect = b->rect;
    return Ok;
}

QX_GDIP GdipGetLineRectI(GpLineGradient* brush, GpRect* rect) {
    // The result goes through a local rectangle, so the caller's one is written only when the
    // brush proves to be a linear gradient. Each of the four values is then rounded on its own.
    GpRectF r{};
    if (rect == nullptr) return InvalidParameter;
    const GpStatus status = GdipGetLineRect(brush, &r);
    if (status != Ok) return status;
    *rect = GpRect{static_cast<INT>(std::lround(r.X)), static_cast<INT>(std::lround(r.Y)),
                   static_cast<INT>(std::lround(r.Width)), static_cast<INT>(std::lround(r.Height))};
    return Ok;
}

// This and the blend and preset calls after it only choose the brush kind. A wrong or null brush
// arrives in the shared helper as nullptr and comes back as InvalidParameter.
QX_GDIP GdipSetLineBlend(GpLineGradient* brush, const REAL* factors, const REAL* positions,
                         INT count) {
    return SetBlend(Kind(brush, BrushTypeLinearGradient), factors, positions, count);
}
QX_GDIP GdipGetLineBlendCount(GpLineGradient* brush, INT* count) {
    return GetBlendCount(Kind(brush, BrushTypeLinearGradient), count);
}
QX_GDIP GdipGetLineBlend(GpLineGradient* brush, REAL* factors, REAL* positions, INT count) {
    return GetBlend(Kind(brush, BrushTypeLinearGradient), factors, positions, count);
}
QX_GDIP GdipSetLinePresetBlend(GpLineGradient* brush, const ARGB* colours, const REAL* positions,
                               INT count) {
    return SetPreset(Kind(brush, BrushTypeLinearGradient), colours, positions, count);
}
QX_GDIP GdipGetLinePresetBlendCount(GpLineGradient* brush, INT* count) {
    return GetPresetCount(Kind(brush, BrushTypeLinearGradient), count);
}
QX_GDIP GdipGetLinePresetBlend(GpLineGradient* brush, ARGB* colours, REAL* positions, INT count) {
    return GetPreset(Kind(brush, BrushTypeLinearGradient), colours, positions, count);
}

QX_GDIP GdipSetLineWrapMode(GpLineGradient* brush, GpWrapMode wrap) {
    BrushImpl* b = Kind(brush, BrushTypeLinearGradient);
    // Keeps the rule set at creation that a linear gradient does not take Clamp.
    if (b == nullptr || !ValidWrap(wrap) || wrap == WrapModeClamp) return InvalidParameter;
    b->wrap = wrap;
    return Ok;
}

QX_GDIP GdipGetLineWrapMode(GpLineGradient* brush, GpWrapMode* wrap) {
    BrushImpl* b = Kind(brush, BrushTypeLinearGradient);
    if (b == nullptr || wrap == nullptr) return InvalidParameter;
    *wrap = b->wrap;
    return Ok;
}

// Only switching gamma correction off succeeds. Any non-zero value is refused and leaves the
// stored flag as it was.
QX_GDIP GdipSetLineGammaCorrection(GpLineGradient* brush, BOOL gamma) {
    BrushImpl* b = Kind(brush, BrushTypeLinearGradient);
    if (b == nullptr) return InvalidParameter;
    // Gamma-corrected interpolation is not drawn.
    if (gamma) return NotImplemented;
    b->gamma = FALSE;
    return Ok;
}

QX_GDIP GdipGetLineGammaCorrection(GpLineGradient* brush, BOOL* gamma) {
    BrushImpl* b = Kind(brush, BrushTypeLinearGradient);
    if (b == nullptr || gamma == nullptr) return InvalidParameter;
    *gamma = b->gamma;
    return Ok;
}

// A negative count is InvalidParameter, but 0 or 1 passes this test and is answered by
// PathGradient with OutOfMemory, provided the wrap mode and out pointer are good.
QX_GDIP GdipCreatePathGradient(const GpPointF* points, INT count, GpWrapMode wrap,
                               GpPathGradient** brush) {
    if (points == nullptr || count < 0) return InvalidParameter;
    return PathGradient(std::vector<GpPointF>(points, points + count), wrap, brush);
}

QX_GDIP GdipCreatePathGradientI(const GpPoint* points, INT count, GpWrapMode wrap,
                                GpPathGradient** brush) {
    if (points == nullptr || count < 0) return InvalidParameter;
    std::vector<GpPointF> f;
    for (INT i = 0; i < count; ++i)
        f.push_back(GpPointF{static_cast<REAL>(points[i].X), static_cast<REAL>(points[i].Y)});
    return PathGradient(std::move(f), wrap, brush);
}

QX_GDIP GdipCreatePathGradientFromPath(const GpPath* path, GpPathGradient** brush) {
    if (path == nullptr) return InvalidParameter;
    // Curves are replaced by line points first, so the brush's point count is that of the
    // flattened path and can exceed the number of points in the path. Only the points are passed
    // on, not their types, so several figures become one list.
    const PathData flat = FlattenPath(Impl(path)->data, Affine{});
    return PathGradient(flat.points, WrapModeClamp, brush);
}

QX_GDIP GdipSetPathGradientCenterPoint(GpPathGradient* brush, const GpPointF* point) {
    BrushImpl* b = Kind(brush, BrushTypePathGradient);
    if (b == nullptr || point == nullptr) return InvalidParameter;
    // Replaces the average computed at creation. The point is stored as given, without a test that
    // it lies within the boundary.
    b->centre = *point;
    return Ok;
}

QX_GDIP GdipSetPathGradientCenterPointI(GpPathGradient* brush, const GpPoint* point) {
    if (point == nullptr) return InvalidParameter;
    const GpPointF p{static_cast<REAL>(point->X), static_cast<REAL>(point->Y)};
    return GdipSetPathGradientCenterPoint(brush, &p);
}

QX_GDIP GdipGetPathGradientCenterPoint(GpPathGradient* brush, GpPointF* point) {
    BrushImpl* b = Kind(brush, BrushTypePathGradient);
    if (b == nullptr || point == nullptr) return InvalidParameter;
    *point = b->centre;
    return Ok;
}

QX_GDIP GdipSetPathGradientCenterColor(GpPathGradient* brush, ARGB colour) {
    BrushImpl* b = Kind(brush, BrushTypePathGradient);
    if (b == nullptr) return InvalidParameter;
    b->centreColour = colour;
    return Ok;
}

QX_GDIP GdipGetPathGradientCenterColor(GpPathGradient* brush, ARGB* colour) {
    BrushImpl* b = Kind(brush, BrushTypePathGradient);
    if (b == nullptr || colour == nullptr) return InvalidParameter;
    *colour = b->centreColour;
    return Ok;
}

QX_GDIP GdipGetPathGradientPointCount(GpPathGradient* brush, INT* count) {
    BrushImpl* b = Kind(brush, BrushTypePathGradient);
    if (b == nullptr || count == nullptr) return InvalidParameter;
    *count = static_cast<INT>(b->boundary.size());
    return Ok;
}

// Reports the number of boundary points, not of colours stored, because that is the array size the
// getter below requires. A triangle with a single surround colour still answers 3.
QX_GDIP GdipGetPathGradientSurroundColorCount(GpPathGradient* brush, INT* count) {
    return GdipGetPathGradientPointCount(brush, count);
}

// Accepts from one colour up to one per boundary point. The count is only read here, although it
// is passed by pointer.
QX_GDIP GdipSetPathGradientSurroundColorsWithCount(GpPathGradient* brush, const ARGB* colours,
                                                   INT* count) {
    BrushImpl* b = Kind(brush, BrushTypePathGradient);
    if (b == nullptr || colours == nullptr || count == nullptr || *count <= 0 ||
        static_cast<size_t>(*count) > b->boundary.size()) {
        return InvalidParameter;
    }
    try {
        b->surround.assign(colours, colours + *count);
    } catch (...) {
        return OutOfMemory;
    }
    return Ok;
}

// The count works both ways: on entry it is the size of the array, on return the number of colours
// actually stored. The array must have room for one colour per boundary point, even if fewer were
// set.
QX_GDIP GdipGetPathGradientSurroundColorsWithCount(GpPathGradient* brush, ARGB* colours,
                                                   INT* count) {
    BrushImpl* b = Kind(brush, BrushTypePathGradient);
    if (b == nullptr || colours == nullptr || count == nullptr) return InvalidParameter;
    const size_t n = b->boundary.size();
    if (*count < static_cast<INT>(n)) return InsufficientBuffer;
    // Points beyond the stored colours repeat the last one. With five points and the colours red
    // and blue, the array receives red, blue, blue, blue, blue and the count becomes 2.
    for (size_t i = 0; i < n; ++i)
        colours[i] = b->surround[std::min(i, b->surround.size() - 1)];
    *count = static_cast<INT>(b->surround.size());
    return Ok;
}

// Path gradients use the same helpers as linear ones, so blend factors and presets replace each
// other here too.
QX_GDIP GdipSetPathGradientBlend(GpPathGradient* brush, const REAL* factors, const REAL* positions,
                                 INT count) {
    return SetBlend(Kind(brush, BrushTypePathGradient), factors, positions, count);
}
QX_GDIP GdipGetPathGradientBlendCount(GpPathGradient* brush, INT* count) {
    return GetBlendCount(Kind(brush, BrushTypePathGradient), count);
}
QX_GDIP GdipGetPathGradientBlend(GpPathGradient* brush, REAL* factors, REAL* positions, INT count) {
    return GetBlend(Kind(brush, BrushTypePathGradient), factors, positions, count);
}
QX_GDIP GdipSetPathGradientPresetBlend(GpPathGradient* brush, const ARGB* colours,
                                       const REAL* positions, INT count) {
    return SetPreset(Kind(brush, BrushTypePathGradient), colours, positions, count);
}
QX_GDIP GdipGetPathGradientPresetBlendCount(GpPathGradient* brush, INT* count) {
    return GetPresetCount(Kind(brush, BrushTypePathGradient), count);
}
QX_GDIP GdipGetPathGradientPresetBlend(GpPathGradient* brush, ARGB* colours, REAL* positions,
                                       INT count) {
    return GetPreset(Kind(brush, BrushTypePathGradient), colours, positions, count);
}

QX_GDIP GdipSetPathGradientFocusScales(GpPathGradient* brush, REAL x, REAL y) {
    BrushImpl* b = Kind(brush, BrushTypePathGradient);
    if (b == nullptr) return InvalidParameter;
    b->focusX = x;
    b->focusY = y;
    return Ok;
}

QX_GDIP GdipGetPathGradientFocusScales(GpPathGradient* brush, REAL* x, REAL* y) {
    BrushImpl* b = Kind(brush, BrushTypePathGradient);
    if (b == nullptr || x == nullptr || y == nullptr) return InvalidParameter;
    *x = b->focusX;
    *y = b->focusY;
    return Ok;
}

// Clamp is accepted here, unlike for linear gradients; it is also the mode given to gradients made
// from a path.
QX_GDIP GdipSetPathGradientWrapMode(GpPathGradient* brush, GpWrapMode wrap) {
    BrushImpl* b = Kind(brush, BrushTypePathGradient);
    if (b == nullptr || !ValidWrap(wrap)) return InvalidParameter;
    b->wrap = wrap;
    return Ok;
}

QX_GDIP GdipGetPathGradientWrapMode(GpPathGradient* brush, GpWrapMode* wrap) {
    BrushImpl* b = Kind(brush, BrushTypePathGradient);
    if (b == nullptr || wrap == nullptr) return InvalidParameter;
    *wrap = b->wrap;
    return Ok;
}

QX_GDIP GdipGetPathGradientRect(GpPathGradient* brush, GpRectF* rect) {
    BrushImpl* b = Kind(brush, BrushTypePathGradient);
    if (b == nullptr || rect == nullptr) return InvalidParameter;
    // The boundary is dressed up as a path, one start point followed by lines, so that PathBounds
    // can measure it. There must be one type per point. The brush's own transform is not passed,
    // so the rectangle is in the space the points were given in.
    PathData d;
    d.points = b->boundary;
    d.types.assign(d.points.size(), PathPointTypeLine);
    if (!d.types.empty()) d.types[0] = PathPointTypeStart;
    *rect = PathBounds(d, Affine{});
    return Ok;
}

// Defines the seven transform calls for one brush kind; with Kind_ as Line, the first is
// GdipSetLineTransform. The parameter has a trailing underscore because one named Kind would also
// be substituted in the calls to the Kind helper. Set refuses a matrix that cannot be inverted and
// keeps the old transform. Translate, scale and rotate build a matrix and let TransformBrush check
// the brush and the order.
#define QX_BRUSH_TRANSFORM_CALLS(Kind_, Handle, Type)                                             \
    QX_GDIP Gdip##Set##Kind_##Transform(Handle* brush, GpMatrix* matrix) {                        \
        BrushImpl* b = Kind(brush, Type);                                                         \
        if (b == nullptr || matrix == nullptr || !Impl(matrix)->value.Invertible())               \
            return InvalidParameter;                                                              \
        b->transform = Impl(matrix)->value;                                                       \
        return Ok;                                                                                \
    }                                                                                             \
    QX_GDIP Gdip##Get##Kind_##Transform(Handle* brush, GpMatrix* matrix) {                        \
        BrushImpl* b = Kind(brush, Type);                                                         \
        if (b == nullptr || matrix == nullptr) return InvalidParameter;                           \
        Impl(matrix)->value = b->transform;                                                       \
        return Ok;                                                                                \
    }                                                                                             \
    QX_GDIP Gdip##Reset##Kind_##Transform(Handle* brush) {                                        \
        BrushImpl* b = Kind(brush, Type);                                                         \
        if (b == nullptr) return InvalidParameter;                                                \
        b->transform = Affine{};                                                                  \
        return Ok;                                                                                \
    }                                                                                             \
    QX_GDIP Gdip##Multiply##Kind_##Transform(Handle* brush, const GpMatrix* matrix,               \
                                             GpMatrixOrder order) {                               \
        if (matrix == nullptr) return InvalidParameter;                                           \
        return TransformBrush(brush, Type, Impl(matrix)->value, order);                           \
    }                                                                                             \
    QX_GDIP Gdip##Translate##Kind_##Transform(Handle* brush, REAL dx, REAL dy,                    \
                                              GpMatrixOrder order) {                              \
        return TransformBrush(brush, Type, Affine::Translation(dx, dy), order);                   \
    }                                                                                             \
    QX_GDIP Gdip##Scale##Kind_##Transform(Handle* brush, REAL sx, REAL sy, GpMatrixOrder order) { \
        return TransformBrush(brush, Type, Affine::Scaling(sx, sy), order);                       \
    }                                                                                             \
    QX_GDIP Gdip##Rotate##Kind_##Transform(Handle* brush, REAL angle, GpMatrixOrder order) {      \
        return TransformBrush(brush, Type, Affine::Rotation(angle), order);                       \
    }

// Only these three kinds get transform calls; solid and hatch brushes have none here. The type
// given must match the handle, since Kind compares it with the brush at run time.
QX_BRUSH_TRANSFORM_CALLS(Texture, GpTexture, BrushTypeTextureFill)
QX_BRUSH_TRANSFORM_CALLS(Line, GpLineGradient, BrushTypeLinearGradient)
QX_BRUSH_TRANSFORM_CALLS(PathGradient, GpPathGradient, BrushTypePathGradient)
