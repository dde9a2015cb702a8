// Text output: glyphs placed as the measuring calls place them, aligned on the reference
// point, turned by the font's escapement and the DC's transform, drawn in the text colour
// through the DC's raster operation and clip (one bit per pixel unless the font asks for
// antialiasing), or added to the DC's path between BeginPath and EndPath.
#include <algorithm>
#include <cmath>
#include <string_view>

#include "platform/raster/shape_raster.h"
#include "platform/win32/gdi_path_recording.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/gdi_text_context.h"
#include "platform/win32/kernel.h"

namespace qx::gdi {
namespace {

constexpr double kPi = 3.14159265358979323846;

struct PlacedGlyph {
    // Not owned. The CTextContext that supplied the font must outlive the placed glyphs.
    fonts::CSizedFont* font;
    uint32_t glyph;
    double x;  // along the baseline from the start of the text, logical units
    double y;  // below the baseline
};

// Where text-space points (along the baseline, below it) land in device space.
struct TextFrame {
    Matrix toDevice;
    double originX = 0, originY = 0;  // logical reference point on the baseline
    double cosA = 1, sinA = 0;        // escapement

    // Rotates by the escapement about the reference point, then maps to device space. Logical y
    // grows downward here, so a positive angle turns the text anticlockwise: at 90 degrees, a
    // point 10 along the baseline lies 10 above the origin.
    raster::PointD Device(double along, double below) const {
        double lx = originX + along * cosA + below * sinA;
        double ly = originY - along * sinA + below * cosA;
        return toDevice.Apply(lx, ly);
    }
    // The linear part from glyph space (x right, y down) to device space.
    fonts::GlyphTransform Linear() const {
        // The product of the escapement rotation and the DC's matrix, in the order Device()
        // applies them. Translation is left out because glyph positions come from Device(); a
        // change to the rotation in one must be made in the other.
        const Matrix& m = toDevice;
        return {m.m11 * cosA - m.m21 * sinA, m.m11 * sinA + m.m21 * cosA,
                m.m12 * cosA - m.m22 * sinA, m.m12 * sinA + m.m22 * cosA};
    }
    bool bUntransformed() const {
        // Exact comparison is enough, since cosA and sinA keep their defaults of 1 and 0 when
        // there is no escapement. Translation is not tested, as it moves a glyph without changing
        // its shape.
        return cosA == 1 && sinA == 0 && toDevice.m11 == 1 && toDevice.m22 == 1 &&
               toDevice.m12 == 0 && toDevice.m21 == 0;
    }
};

// Each corner is mapped separately, so a turned or skewed frame gives a true quadrilateral and not
// its bounding box.
raster::Figure Quad(const TextFrame& frame, double left, double top, double right, double bottom) {
    raster::Figure figure;
    figure.closed = true;
    figure.points = {frame.Device(left, top), frame.Device(right, top), frame.Device(right, bottom),
                     frame.Device(left, bottom)};
    return figure;
}

raster::Region FillFigure(const DcObject& dc, raster::Figure figure) {
    std::vector<raster::Figure> figures{std::move(figure)};
    // Rasterising is bounded by the DC's device box, so oversized figures yield no area outside
    // it.
    return raster::RasterizeFill(figures, raster::FillRule::Winding, dc.DeviceBox());
}

std::vector<PlacedGlyph> PlaceGlyphs(const CTextContext& context, std::u16string_view text,
                                     UINT options, const INT* dx, bool rightToLeft,
                                     fonts::ShapedText* shaped, double* width) {
    std::vector<PlacedGlyph> placed;
    // With ETO_PDY the dx array holds pairs, a horizontal then a vertical step for each unit, so
    // it must have twice as many entries.
    size_t step = (options & ETO_PDY) != 0 ? 2 : 1;
    int extra = context.nCharacterExtra();
    double pen = 0, rise = 0;
    // The text already holds glyph indices here, so shaping is skipped and *shaped is left
    // untouched.
    if ((options & ETO_GLYPH_INDEX) != 0) {
        fonts::CSizedFont& face = context.Font().Primary();
        for (size_t i = 0; i < text.size(); ++i) {
            placed.push_back({&face, text[i], pen, rise});
            // A caller's dx replaces both the font's advance and the character extra.
            pen += dx != nullptr ? dx[i * step] : face.nAdvance(text[i]) + extra;
            // A positive vertical step moves up, while PlacedGlyph::y grows downward, hence the
            // subtraction.
            if (dx != nullptr && step == 2) rise -= dx[i * step + 1];
        }
        *width = pen;
        return placed;
    }
    *shaped = context.Shape(text, rightToLeft, false);
    std::vector<int> advances(text.size(), 0);
    for (size_t u = 0; u < text.size(); ++u) {
        bool trailing = text[u] >= 0xDC00 && text[u] <= 0xDFFF;
        // Indexed by text unit, not by glyph, and following the same surrogate rule as
        // UnitAdvances, so drawn and measured widths match.
        advances[u] =
            dx != nullptr ? dx[u * step] : shaped->unitAdvances[u] + (trailing ? 0 : extra);
    }
    // Glyphs come in visual order, so cluster starts may descend or repeat; sorting and removing
    // duplicates lets a cluster's end be found by search.
    std::vector<uint32_t> starts;
    for (const fonts::ShapedGlyph& glyph : shaped->glyphs)
        starts.push_back(glyph.cluster);
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    // Sums the units from this start to the next higher one. With starts 0, 2, 3 in four units,
    // cluster 0 covers units 0 and 1, so a ligature takes up the advances of both its characters.
    auto clusterWidth = [&](uint32_t start) {
        auto next = std::upper_bound(starts.begin(), starts.end(), start);
        size_t end = next != starts.end() ? *next : text.size();
        int sum = 0;
        for (size_t u = start; u < end; ++u)
            sum += advances[u];
        return sum;
    };
    // No cluster can have this value, as ExtTextOutW limits the text to 0x7FFFFFFF units, so the
    // first glyph always opens a new cluster.
    uint32_t current = UINT32_MAX;
    double clusterX = 0, inner = 0;
    for (const fonts::ShapedGlyph& glyph : shaped->glyphs) {
        if (glyph.cluster != current) {
            current = glyph.cluster;
            clusterX = pen;
            // The pen moves once per cluster, by the unit advances, while inner spaces the glyphs
            // within it by their own advances. A caller's dx therefore spreads clusters apart
            // without pulling a base and its marks from each other.
            pen += clusterWidth(glyph.cluster);
            inner = 0;
        }
        placed.push_back(
            {glyph.font, glyph.glyph, clusterX + inner + glyph.xOffset, glyph.yOffset});
        inner += glyph.advance;
    }
    *width = pen;
    return placed;
}

void AddOutlinesToPath(DcObject& dc, const TextFrame& frame, const std::vector<PlacedGlyph>& glyphs,
                       double startX, double baseline) {
    for (const PlacedGlyph& glyph : glyphs) {
        fonts::GlyphOutline outline;
        // A glyph without an outline adds nothing to the path, but its advance is already in the
        // positions of those after it.
        if (!glyph.font->bOutline(glyph.glyph, &outline)) continue;
        auto at = [&](const fonts::OutlinePoint& p) {
            return frame.Device(startX + glyph.x + p.x, baseline + glyph.y + p.y);
        };
        raster::Figure figure;
        raster::PointD last{};
        for (const fonts::OutlineCommand& command : outline) {
            switch (command.kind) {
                case fonts::OutlineCommand::kMoveTo:
                    figure = raster::Figure();
                    last = at(command.points[0]);
                    figure.points.push_back(last);
                    break;
                case fonts::OutlineCommand::kLineTo:
                    last = at(command.points[0]);
                    figure.points.push_back(last);
                    break;
                case fonts::OutlineCommand::kQuadTo: {
                    raster::PointD q = at(command.points[0]), end = at(command.points[1]);
                    // Raises the quadratic curve to an equal cubic by moving each control point
                    // two thirds of the way from its end towards q. Along one axis, ends 0 and 6
                    // with q at 3 give 2 and 4. last must still be the previous end point here.
                    raster::PointD c1{last.x + 2.0 / 3.0 * (q.x - last.x),
                                      last.y + 2.0 / 3.0 * (q.y - last.y)};
                    raster::PointD c2{end.x + 2.0 / 3.0 * (q.x - end.x),
                                      end.y + 2.0 / 3.0 * (q.y - end.y)};
                    raster::FlattenBezier(last, c1, c2, end, &figure.points);
                    last = end;
                    break;
                }
                case fonts::OutlineCommand::kCubicTo: {
                    raster::PointD end = at(command.points[2]);
                    raster::FlattenBezier(last, at(command.points[0]), at(command.points[1]), end,
                                          &figure.points);
                    last = end;
                    break;
                }
                case fonts::OutlineCommand::kClose:
                    figure.closed = true;
                    // Figures reach the path only on a close command, and a lone point is dropped.
                    if (figure.points.size() > 1) PathAddFigure(dc, figure);
                    figure = raster::Figure();
                    break;
            }
        }
    }
}

// Blends antialiased coverage in the text colour over the pixels the DC may draw.
void BlendCoverage(DcObject& dc, const fonts::GlyphBitmap& bitmap, int left, int top,
                   COLORREF colour, const raster::Region& allowed) {
    const raster::PixelSurface surface = dc.Surface();
    if (!surface.Valid()) return;
    for (int row = 0; row < bitmap.height; ++row) {
        int y = top + row;
        for (int column = 0; column < bitmap.width; ++column) {
            unsigned coverage = bitmap.coverage[size_t(row) * bitmap.width + column];
            int x = left + column;
            // The region is tested in DC coordinates, before the origin is added to reach surface
            // pixels. The bounds check that follows is in surface coordinates, so the two must not
            // be swapped.
            if (coverage == 0 || !allowed.Contains(x, y)) continue;
            int sx = x + dc.origin.x, sy = y + dc.origin.y;
            if (sx < 0 || sy < 0 || sx >= surface.Width() || sy >= surface.Height()) continue;
            COLORREF under = surface.ToColour(surface.Get(sx, sy));
            auto mix = [coverage](unsigned ink, unsigned back) {
                // Adding 127 rounds to nearest. Full coverage gives exactly the ink value, and
                // coverage 128 of ink 255 over 0 gives 128.
                return (ink * coverage + back * (255 - coverage) + 127) / 255;
            };
            COLORREF mixed = RGB(mix(GetRValue(colour), GetRValue(under)),
                                 mix(GetGValue(colour), GetGValue(under)),
                                 mix(GetBValue(colour), GetBValue(under)));
            surface.Set(sx, sy, surface.FromColour(mixed));
        }
    }
}

void AddInk(const fonts::GlyphBitmap& bitmap, int left, int top, std::vector<raster::Box>* boxes) {
    for (int row = 0; row < bitmap.height; ++row) {
        const unsigned char* line = bitmap.coverage.data() + size_t(row) * bitmap.width;
        for (int column = 0; column < bitmap.width;) {
            // Coverage of 128 or more counts as ink. Each run becomes a box one row high with
            // exclusive right and bottom edges: coverage 0, 200, 255, 10 with left at 10 gives a
            // box from 11 to 13.
            if (line[column] < 128) {
                ++column;
                continue;
            }
            int start = column;
            while (column < bitmap.width && line[column] >= 128)
                ++column;
            boxes->push_back({left + start, top + row, left + column, top + row + 1});
        }
    }
}

// One-row ink runs in band order, touching and overlapping runs of a row joined: the region is
// the same, and the region library builds it far faster from sorted, disjoint rows.
void MergeInkRows(std::vector<raster::Box>* boxes) {
    if (boxes->empty()) return;
    // Rows by counting (a line of text spans few rows), then each row by its left edges.
    int32_t first = boxes->front().top, last = first;
    for (const raster::Box& box : *boxes) {
        first = std::min(first, box.top);
        last = std::max(last, box.top);
    }
    // Counts are stored one slot late so that the running sum turns them into start indices, with
    // the total last. Tops 5, 6, 5 count as 0, 2, 1 and sum to 0, 2, 3: row 5 takes entries 0 and
    // 1, row 6 takes entry 2.
    std::vector<size_t> starts(size_t(last - first) + 2, 0);
    for (const raster::Box& box : *boxes)
        ++starts[size_t(box.top - first) + 1];
    for (size_t row = 1; row < starts.size(); ++row)
        starts[row] += starts[row - 1];
    std::vector<raster::Box> sorted(boxes->size());
    // A separate cursor for each row, because starts must stay intact to mark the row limits in
    // the loop below.
    std::vector<size_t> next(starts.begin(), starts.end() - 1);
    for (const raster::Box& box : *boxes)
        sorted[next[size_t(box.top - first)]++] = box;
    boxes->clear();
    for (size_t row = 0; row + 1 < starts.size(); ++row) {
        auto begin = sorted.begin() + std::ptrdiff_t(starts[row]);
        auto end = sorted.begin() + std::ptrdiff_t(starts[row + 1]);
        std::sort(begin, end,
                  [](const raster::Box& a, const raster::Box& b) { return a.left < b.left; });
        const size_t rowStart = boxes->size();
        for (auto it = begin; it != end; ++it) {
            // rowStart keeps a run from joining the last run of the row above. Runs 1-3 and 3-5
            // become 1-5, and the max keeps the wider edge when a run lies inside the one before
            // it.
            if (boxes->size() > rowStart && it->left <= boxes->back().right) {
                boxes->back().right = std::max(boxes->back().right, it->right);
            } else {
                boxes->push_back(*it);
            }
        }
    }
}

}  // namespace
}  // namespace qx::gdi

