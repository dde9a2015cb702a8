// GDI+ string formats, and strings measured and drawn through the font system: the glyphs'
// outlines become one path, filled with the brush under the world transform, the clip and
// the compositing mode, antialiased unless the text rendering hint asks for one bit per pixel.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <vector>

#include "platform/fonts/glyph_outline.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/render.h"
#include "platform/gdiplus/startup.h"
#include "platform/gdiplus/string_layout.h"

namespace {

using qx::gdip::FreeObject;
using qx::gdip::GraphicsImpl;
using qx::gdip::Impl;
using qx::gdip::MakeObject;
using qx::gdip::PathData;
using qx::gdip::StringFormatImpl;
using qx::gdip::StringLayout;
using qx::gdip::StringLine;

// Creates and edits string formats, and measures and draws text. Measuring and drawing both run
// LayOutString first; drawing then takes one of two routes, chosen by the world-to-device
// transform. When the transform only moves the text, GlyphCoverage gathers rendered glyph bitmaps
// for FillCoverage, and BuildTextPath supplies just the line rectangles. Otherwise BuildTextPath
// adds the glyph outlines too, and FillPath paints the lot. Two static formats are handed out to
// callers, and their shared flag keeps GdipDeleteStringFormat from freeing them.
StringFormatImpl* Typographic() {
    static StringFormatImpl format = [] {
        StringFormatImpl f;
        // NoClip here means GdipDrawString sets no clip to the layout rectangle for this format.
        f.flags =
            StringFormatFlagsNoFitBlackBox | StringFormatFlagsLineLimit | StringFormatFlagsNoClip;
        f.typographic = true;
        f.shared = true;
        return f;
    }();
    return &format;
}

StringFormatImpl* Default() {
    static StringFormatImpl format = [] {
        StringFormatImpl f;
        f.shared = true;
        return f;
    }();
    return &format;
}

// A null format selects the same static object that GdipStringFormatGetGenericDefault hands out,
// so the two behave alike.
const StringFormatImpl& FormatOrDefault(const GpStringFormat* format) {
    return format != nullptr ? *Impl(format) : *Default();
}

// Relies on the enumerators being consecutive: Near 0, Center 1 and Far 2 pass, while 3 or a
// negative value cast to the enum fails.
bool ValidAlign(StringAlignment align) {
    return align >= StringAlignmentNear && align <= StringAlignmentFar;
}

// ---- Glyph outlines into a path ----
class OutlineSink {
public:
    // The path is borrowed, not owned, and must outlive the sink. Shapes are appended to whatever
    // it already holds.
    explicit OutlineSink(PathData* path) : path_(path) {}

    // Outline coordinates are relative to the glyph's origin; dx and dy move that origin to its
    // place on the baseline.
    void Add(const qx::fonts::GlyphOutline& outline, double dx, double dy) {
        using qx::fonts::OutlineCommand;
        for (const OutlineCommand& c : outline) {
            switch (c.kind) {
                case OutlineCommand::kMoveTo:
                    Point(c.points[0].x + dx, c.points[0].y + dy, PathPointTypeStart);
                    break;
                case OutlineCommand::kLineTo:
                    Point(c.points[0].x + dx, c.points[0].y + dy, PathPointTypeLine);
                    break;
                case OutlineCommand::kQuadTo: {
                    // The quadratic as the cubic with the same curve.
                    const double cx = c.points[0].x + dx, cy = c.points[0].y + dy;
                    const double ex = c.points[1].x + dx, ey = c.points[1].y + dy;
                    // Each inner control point lies two thirds of the way from an end point to the
                    // quadratic's control point. From (0,0) with control (3,6) and end (6,0), they
                    // become (2,4) and (4,4). The start comes from the last point added, so the
                    // order of commands matters.
                    Point(lastX_ + (cx - lastX_) * 2 / 3, lastY_ + (cy - lastY_) * 2 / 3,
                          PathPointTypeBezier);
                    Point(ex + (cx - ex) * 2 / 3, ey + (cy - ey) * 2 / 3, PathPointTypeBezier);
                    Point(ex, ey, PathPointTypeBezier);
                    break;
                }
                case OutlineCommand::kCubicTo:
                    for (int i = 0; i < 3; ++i)
                        Point(c.points[i].x + dx, c.points[i].y + dy, PathPointTypeBezier);
                    break;
                case OutlineCommand::kClose:
                    // Closing adds no point; it sets a flag on the last one. The check keeps
                    // back() from being called on an empty vector when an outline closes before
                    // drawing anything.
                    if (!path_->types.empty()) path_->types.back() |= PathPointTypeCloseSubpath;
                    break;
            }
        }
    }

