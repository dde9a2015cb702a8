// GDI+ string formats, and strings measured and drawn through the font system: the glyphs'
// outlines become one path, filled with the brush under the world transform, the clip and
// the compositing mode, antialiased unless the text rendering hint asks for one bit per pixel.
#include <algorithm>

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

StringFormatImpl* Typographic() {
    static StringFormatImpl format = [] {
        StringFormatImpl f;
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

const StringFormatImpl& FormatOrDefault(const GpStringFormat* format) {
    return format != nullptr ? *Impl(format) : *Default();
}

bool ValidAlign(StringAlignment align) {
    return align >= StringAlignmentNear && align <= StringAlignmentFar;
}

// ---- Glyph outlines into a path ----
class OutlineSink {
public:
    explicit OutlineSink(PathData* path) : path_(path) {}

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
    double x = 0;
    for (size_t i = 0; i < unit && i < line.shaped.unitAdvances.size(); ++i)
        x += line.shaped.unitAdvances[i];
    return x;
}

void BuildTextPath(const StringLayout& layout, INT style, PathData* path) {
    path->fill = FillModeWinding;
    OutlineSink sink(path);
    qx::fonts::GlyphOutline outline;
    const qx::fonts::FontMetrics& metrics = layout.font->Metrics();
    for (const StringLine& line : layout.lines) {
        const double baseline = line.top + layout.ascent;
        double pen = line.x;
        for (const qx::fonts::ShapedGlyph& glyph : line.shaped.glyphs) {
            if (glyph.font != nullptr && glyph.font->bOutline(glyph.glyph, &outline))
                sink.Add(outline, pen + glyph.xOffset, baseline + glyph.yOffset);
            pen += glyph.advance;
        }
        const double thickness = std::max(1, metrics.underlineThickness);
        if ((style & FontStyleUnderline) != 0 && line.width > 0)
            sink.Rectangle(line.x, baseline - metrics.underlinePosition, line.width, thickness);
        if ((style & FontStyleStrikeout) != 0 && line.width > 0)
            sink.Rectangle(line.x, baseline - metrics.strikeoutPosition, line.width,
                           std::max(1, metrics.strikeoutSize));
        const size_t end = line.start + line.shaped.unitAdvances.size();
        for (size_t unit : layout.prefixed) {
            if (unit < line.start || unit >= end) continue;
            const size_t at = unit - line.start;
            sink.Rectangle(line.x + CaretOf(line, at), baseline - metrics.underlinePosition,
                           line.shaped.unitAdvances[at], thickness);
        }
    }
}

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
    made->shared = false;
    *clone = made;
    return Ok;
}

QX_GDIP GdipDeleteStringFormat(GpStringFormat* format) {
    if (format == nullptr) return InvalidParameter;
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
    if (GpStatus status = LayOutString(text, length, *Impl(font), g.dpiY, *layout,
                                       FormatOrDefault(format), &laid);
        status != Ok)
        return status;
    *bounds = laid.bounds;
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
    PathData path;
    BuildTextPath(laid, Impl(font)->style, &path);
    if (path.points.empty()) return Ok;
    const bool clip =
        (f.flags & StringFormatFlagsNoClip) == 0 && layout->Width > 0 && layout->Height > 0;
    GraphicsState saved = 0;
    if (clip) {
        if (GpStatus status = GdipSaveGraphics(graphics, &saved); status != Ok) return status;
        GdipSetClipRect(graphics, layout->X, layout->Y, layout->Width, layout->Height,
                        CombineModeIntersect);
    }
    const SmoothingMode smoothing = g.state.smoothing;
    g.state.smoothing =
        AntialiasedText(g.state.textHint) ? SmoothingModeAntiAlias : SmoothingModeNone;
    const GpStatus status = qx::gdip::FillPath(g, *Impl(brush), path);
    g.state.smoothing = smoothing;
    if (clip) GdipRestoreGraphics(graphics, saved);
    return status;
}
