// CDrawContextGdi: gradients. GDI shades nothing itself, so rectangles become bands of
// GradientFill rectangles, angled rectangles two shaded triangles and pie sectors a fan of
// triangles; gradient paints are shaded through the shape's region as a clip. Without
// "Msimg32.dll" they fall back to solid fills (rows of solid colour for two-colour ramps).
#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "draw/colour_brush.h"
#include "draw/gdi/context_dc.h"
#include "draw/gdi/gdi_brush.h"
#include "draw/gdi/gdi_device_units.h"
#include "draw/gdi/gdi_draw_context.h"
#include "draw/gdi/gdi_pen.h"
#include "draw/gdi/gdi_selection.h"
#include "draw/gdi/msimg32_library.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_path.h"
#include "draw/model/draw_pen.h"
#include "draw/model/gradient_desc.h"
#include "draw/model/path_paint.h"
#include "draw/model/rects.h"
#include "platform/win32/gdi.h"
#include "platform/win32/kernel.h"
#include "platform/win32/user.h"

namespace {

// The angle covered by one triangle of a pie sector's fan, 22.5 degrees, so a full turn takes 16
// triangles.
constexpr double kSectorStep = std::numbers::pi / 8;

// A colour that resolves to none shades as black.
COLORREF Resolved(ColourValue colour) {
    // The mask clears the high byte, so that only red, green and blue are left for the vertices
    // and solid brushes.
    const COLORREF value = nResolveColour(&colour);
    return value == kResolvedNone ? 0 : value & 0x00FFFFFF;
}

// GradientFill takes 16-bit channels, so each 8-bit value moves into the high byte: 255 becomes
// 0xFF00 and 128 becomes 0x8000.
TRIVERTEX Vertex(LONG x, LONG y, COLORREF colour, COLOR16 alpha) {
    return TRIVERTEX{x,
                     y,
                     static_cast<COLOR16>(GetRValue(colour) << 8),
                     static_cast<COLOR16>(GetGValue(colour) << 8),
                     static_cast<COLOR16>(GetBValue(colour) << 8),
                     alpha};
}

// Blends from first at t 0 to second at t 1, dropping fractions: 0 and 255 at 0.5 give 127. Only
// the upper end is limited, so t must not be negative; CornerColour clamps it before the call.
COLORREF MixColours(COLORREF first, COLORREF second, double t) {
    const auto mix = [t](int a, int b) {
        return static_cast<BYTE>(std::min(255, static_cast<int>(a * (1 - t) + b * t)));
    };
    return RGB(mix(GetRValue(first), GetRValue(second)), mix(GetGValue(first), GetGValue(second)),
               mix(GetBValue(first), GetBValue(second)));
}

// The colour of one corner of an angled gradient; signs are -1 for left or top, +1 for right
// or bottom.
COLORREF CornerColour(COLORREF first, COLORREF second, int sx, int sy, double a) {
    // Expects an angle from 0 to 180. Up to 90 the pure colours sit top left and bottom right;
    // beyond that, top right and bottom left. The two remaining corners get complementary shares t
    // and 1 - t. At 30 degrees theta is 60, so t is about 0.66: the top right corner is 66 percent
    // second colour and the bottom left 34 percent.
    bool inverted = false;
    if (a <= 90) {
        if (sx < 0 && sy < 0) return first;
        if (sx > 0 && sy > 0) return second;
        inverted = sx < 0 && sy > 0;
    } else {
        a -= 90;
        if (sx > 0 && sy < 0) return first;
        if (sx < 0 && sy > 0) return second;
        inverted = sx < 0 && sy < 0;
    }
    double t;
    // The two formulas meet at 45 degrees, where both give 0.5. Towards 0 t goes to 1 and towards
    // 90 it goes to 0, so the corners approach the plain horizontal and vertical ramps without a
    // jump.
    if (a < 45) {
        const double theta = (90 - a) * std::numbers::pi / 180;
        t = 1 - std::cos(theta) * (std::cos(theta) + std::sin(theta)) / 2;
    } else {
        const double theta = a * std::numbers::pi / 180;
        t = std::cos(theta) * (std::cos(theta) + std::sin(theta)) / 2;
    }
    t = std::clamp(t, 0.0, 1.0);
    return MixColours(first, second, inverted ? 1 - t : t);
}

void FillSolid(HDC dc, const RECT& box, COLORREF colour) {
    HBRUSH brush = CreateSolidBrush(colour);
    if (brush == nullptr) return;
    // FillRect takes the brush as an argument and leaves nothing selected, so the brush can be
    // deleted at once. The right and bottom edges of the box are not painted.
    FillRect(dc, &box, brush);
    DeleteObject(brush);
}

// A two-colour ramp drawn one row (or, across, one column) at a time, each exactly one pixel
// thick.
void FillRampByLines(HDC dc, const RECT& box, COLORREF c0, COLORREF c1, bool across) {
    const int32_t length = across ? box.right - box.left : box.bottom - box.top;
    if (length <= 0) return;
    // Weights are fixed-point with 24 fraction bits. They need 64 bits, since 255 times 2^24 no
    // longer fits in a signed 32-bit integer.
    constexpr int64_t kOne = int64_t{1} << 24;
    const int64_t step = kOne / length;
    const auto channel = [](int64_t a, int64_t b, int64_t w) {
        return static_cast<BYTE>((a * (kOne - w) + b * w) / kOne);
    };
    for (int32_t k = 0; k < length; ++k) {
        // The weight stays below kOne, so the last line stops just short of c1. For 100 rows from
        // 0 to 255, row 0 is 0, row 50 is 127 and row 99 is 252.
        const int64_t w = k * step;
        const COLORREF colour =
            RGB(channel(GetRValue(c0), GetRValue(c1), w), channel(GetGValue(c0), GetGValue(c1), w),
                channel(GetBValue(c0), GetBValue(c1), w));
        const RECT line = across ? RECT{box.left + k, box.top, box.left + k + 1, box.bottom}
                                 : RECT{box.left, box.top + k, box.right, box.top + k + 1};
        FillSolid(dc, line, colour);
    }
}

// Two triangles over the corners, coloured by the angle.
void FillGradientDiagonal(HDC dc, QxGradientFillProc gradientFill, const RECT& box, COLORREF first,
                          COLORREF second, double angle) {
    // An angle outside 0 to 360 is drawn as 0. The upper half turn is folded onto the lower one by
    // exchanging the colours: 225 degrees becomes 45 with first and second swapped.
    if (angle < 0 || angle >= 360) angle = 0;
    if (angle >= 180) {
        angle -= 180;
        std::swap(first, second);
    }
    // These defaults are the result for angle 0: the left edge in the first colour, the right edge
    // in the second.
    COLORREF corner[4] = {first, first, second, second};  // TL, BL, TR, BR
    if (angle == 90) {
        corner[0] = corner[2] = first;
        corner[1] = corner[3] = second;
    } else if (angle == 45) {
        corner[0] = first;
        corner[3] = second;
        // The middle colour is what CornerColour would also give at 45 degrees, where t is 0.5.
        corner[1] = corner[2] = MixColours(first, second, 0.5);
    } else if (angle != 0) {
        corner[0] = CornerColour(first, second, -1, -1, angle);
        corner[1] = CornerColour(first, second, -1, 1, angle);
        corner[2] = CornerColour(first, second, 1, -1, angle);
        corner[3] = CornerColour(first, second, 1, 1, angle);
    }
    TRIVERTEX vertices[4] = {
        Vertex(box.left, box.top, corner[0], 0), Vertex(box.left, box.bottom, corner[1], 0),
        Vertex(box.right, box.top, corner[2], 0), Vertex(box.right, box.bottom, corner[3], 0)};
    // The indices follow the vertex order above, and the triangles share the diagonal from top
    // left to bottom right, so together they cover the box without overlapping.
    GRADIENT_TRIANGLE triangles[2] = {{0, 2, 3}, {0, 3, 1}};
    gradientFill(dc, vertices, 4, triangles, 2, GRADIENT_FILL_TRIANGLE);
}

// Bands between consecutive split lines, one per pair of neighbouring colours.
void FillGradientStrips(HDC dc, QxGradientFillProc gradientFill, const RECT& box,
                        const CGradientDesc& gradient, double angle, int32_t n) {
    // GradientFill's rectangle modes run only left to right or top to bottom. For 180 and 270 the
    // box is therefore shaded in the same direction with the end colours exchanged and the stops
    // mirrored.
    const bool swap = angle >= 180;
    const bool vertical = angle == 90 || angle == 270;
    COLORREF c0 = Resolved(gradient.GetFirstColour());
    COLORREF c1 = Resolved(gradient.GetSecondColour());
    if (swap) std::swap(c0, c1);
    // Room for four colours at most: the two box corners plus two vertices for each of two split
    // lines, making three bands. The caller limits n to 2 through 4.
    TRIVERTEX vertices[6];
    GRADIENT_RECT meshes[3];
    vertices[0] = Vertex(box.left, box.top, c0, 0xFFFF);
    vertices[1] = Vertex(box.right, box.bottom, c1, 0xFFFF);
    meshes[0] = GRADIENT_RECT{0, 1};
    int32_t low = 1;
    int32_t high = 99;
    for (int32_t j = 0; j < n - 2; ++j) {
        // When mirrored, the later stop comes first along the box. With stops at 30 and 70, stop 1
        // is placed at 100 - 70 = 30 and then stop 0 at 70.
        const int32_t stop = swap && n == 4 ? 1 - j : j;
        const int32_t position = gradient.nGetExtraPosition(stop);
        int32_t p;
        if (!swap) {
            // Keeps the split lines in ascending order even if the stops are not. Positions 30 and
            // 20 become 30 and 31, because the second may not lie below low.
            p = std::max(position, low);
            low = p + 1;
        } else {
            // The mirrored case limits from the other side: v must leave at least 1 percent for
            // each stop still to come and stay below the previous one. Stop 1 at 20 and stop 0 at
            // 30 give v 20 and then 19, so p is 80 and then 81.
            const int32_t remaining = n - 2 - j;
            int32_t v = std::min(std::max(position, remaining), 99);
            v = std::min(v, high);
            high = v - 1;
            p = 100 - v;
        }
        // Keeps the last split inside the box. Forward positions 99 and 100 both end at 99, which
        // leaves the band between them without thickness.
        p = std::min(p, 99);
        const COLORREF colour = Resolved(gradient.GetExtraColour(stop));
        const auto m = static_cast<ULONG>(2 + 2 * j);
        if (vertical) {
            // The percentage is turned into a coordinate between the box edges: at p 30 a box from
            // 0 to 200 splits at 60. Both vertices of the split line share this coordinate and
            // colour.
            const LONG ys = (p * box.bottom + box.top * (100 - p)) / 100;
            vertices[m] = Vertex(box.left, ys, colour, 0xFFFF);
            vertices[m + 1] = Vertex(box.right, ys, colour, 0xFFFF);
        } else {
            const LONG xs = (box.left * (100 - p) + p * box.right) / 100;
            vertices[m] = Vertex(xs, box.top, colour, 0xFFFF);
            vertices[m + 1] = Vertex(xs, box.bottom, colour, 0xFFFF);
        }
        // The split line ends band j at its second vertex and starts the next band at its first.
        // The new band provisionally runs to vertex 1, the bottom right corner, until another
        // split shortens it.
        meshes[j].LowerRight = m + 1;
        meshes[j + 1] = GRADIENT_RECT{m, 1};
    }
    // Each extra stop adds two vertices and one band: two colours use 2 vertices and 1 band, four
    // colours use 6 vertices and 3 bands.
    gradientFill(dc, vertices, static_cast<ULONG>(2 * n - 2), meshes, static_cast<ULONG>(n - 1),
                 vertical ? GRADIENT_FILL_RECT_V : GRADIENT_FILL_RECT_H);
}

// The rectangle {x, y, width, height} shaded by the gradient at the angle; a solid fill of the
// first colour without GradientFill.
void FillGradientRect(HDC dc, QxGradientFillProc gradientFill, const CGradientDesc& gradient,
                      const RECT& box, double angle) {
    // This also catches the inverted boxes FillRegionWithPaint passes on when the clip box and the
    // shape do not meet.
    if (box.right <= box.left || box.bottom <= box.top) return;
    if (gradientFill == nullptr) {
        FillSolid(dc, box, Resolved(gradient.GetFirstColour()));
        return;
    }
    // Saves the shading work when the box lies wholly outside the clip.
    if (!RectVisible(dc, &box)) return;
    // Angled gradients use only the first and second colour; extra stops count only at the four
    // right angles. 360 also comes this way and is drawn as 0.
    if (angle != 0 && angle != 90 && angle != 180 && angle != 270) {
        FillGradientDiagonal(dc, gradientFill, box, Resolved(gradient.GetFirstColour()),
                             Resolved(gradient.GetSecondColour()), angle);
        return;
    }
    int32_t n = std::clamp(gradient.nGetColourCount(), 2, 4);
    // With both extra stops on the same end of the ramp there is nothing to show between them, so
    // the gradient is drawn with its two main colours.
    if (n == 4) {
        const int32_t p0 = gradient.nGetExtraPosition(0);
        const int32_t p1 = gradient.nGetExtraPosition(1);
        if ((p0 <= 0 && p1 <= 0) || (p0 >= 100 && p1 >= 100)) n = 2;
    }
    FillGradientStrips(dc, gradientFill, box, gradient, angle, n);
}

// Angle 0 points straight up and angles grow clockwise, because x takes the sine and the cosine is
// subtracted from a y that grows downwards. With radius 100, pi / 2 gives the point 100 to the
// right of the centre.
POINT SectorPoint(const POINT& centre, int32_t radius, double angle) {
    return POINT{centre.x + static_cast<LONG>(std::floor(std::sin(angle) * radius + 0.5)),
                 centre.y - static_cast<LONG>(std::floor(std::cos(angle) * radius + 0.5))};
}

// The box {min, max} of the points; false without points.
bool bPointsBox(const POINT* points, int32_t count, RECT* box) {
    if (points == nullptr || count <= 0) return false;
    *box = RECT{points[0].x, points[0].y, points[0].x, points[0].y};
    for (int32_t i = 1; i < count; ++i) {
        box->left = std::min(box->left, points[i].x);
        box->top = std::min(box->top, points[i].y);
        box->right = std::max(box->right, points[i].x);
        box->bottom = std::max(box->bottom, points[i].y);
    }
    return true;
}

// Boxes without width or height still count, which UnionRect would ignore. The callers rely on
// this to add single points as zero-sized boxes.
RECT Union(const RECT& a, const RECT& b) {
    return RECT{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

bool bWiderAndHigherThan(const RECT& box, int32_t size) {
    return box.right - box.left > size && box.bottom - box.top > size;
}

// The logical box that covers a device box under the device context's mapping.
RECT LogicalBoxOf(HDC dc, const RECT& device) {
    // All four corners are converted because a rotating transform can make any of them the
    // outermost; two opposite corners would not be enough. If the conversion fails, the device box
    // is returned unchanged.
    POINT corners[4] = {{device.left, device.top},
                        {device.right, device.top},
                        {device.left, device.bottom},
                        {device.right, device.bottom}};
    if (!DPtoLP(dc, corners, 4)) return device;
    RECT box{corners[0].x, corners[0].y, corners[0].x, corners[0].y};
    for (const POINT& p : corners) {
        box = RECT{std::min(box.left, p.x), std::min(box.top, p.y), std::max(box.right, p.x),
                   std::max(box.bottom, p.y)};
    }
    return box;
}

// The region of the path recorded by `record`, or null.
template <typename Record>
HRGN hRecordedRegion(HDC dc, Record record) {
    // PathToRegion closes open figures, uses the polygon fill mode in force at that moment and
    // gives device coordinates. Callers that depend on alternate filling set the mode before this
    // call. The returned region belongs to the caller.
    BeginPath(dc);
    record();
    EndPath(dc);
    return PathToRegion(dc);
}

// Takes over the region and deletes it whether or not anything was painted. A null brush paints
// nothing.
void FillRegionSolid(HDC dc, HRGN region, const CDrawBrush* brush) {
    if (region == nullptr) return;
    if (brush != nullptr) {
        HBRUSH gdiBrush = hCreateGdiBrush(brush, dc);
        if (gdiBrush != nullptr) {
            FillDeviceRegion(dc, region, gdiBrush, false);
            DeleteObject(gdiBrush);
        }
    }
    DeleteObject(region);
}

}  // namespace

QxGradientFillProc CDrawContextGdi::pfnGradientFill() {
    if (!m_bGradientFillLooked) {
        // Set before the lookup, so a missing library or function is not searched for again; the
        // null result then stands for the life of the context.
        m_bGradientFillLooked = true;
        if (HMODULE library = hGetMsimg32Library()) {
            m_pfnGradientFill = reinterpret_cast<QxGradientFillProc>(
                reinterpret_cast<void (*)()>(GetProcAddress(library, "GradientFill")));
        }
    }
    return m_pfnGradientFill;
}

void CDrawContextGdi::FillRectGradient(const CGradientDesc* gradient, const CIntRect* rect) {
    if (gradient == nullptr || rect == nullptr || rect->width <= 0 || rect->height <= 0) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    QxGradientFillProc gradientFill = pfnGradientFill();
    const RECT box{rect->x, rect->y, rect->x + rect->width, rect->y + rect->height};
    const double angle = gradient->dGetAngle();
    const bool vertical = gradient->nGetVertical() != 0;
    // A non-zero angle overrides the vertical flag, which matters only at angle 0.
    if (angle != 0) {
        FillGradientRect(dc.hGet(), gradientFill, *gradient, box, angle);
        return;
    }
    if (!vertical && gradientFill != nullptr) {
        FillGradientRect(dc.hGet(), gradientFill, *gradient, box, 0);
        return;
    }
    // Reached for vertical gradients, or for horizontal ones without GradientFill. With more than
    // two colours the final call draws strips, or a solid first colour when GradientFill is
    // missing.
    if (gradient->nGetColourCount() <= 2) {
        const COLORREF c0 = Resolved(gradient->GetFirstColour());
        const COLORREF c1 = Resolved(gradient->GetSecondColour());
        // Vertical two-colour gradients of a kind other than 0 are drawn line by line even when
        // GradientFill exists.
        if (gradientFill != nullptr && gradient->nGetKind() == 0) {
            TRIVERTEX vertices[2] = {Vertex(box.left, box.top, c0, 0xFFFF),
                                     Vertex(box.right, box.bottom, c1, 0xFFFF)};
            GRADIENT_RECT mesh{0, 1};
            gradientFill(dc.hGet(), vertices, 2, &mesh, 1, GRADIENT_FILL_RECT_V);
        } else {
            // A horizontal ramp without GradientFill runs across, column by column.
            FillRampByLines(dc.hGet(), box, c0, c1, !vertical);
        }
        return;
    }
    // The vertical flag at angle 0 means top to bottom, as the strips draw at 90.
    FillGradientRect(dc.hGet(), gradientFill, *gradient, box, vertical ? 90 : 0);
}

void CDrawContextGdi::FillTriangleGradient(const POINT* corners, const ColourValue* colours,
                                           uint8_t) {
    if (corners == nullptr || colours == nullptr) return;
    // The inner block gives the device context back before the fallback, since DrawPolygonFilled
    // is an operation that fetches its own.
    QxGradientFillProc gradientFill = nullptr;
    {
        CContextDC dc(this);
        if (dc.hGet() == nullptr) return;
        gradientFill = pfnGradientFill();
        if (gradientFill != nullptr) {
            TRIVERTEX vertices[3];
            for (int k = 0; k < 3; ++k)
                vertices[k] = Vertex(corners[k].x, corners[k].y, Resolved(colours[k]), 0);
            GRADIENT_TRIANGLE triangle{0, 1, 2};
            gradientFill(dc.hGet(), vertices, 3, &triangle, 1, GRADIENT_FILL_TRIANGLE);
            return;
        }
    }
    // Without GradientFill the triangle gets the average of its corners, channel by channel with
    // fractions dropped: corners with red 255, 0 and 0 give red 85.
    int r = 0, g = 0, b = 0;
    for (int k = 0; k < 3; ++k) {
        const COLORREF c = Resolved(colours[k]);
        r += GetRValue(c);
        g += GetGValue(c);
        b += GetBValue(c);
    }
    const ColourValue average{RGB(r / 3, g / 3, b / 3)};
    const CDrawBrush brush(&average);
    DrawPolygonFilled(&brush, nullptr, corners, 3);
}

void CDrawContextGdi::DrawPieSector(const CGradientDesc* gradient, const CDrawPen* pen,
                                    const POINT* centre, int32_t radius, double startAngle,
                                    double endAngle) {
    if (gradient == nullptr || centre == nullptr || !std::isfinite(startAngle) ||
        !std::isfinite(endAngle))
        return;
    // Taken before the span is cut to one turn. Equal angles count as reversed too.
    const bool reversed = endAngle <= startAngle;
    endAngle = std::min(endAngle, startAngle + 2 * std::numbers::pi);
    const POINT s = SectorPoint(*centre, radius, startAngle);
    const POINT e = SectorPoint(*centre, radius, endAngle);
    // Rounded end points coincide for a tiny span as well as for a full turn. Spans under pi are
    // dropped as too small to show; the others are drawn as a whole ellipse.
    const bool same = s.x == e.x && s.y == e.y;
    if (same && endAngle - startAngle < std::numbers::pi) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    const RECT box{centre->x - radius, centre->y - radius, centre->x + radius, centre->y + radius};
    const auto outline = [&] {
        if (!same) {
            // Pie runs counterclockwise by default while the angles here grow clockwise, so the
            // end point is passed first. The other order would draw the rest of the circle.
            Pie(dc.hGet(), box.left, box.top, box.right, box.bottom, e.x, e.y, s.x, s.y);
        } else {
            Ellipse(dc.hGet(), box.left, box.top, box.right, box.bottom);
        }
    };
    // Both guards are declared after dc, so they are destroyed before it and still have a device
    // context to work on.
    CGdiSelection penGuard(
        dc.hGet(), pen != nullptr ? hCreateGdiPen(pen, dc.hGet()) : GetStockObject(NULL_PEN));
    // A reversed span has no sector to shade: only its outline is drawn.
    const ColourValue second = gradient->GetSecondColour();
    CGdiSelection brushGuard(dc.hGet(), reversed
                                            ? GetStockObject(NULL_BRUSH)
                                            : static_cast<HGDIOBJ>(hCreateColourBrush(&second)));
    // This first pass fills the sector with the second colour. It is the final picture without
    // GradientFill or for kind 1; otherwise it also covers the slivers between the fan's straight
    // edges and the arc.
    outline();
    QxGradientFillProc gradientFill = pfnGradientFill();
    if (reversed || gradientFill == nullptr || gradient->nGetKind() == 1) return;
    // Rounded up so that the fan reaches the end of the span. A span of 1 radian is 2.55 steps, so
    // it takes 3 triangles, and the last rim point is held at endAngle rather than at 1.18.
    const auto n = static_cast<int32_t>(std::ceil((endAngle - startAngle) / kSectorStep));
    if (n <= 0) return;
    const COLORREF c0 = Resolved(gradient->GetFirstColour());
    const COLORREF c1 = Resolved(second);
    std::vector<TRIVERTEX> vertices;
    vertices.reserve(static_cast<size_t>(n) + 2);
    // Vertex 0 is the centre in the first colour; the n + 1 rim points in the second colour
    // follow, so the shading runs outwards.
    vertices.push_back(Vertex(centre->x, centre->y, c0, 0));
    for (int32_t k = 0; k <= n; ++k) {
        const POINT p =
            SectorPoint(*centre, radius, std::min(startAngle + k * kSectorStep, endAngle));
        vertices.push_back(Vertex(p.x, p.y, c1, 0));
    }
    std::vector<GRADIENT_TRIANGLE> triangles;
    triangles.reserve(static_cast<size_t>(n));
    // Triangle k joins the centre with rim vertices k and k + 1. The highest index is n + 1, the
    // last vertex pushed.
    for (int32_t k = 1; k <= n; ++k)
        triangles.push_back(GRADIENT_TRIANGLE{0, static_cast<ULONG>(k), static_cast<ULONG>(k + 1)});
    gradientFill(dc.hGet(), vertices.data(), static_cast<ULONG>(vertices.size()), triangles.data(),
                 static_cast<ULONG>(triangles.size()), GRADIENT_FILL_TRIANGLE);
    // The outline goes over the shading.
    SelectObject(dc.hGet(), GetStockObject(NULL_BRUSH));
    // With the null brush selected this pass draws only the border; a filled one would paint over
    // the fan.
    outline();
}

void CDrawContextGdi::FillRegionWithPaint(HDC dc, const CPathPaint* paint, const RECT& bounds,
                                          HRGN region, bool fixedAngle) {
    // The region is owned from here on and is deleted on each way out. It is in device pixels,
    // while bounds are in logical units.
    if (region == nullptr) return;
    if (paint == nullptr || bounds.right <= bounds.left || bounds.bottom <= bounds.top ||
        paint->nGetStopCount() == 0) {
        DeleteObject(region);
        return;
    }
    // The gradient spreads over the shape's bounds, cut to the clip box when a clip is set.
    RECT spread = bounds;
    if (HRGN clip = CreateRectRgn(0, 0, 0, 0)) {
        // Only a result of 1 means that a clip region is set; without one, or on failure, the
        // gradient keeps the full bounds.
        if (GetClipRgn(dc, clip) == 1) {
            RECT deviceBox{};
            GetRgnBox(clip, &deviceBox);
            // The clip is in device pixels, the bounds and the gradient in logical units.
            const RECT clipBox = LogicalBoxOf(dc, deviceBox);
            spread = RECT{std::max(spread.left, clipBox.left), std::max(spread.top, clipBox.top),
                          std::min(spread.right, clipBox.right),
                          std::min(spread.bottom, clipBox.bottom)};
        }
        DeleteObject(clip);
    }
    const int32_t count = paint->nGetStopCount();
    const ColourValue last = paint->pGetStop(count - 1)->colour;
    const ColourValue first = paint->pGetStop(0)->colour;
    CGradientDesc gradient(&last, &first);
    // The gradient runs from the last stop, so positions count back from it; with two
    // extra stops their order turns round too.
    const auto position = [](const STGradientStop* stop) {
        return static_cast<int32_t>(std::lround(100 - stop->dOffset * 100));
    };
    // The descriptor holds two extra stops, so beyond four only stops 0, 1, 2 and the last are
    // used. Offsets 0.25 and 0.5 for stops 1 and 2 turn into 50 for extra stop 0 and 75 for extra
    // stop 1, in ascending order again.
    if (count == 3) {
        gradient.SetExtraStop(0, paint->pGetStop(1)->colour, position(paint->pGetStop(1)));
    } else if (count >= 4) {
        gradient.SetExtraStop(0, paint->pGetStop(2)->colour, position(paint->pGetStop(2)));
        gradient.SetExtraStop(1, paint->pGetStop(1)->colour, position(paint->pGetStop(1)));
    }
    // At 270 the strips exchange the end colours, which undoes the reversed order built above: the
    // paint's first stop lands at the top and its last at the bottom.
    double angle = 270;
    if (!fixedAngle) {
        // The direction is taken from the second end point to the first, to match the reversed
        // stops. A paint from (0, 0) to (100, 0) gives 180, where the strips swap the colours and
        // the first stop comes out on the left.
        angle =
            std::atan2(paint->dY1 - paint->dY2, paint->dX1 - paint->dX2) * 180 / std::numbers::pi;
        // atan2 gives -180 to 180, and the fill functions expect 0 to 360: a paint running
        // straight down gives -90 and becomes 270.
        while (angle < 0)
            angle += 360;
    }
    // The region is added to the clip only for the shading. Restoring the saved state brings the
    // former clip back, so later drawing is not confined to this shape.
    const int saved = SaveDC(dc);
    ExtSelectClipRgn(dc, region, RGN_AND);
    FillGradientRect(dc, pfnGradientFill(), gradient, spread, angle);
    if (saved != 0) RestoreDC(dc, saved);
    DeleteObject(region);
}

void CDrawContextGdi::FillBezierArea(const CDrawBrush* brush, const POINT* start, const POINT* end,
                                     const POINT* points, int32_t count,
                                     const CPathPaint* gradient) {
    if (start == nullptr || end == nullptr || points == nullptr || count <= 0) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    HRGN region = hRecordedRegion(dc.hGet(), [&] {
        MoveToEx(dc.hGet(), start->x, start->y, nullptr);
        LineTo(dc.hGet(), points[0].x, points[0].y);
        // The first point is reached by a straight line and every three further points make one
        // curve; leftovers are ignored. A count of 8 gives 2 curves from points 1 to 6.
        const int32_t segments = (count - 1) / 3;
        if (segments > 0) PolyBezierTo(dc.hGet(), points + 1, static_cast<DWORD>(segments * 3));
        LineTo(dc.hGet(), end->x, end->y);
    });
    if (region == nullptr) return;
    RECT bounds{};
    // The box is taken from the control points. A Bezier curve never leaves the hull of its
    // control points, so the box covers the whole curve, though it may be larger.
    bPointsBox(points, count, &bounds);
    bounds = Union(bounds, RECT{start->x, start->y, start->x, start->y});
    bounds = Union(bounds, RECT{end->x, end->y, end->x, end->y});
    // Shapes no more than 2 units wide or high get the plain brush instead of the gradient. Both
    // helpers delete the region.
    if (gradient != nullptr && bWiderAndHigherThan(bounds, 2)) {
        FillRegionWithPaint(dc.hGet(), gradient, bounds, region, false);
    } else {
        FillRegionSolid(dc.hGet(), region, brush);
    }
}

void CDrawContextGdi::FillBetweenBeziers(const CDrawBrush* brush, const POINT* first,
                                         const POINT* second, int32_t count,
                                         const CPathPaint* gradient) {
    if (first == nullptr || second == nullptr || count <= 0) return;
    CContextDC dc(this);
    if (dc.hGet() == nullptr) return;
    // Rounded down to whole curves of three points, the start point not counted: a count of 7
    // gives 6, and so does 8.
    const auto segmentPoints = static_cast<DWORD>((count - 1) / 3 * 3);
    // Two figures that share the first chain's start; alternate filling leaves the band.
    const int previousMode = SetPolyFillMode(dc.hGet(), ALTERNATE);
    // The first figure runs along the first chain and across to the end of the second; the other
    // runs along the second chain. Both close from that same end back to the shared start, and
    // alternate filling cancels what they have in common.
    HRGN region = hRecordedRegion(dc.hGet(), [&] {
        MoveToEx(dc.hGet(), first[0].x, first[0].y, nullptr);
        if (segmentPoints > 0) PolyBezierTo(dc.hGet(), first + 1, segmentPoints);
        LineTo(dc.hGet(), second[count - 1].x, second[count - 1].y);
        MoveToEx(dc.hGet(), first[0].x, first[0].y, nullptr);
        LineTo(dc.hGet(), second[0].x, second[0].y);
        if (segmentPoints > 0) PolyBezierTo(dc.hGet(), second + 1, segmentPoints);
    });
    // The fill mode is needed only while the path becomes a region, so the former one returns at
    // once. Zero means that setting it failed and there is nothing to put back.
    if (previousMode != 0) SetPolyFillMode(dc.hGet(), previousMode);
    if (region == nullptr) return;
    RECT a{}, b{};
    bPointsBox(first, count, &a);
    bPointsBox(second, count, &b);
    const RECT bounds = Union(a, b);
    if (gradient != nullptr && bWiderAndHigherThan(bounds, 2)) {
        // The band is shaded from top to bottom whatever the end points of the paint say.
        FillRegionWithPaint(dc.hGet(), gradient, bounds, region, true);
    } else {
        FillRegionSolid(dc.hGet(), region, brush);
    }
}

void CDrawContextGdi::FillPolygonGradient(const CDrawBrush* brush, const CDrawPen* pen,
                                          const POINT* points, int32_t count,
                                          const CPathPaint* gradient) {
    if (gradient == nullptr) {
        DrawPolygonFilled(brush, pen, points, count);
        return;
    }
    if (points == nullptr || count <= 0) return;
    {
        // The block ends the use of this device context before DrawPolygonOutline, a drawing
        // operation of its own, is called.
        CContextDC dc(this);
        if (dc.hGet() == nullptr) return;
        // With alternate filling, parts that a self-crossing polygon covers twice stay unshaded.
        const int previousMode = SetPolyFillMode(dc.hGet(), ALTERNATE);
        HRGN region = hRecordedRegion(dc.hGet(), [&] {
            MoveToEx(dc.hGet(), points[0].x, points[0].y, nullptr);
            // PolylineTo continues from the current position, so the first point is set by
            // MoveToEx and only the remaining ones are passed.
            if (count > 1) PolylineTo(dc.hGet(), points + 1, static_cast<DWORD>(count - 1));
            CloseFigure(dc.hGet());
        });
        if (previousMode != 0) SetPolyFillMode(dc.hGet(), previousMode);
        if (region == nullptr) return;
        RECT bounds{};
        bPointsBox(points, count, &bounds);
        FillRegionWithPaint(dc.hGet(), gradient, bounds, region, true);
    }
    if (pen != nullptr) DrawPolygonOutline(pen, points, count);
}