    void Rectangle(double x, double y, double width, double height) {
        Point(x, y, PathPointTypeStart);
        Point(x + width, y, PathPointTypeLine);
        Point(x + width, y + height, PathPointTypeLine);
        Point(x, y + height, PathPointTypeLine);
        path_->types.back() |= PathPointTypeCloseSubpath;
    }

private:
    // Points and types must grow together, one type for each point. The position is also kept as a
    // double, already offset, so the quadratic conversion does not work from the rounded REAL.
    void Point(double x, double y, PathPointType type) {
        path_->points.push_back(GpPointF{static_cast<REAL>(x), static_cast<REAL>(y)});
        path_->types.push_back(static_cast<BYTE>(type));
        lastX_ = x;
        lastY_ = y;
    }

    PathData* path_;
    double lastX_ = 0;
    double lastY_ = 0;
};

// x of a unit's leading edge from its line's start, in logical order.
double CaretOf(const StringLine& line, size_t unit) {
    // Sums the advances before the unit: with advances 5, 7 and 6, unit 2 starts at 12. An index
    // past the end gives the full sum.
    double x = 0;
    for (size_t i = 0; i < unit && i < line.shaped.unitAdvances.size(); ++i)
        x += line.shaped.unitAdvances[i];
    return x;
}

// The text's outlines (unless `outlines` is false) and its underline, strike-out and
// hot-key rectangles as one path.
void BuildTextPath(const StringLayout& layout, INT style, bool outlines, PathData* path) {
    // Winding keeps the area filled where a line crosses a glyph or neighbouring glyphs overlap in
    // the same direction; the alternate mode would leave holes there.
    path->fill = FillModeWinding;
    OutlineSink sink(path);
    qx::fonts::GlyphOutline outline;
    const qx::fonts::FontMetrics& metrics = layout.font->Metrics();
    for (const StringLine& line : layout.lines) {
        const double baseline = line.top + layout.ascent;
        double pen = line.x;
        for (const qx::fonts::ShapedGlyph& glyph : line.shaped.glyphs) {
            if (outlines && glyph.font != nullptr && glyph.font->bOutline(glyph.glyph, &outline))
                sink.Add(outline, pen + glyph.xOffset, baseline + glyph.yOffset);
            // Advances even when no outline was added, so a glyph without one still takes up its
            // width.
            pen += glyph.advance;
        }
        // At least one unit thick, since a metric of 0 would give a rectangle with no height.
        const double thickness = std::max(1, metrics.underlineThickness);
        // y grows downwards, so a negative position puts the line below the baseline: baseline 20
        // and position -2 give a top edge at 22. Lines without width get no rectangle.
        if ((style & FontStyleUnderline) != 0 && line.width > 0)
            sink.Rectangle(line.x, baseline - metrics.underlinePosition, line.width, thickness);
        if ((style & FontStyleStrikeout) != 0 && line.width > 0)
            sink.Rectangle(line.x, baseline - metrics.strikeoutPosition, line.width,
                           std::max(1, metrics.strikeoutSize));
        const size_t end = line.start + line.shaped.unitAdvances.size();
        for (size_t unit : layout.prefixed) {
            // Prefixed units index the whole text, while advances index one line. A line starting
            // at 10 with 4 advances takes units 10 to 13, and the subtraction below turns 12 into
            // 2.
            if (unit < line.start || unit >= end) continue;
            const size_t at = unit - line.start;
            sink.Rectangle(line.x + CaretOf(line, at), baseline - metrics.underlinePosition,
                           line.shaped.unitAdvances[at], thickness);
        }
    }
}

// The glyphs as the font system renders them, each at its pen's device position (whole pixels
// and the fraction): for text that is only moved this is what filling the outlines gives, at
// a fraction of the cost.
bool GlyphCoverage(const StringLayout& layout, const qx::gdip::Affine& toDevice, double offset,
                   bool antialiased, const qx::raster::Box& limit, qx::raster::Box* box,
                   std::vector<uint8_t>* coverage) {
    struct Placed {
        qx::fonts::GlyphBitmap bitmap;
        int32_t x = 0;
        int32_t y = 0;
    };
    std::vector<Placed> placed;
    // Starts inside out, so the first kept glyph sets all four edges through min and max.
    qx::raster::Box all{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
    for (const StringLine& line : layout.lines) {
        const double baseline = line.top + layout.ascent;
        double pen = line.x;
        for (const qx::fonts::ShapedGlyph& glyph : line.shaped.glyphs) {
            const double px = pen + glyph.xOffset + toDevice.dx + offset;
            const double py = baseline + glyph.yOffset + toDevice.dy + offset;
            // Moves on before any of the skips below, so a glyph that is dropped does not shift
            // those after it.
            pen += glyph.advance;
            // Written as a negated "less than" so that NaN is rejected too. The bound also keeps
            // the casts to int32_t below in range.
            if (glyph.font == nullptr || !(std::fabs(px) < 1e6 && std::fabs(py) < 1e6)) continue;
            // Floor, not truncation, keeps the fraction from 0 up to 1 on both sides of zero:
            // 12.75 splits into 12 and 0.75, and -0.25 into -1 and 0.75.
            const double ix = std::floor(px), iy = std::floor(py);
            Placed one;
            // A failed render or an empty bitmap contributes no coverage, and the loop carries on
            // with the next glyph.
            if (!glyph.font->bRender(glyph.glyph, antialiased, qx::fonts::GlyphTransform{}, px - ix,
                                     py - iy, &one.bitmap) ||
                one.bitmap.width <= 0 || one.bitmap.height <= 0)
                continue;
            one.x = static_cast<int32_t>(ix) + one.bitmap.left;
            one.y = static_cast<int32_t>(iy) + one.bitmap.top;
            // Glyphs off the device are not kept; the coverage covers only the device.
            if (one.x >= limit.right || one.y >= limit.bottom ||
                one.x + one.bitmap.width <= limit.left || one.y + one.bitmap.height <= limit.top)
                continue;
            all.left = std::min(all.left, one.x);
            all.top = std::min(all.top, one.y);
            all.right = std::max(all.right, one.x + one.bitmap.width);
            all.bottom = std::max(all.bottom, one.y + one.bitmap.height);
            placed.push_back(std::move(one));
        }
    }
    // Leaves box and coverage untouched, so the caller must not use them after false.
    if (placed.empty()) return false;
    // Cannot come out empty, because each kept glyph overlaps the limit. Trimming here keeps the
    // buffer no larger than the device area, however far a glyph sticks out.
    all = qx::raster::Box{std::max(all.left, limit.left), std::max(all.top, limit.top),
                          std::min(all.right, limit.right), std::min(all.bottom, limit.bottom)};
    *box = all;
    coverage->assign(static_cast<size_t>(all.Width()) * all.Height(), 0);
    for (const Placed& one : placed) {
        const qx::fonts::GlyphBitmap& b = one.bitmap;
        // Cuts the bitmap to the box in its own coordinates. A glyph 10 rows high at y -3, with
        // the box top at 0, starts at row 3, and its last row is cut at the box's bottom in the
        // same way.
        const int32_t firstRow = std::max(0, all.top - one.y);
        const int32_t lastRow = std::min(b.height, all.bottom - one.y);
        const int32_t firstCol = std::max(0, all.left - one.x);
        const int32_t lastCol = std::min(b.width, all.right - one.x);
        for (int32_t row = firstRow; row < lastRow; ++row) {
            // The two buffers have different strides: the target row is as wide as the box, the
            // source row as wide as the bitmap. Both pointers start at the first visible column.
            uint8_t* to = &(*coverage)[static_cast<size_t>(one.y + row - all.top) * all.Width() +
                                       static_cast<size_t>(one.x + firstCol - all.left)];
            const unsigned char* from = &b.coverage[static_cast<size_t>(row) * b.width + firstCol];
            for (int32_t col = 0; col < lastCol - firstCol; ++col)
                to[col] = static_cast<uint8_t>(std::min(255, to[col] + from[col]));
        }
    }
    return true;
}

// Every hint but the two single-bit ones counts as antialiased, the system default included.
bool AntialiasedText(TextRenderingHint hint) {
    return hint != TextRenderingHintSingleBitPerPixelGridFit &&
           hint != TextRenderingHintSingleBitPerPixel;
}

}  // namespace

QX_GDIP GdipStringFormatGetGenericTypographic(GpStringFormat** format) {
    if (format == nullptr) return InvalidParameter;
    *format = Typographic();
    return Ok;
}

QX_GDIP GdipStringFormatGetGenericDefault(GpStringFormat** format) {
    if (format == nullptr) return InvalidParameter;
    *format = Default();
    return Ok;
}

QX_GDIP GdipCreateStringFormat(INT flags, LANGID /*language*/, GpStringFormat** format) {
    if (format == nullptr) return InvalidParameter;
    StringFormatImpl* made = MakeObject<StringFormatImpl>();
    if (made == nullptr) return OutOfMemory;
    made->flags = flags;
    *format = made;
    return Ok;
}

QX_GDIP GdipCloneStringFormat(const GpStringFormat* format, GpStringFormat** clone) {
    if (format == nullptr || clone == nullptr) return InvalidParameter;
    StringFormatImpl* made = MakeObject<StringFormatImpl>(*Impl(format));
    if (made == nullptr) return OutOfMemory;
    // The copy takes over the source's flag, so a clone of a static format would otherwise never
    // be freed by GdipDeleteStringFormat.
    made->shared = false;
    *clone = made;
    return Ok;
}

QX_GDIP GdipDeleteStringFormat(GpStringFormat* format) {
    if (format == nullptr) return InvalidParameter;
    // The static formats were not made by MakeObject and must stay alive for other callers, so
    // deleting one succeeds without doing anything.
    if (!Impl(format)->shared) FreeObject(Impl(format));
    return Ok;
}

QX_GDIP GdipSetStringFormatAlign(GpStringFormat* format, StringAlignment align) {
    if (format == nullptr || !ValidAlign(align)) return InvalidParameter;
    Impl(format)->align = align;
    return Ok;
}

QX_GDIP GdipGetStringFormatAlign(GpStringFormat* format, StringAlignment* align) {
    if (format == nullptr || align == nullptr) return InvalidParameter;
    *align = Impl(format)->align;
    return Ok;
}

QX_GDIP GdipSetStringFormatLineAlign(GpStringFormat* format, StringAlignment align) {
    if (format == nullptr || !ValidAlign(align)) return InvalidParameter;
    Impl(format)->lineAlign = align;
    return Ok;
}

QX_GDIP GdipGetStringFormatLineAlign(GpStringFormat* format, StringAlignment* align) {
    if (format == nullptr || align == nullptr) return InvalidParameter;
    *align = Impl(format)->lineAlign;
    return Ok;
}

QX_GDIP GdipSetStringFormatFlags(GpStringFormat* format, INT flags) {
    if (format == nullptr) return InvalidParameter;
    Impl(format)->flags = flags;
    return Ok;
}

QX_GDIP GdipGetStringFormatFlags(GpStringFormat* format, INT* flags) {
    if (format == nullptr || flags == nullptr) return InvalidParameter;
    *flags = Impl(format)->flags;
    return Ok;
}

QX_GDIP GdipSetStringFormatHotkeyPrefix(GpStringFormat* format, INT prefix) {
    // Accepts the consecutive values None, Show and Hide; anything else leaves the format as it
    // was.
    if (format == nullptr || prefix < HotkeyPrefixNone || prefix > HotkeyPrefixHide)
        return InvalidParameter;
    Impl(format)->hotkeyPrefix = prefix;
    return Ok;
}

QX_GDIP GdipGetStringFormatHotkeyPrefix(GpStringFormat* format, INT* prefix) {
    if (format == nullptr || prefix == nullptr) return InvalidParameter;
    *prefix = Impl(format)->hotkeyPrefix;
    return Ok;
}

QX_GDIP GdipMeasureString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                          const GpRectF* layout, const GpStringFormat* format, GpRectF* bounds,
                          INT* codepointsFitted, INT* linesFilled) {
    if (graphics == nullptr || text == nullptr || font == nullptr || layout == nullptr ||
        bounds == nullptr)
        return InvalidParameter;
    const GraphicsImpl& g = *Impl(graphics);
    if (g.dcHeld) return ObjectBusy;
    StringLayout laid;
    // Bounds and both counts are written only after the layout succeeds, so a failure leaves the
    // caller's variables alone.
    if (GpStatus status = LayOutString(text, length, *Impl(font), g.dpiY, *layout,
                                       FormatOrDefault(format), &laid);
        status != Ok)
        return status;
    *bounds = laid.bounds;
    // Both counts are optional; a null pointer skips that one.
    if (codepointsFitted != nullptr) *codepointsFitted = laid.fitted;
    if (linesFilled != nullptr) *linesFilled = static_cast<INT>(laid.lines.size());
    return Ok;
}