using namespace qx::gdi;
namespace raster = qx::raster;
namespace fonts = qx::fonts;

BOOL WINAPI ExtTextOutW(HDC handle, int x, int y, UINT options, const RECT* rect, LPCWSTR text,
                        UINT count, const INT* dx) {
    if (count > 0 && text == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (count > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // Holds the GDI lock until return, which keeps dc, state and metrics, all references, usable
    // throughout the drawing.
    CTextContext context(handle);
    if (!context.bValid()) return FALSE;
    DcObject& dc = context.Dc();
    const DcState& state = dc.state;
    const qx::fonts::FontMetrics& metrics = context.Font().Metrics();
    UINT align = state.textAlign;
    bool rightToLeft = (options & ETO_RTLREADING) != 0 || (align & TA_RTLREADING) != 0;
    // The current position replaces the caller's x and y, and is moved on at the end of the call.
    if ((align & TA_UPDATECP) != 0) {
        x = state.position.x;
        y = state.position.y;
    }

    TextFrame frame;
    frame.toDevice = LogicalToDevice(dc);
    frame.originX = x;
    frame.originY = y;
    if (state.graphicsMode != GM_ADVANCED && frame.toDevice.AxisAligned()) {
        // Compatible mode keeps text upright and left to right whatever way the mapping
        // turns the axes: only the reference point and the scale follow the mapping.
        const Matrix& m = frame.toDevice;
        raster::PointD reference = m.Apply(x, y);
        double sx = std::fabs(m.m11), sy = std::fabs(m.m22);
        // The translation is chosen so that the reference point still lands where the full mapping
        // puts it. With m11 = -2 and an offset of 100, x = 10 maps to 80; the new scale is 2 and
        // the offset 60, which again gives 80, but text now runs rightwards.
        frame.toDevice = Matrix{sx, 0, 0, sy, reference.x - sx * x, reference.y - sy * y};
    }
    // Escapement is in tenths of a degree, so 3600 is a full turn and reduces to the unrotated
    // case.
    int escapement = context.Font().Request().escapement % 3600;
    if (escapement != 0) {
        double angle = escapement / 10.0 * kPi / 180.0;
        frame.cosA = std::cos(angle);
        frame.sinA = std::sin(angle);
    }

    std::u16string_view view(text != nullptr ? text : u"", count);
    qx::fonts::ShapedText shaped;
    double width = 0;
    std::vector<PlacedGlyph> glyphs =
        PlaceGlyphs(context, view, options, dx, rightToLeft, &shaped, &width);

    double startX = 0;
    // TA_CENTER includes the TA_RIGHT bit, so the masked value has to be compared whole. A width
    // of 15 starts at -7 when centred and at -15 when right-aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        startX = -std::floor(width / 2);
    else if ((align & TA_CENTER) == TA_RIGHT)
        startX = -width;
    double baseline = 0;
    // TA_BASELINE likewise includes the TA_BOTTOM bit. The baseline is measured downward from the
    // reference point: bottom alignment lifts it by the descent, and the default top alignment
    // lowers it by the ascent.
    if ((align & TA_BASELINE) == TA_BASELINE)
        baseline = 0;
    else if ((align & TA_BASELINE) == TA_BOTTOM)
        baseline = -metrics.descent;
    else
        baseline = metrics.ascent;

    // While a path is being recorded only outlines are added; no background, underline or
    // strikeout is produced.
    if (Recording(dc)) {
        AddOutlinesToPath(dc, frame, glyphs, startX, baseline);
    } else {
        // Background: the rectangle with ETO_OPAQUE, the text's cells in OPAQUE mode.
        qx::raster::Paint background = qx::raster::Paint::Solid(ColourValue(dc, state.bkColour));
        std::optional<qx::raster::Region> clip;
        // The rectangle goes through the DC's own mapping and not the text frame, so escapement
        // does not turn it.
        if (rect != nullptr) {
            raster::Figure box;
            box.closed = true;
            box.points = {ToDevice(dc, rect->left, rect->top), ToDevice(dc, rect->right, rect->top),
                          ToDevice(dc, rect->right, rect->bottom),
                          ToDevice(dc, rect->left, rect->bottom)};
            raster::Region area = FillFigure(dc, box);
            if ((options & ETO_OPAQUE) != 0) PaintArea(dc, area, background, R2_COPYPEN);
            if ((options & ETO_CLIPPED) != 0) clip = area;
        }
        // Painted after the opaque rectangle and before any glyph, so the cells cover the one and
        // lie beneath the other.
        if (state.bkMode == OPAQUE && count > 0) {
            raster::Region cells = FillFigure(dc, Quad(frame, startX, baseline - metrics.ascent,
                                                       startX + width, baseline + metrics.descent));
            if (clip) cells.Intersect(*clip);
            PaintArea(dc, cells, background, R2_COPYPEN);
        }

        // Blending writes pixels itself and bypasses the raster operation, so it is used only for
        // R2_COPYPEN on a valid surface of at least 16 bits per pixel. Otherwise glyphs are
        // gathered as one-bit ink.
        bool antialiased = context.Font().bAntialiased() && state.rop2 == R2_COPYPEN &&
                           dc.Surface().Valid() && dc.Surface().BitsPerPixel() >= 16;
        raster::Region allowed = VisibleRegion(dc);
        if (clip) allowed.Intersect(*clip);
        std::vector<raster::Box> ink;
        fonts::GlyphTransform linear = frame.Linear();
        bool plain = frame.bUntransformed();
        for (const PlacedGlyph& glyph : glyphs) {
            raster::PointD at = frame.Device(startX + glyph.x, baseline + glyph.y);
            // Splits the position into a whole pixel and a fraction from 0 up to 1 for the
            // renderer. Floor keeps this true left of zero: -0.25 becomes pixel -1 and fraction
            // 0.75.
            int left = int(std::floor(at.x)), top = int(std::floor(at.y));
            fonts::GlyphBitmap bitmap;
            bool rendered = plain ? glyph.font->bRender(glyph.glyph, antialiased, {}, at.x - left,
                                                        at.y - top, &bitmap)
                                  : glyph.font->bRender(glyph.glyph, antialiased, linear,
                                                        at.x - left, at.y - top, &bitmap);
            if (!rendered) continue;
            if (antialiased)
                BlendCoverage(dc, bitmap, left + bitmap.left, top + bitmap.top, state.textColour,
                              allowed);
            else
                AddInk(bitmap, left + bitmap.left, top + bitmap.top, &ink);
        }
        // With antialiasing the glyphs are already on the surface and this list is empty, so the
        // region below carries only the underline and strikeout.
        MergeInkRows(&ink);
        raster::Region inkRegion{std::span<const raster::Box>(ink)};
        const qx::fonts::FontRequest& request = context.Font().Request();
        if (count > 0 && request.underline) {
            // Positions are measured upward from the baseline, so a negative one falls below it:
            // -2 puts the top edge 2 units under the baseline.
            double top = baseline - metrics.underlinePosition;
            inkRegion.Unite(FillFigure(
                dc, Quad(frame, startX, top, startX + width, top + metrics.underlineThickness)));
        }
        if (count > 0 && request.strikeOut) {
            double top = baseline - metrics.strikeoutPosition;
            inkRegion.Unite(FillFigure(
                dc, Quad(frame, startX, top, startX + width, top + metrics.strikeoutSize)));
        }
        // Glyph ink and lines are joined first and painted once, so a raster operation such as XOR
        // does not cancel itself where they overlap.
        inkRegion.Intersect(allowed);
        if (!inkRegion.Empty())
            PaintArea(dc, inkRegion, qx::raster::Paint::Solid(ColourValue(dc, state.textColour)),
                      state.rop2);
    }

    if ((align & TA_UPDATECP) != 0) {
        // Moves along the turned baseline by the text width: from (100, 100), a width of 40 at 90
        // degrees ends at (100, 60).
        dc.state.position.x = LONG(std::lround(x + width * frame.cosA));
        dc.state.position.y = LONG(std::lround(y - width * frame.sinA));
    }
    return TRUE;
}

BOOL WINAPI TextOutW(HDC dc, int x, int y, LPCWSTR text, int count) {
    // Tested before the conversion to UINT, which would turn -1 into 4294967295.
    if (count < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    return ExtTextOutW(dc, x, y, 0, nullptr, text, UINT(count), nullptr);
}