QX_GDIP GdipDrawString(GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                       const GpRectF* layout, const GpStringFormat* format, const GpBrush* brush) {
    if (graphics == nullptr || text == nullptr || font == nullptr || layout == nullptr ||
        brush == nullptr)
        return InvalidParameter;
    GraphicsImpl& g = *Impl(graphics);
    if (g.dcHeld) return ObjectBusy;
    const StringFormatImpl& f = FormatOrDefault(format);
    StringLayout laid;
    if (GpStatus status = LayOutString(text, length, *Impl(font), g.dpiY, *layout, f, &laid);
        status != Ok)
        return status;
    const qx::gdip::Affine toDevice = qx::gdip::WorldToDevice(g);
    // Exact comparison is intended to admit pure translation only. Any scale, rotation or shear,
    // even a page scale of 1.5, takes the outline route.
    const bool moved =
        toDevice.m11 == 1 && toDevice.m22 == 1 && toDevice.m12 == 0 && toDevice.m21 == 0;
    PathData path;
    // Outlines are left out when the text is only moved, because the glyphs then come from
    // GlyphCoverage and would otherwise be painted twice.
    BuildTextPath(laid, Impl(font)->style, !moved, &path);
    // A layout rectangle with no positive width or height sets no clip, since intersecting with an
    // empty one would hide all the text.
    const bool clip =
        (f.flags & StringFormatFlagsNoClip) == 0 && layout->Width > 0 && layout->Height > 0;
    GraphicsState saved = 0;
    if (clip) {
        // Saved before the clip is narrowed, and a failed save returns with the clip unchanged.
        // From here on the function must reach the restore at its end, so add no early return in
        // between.
        if (GpStatus status = GdipSaveGraphics(graphics, &saved); status != Ok) return status;
        GdipSetClipRect(graphics, layout->X, layout->Y, layout->Width, layout->Height,
                        CombineModeIntersect);
    }
    const bool antialiased = AntialiasedText(g.state.textHint);
    GpStatus status = Ok;
    qx::raster::Box box{};
    std::vector<uint8_t> coverage;
    // False means that no glyph landed on the device, as with text of spaces alone. That is no
    // error: status stays Ok and any lines are still filled.
    if (moved && GlyphCoverage(laid, toDevice, qx::gdip::PixelOffset(g), antialiased,
                               qx::gdip::DeviceBounds(g), &box, &coverage))
        status = qx::gdip::FillCoverage(g, *Impl(brush), box, coverage);
    if (status == Ok && !path.points.empty()) {
        // FillPath takes its antialiasing from the graphics' smoothing mode, so the text hint's
        // choice is swapped in for this one call and the caller's mode put back whatever the
        // result.
        const SmoothingMode smoothing = g.state.smoothing;
        g.state.smoothing = antialiased ? SmoothingModeAntiAlias : SmoothingModeNone;
        status = qx::gdip::FillPath(g, *Impl(brush), path);
        g.state.smoothing = smoothing;
    }
    // Runs after a failed fill as well, so the caller gets its own clip back either way.
    if (clip) GdipRestoreGraphics(graphics, saved);
    return status;
}
