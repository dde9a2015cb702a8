/*
 * Translates a pen descriptor into settings of a GDI+ pen. SetupGdipPen runs the setters one after
 * another and does not stop at a failure: each status goes through bCheck, so the pen keeps
 * whatever settings succeeded and remembers the latest failure. The constructor must have got a
 * handle first, otherwise the setup does nothing.
 */
#include "draw/gdiplus/gdip_pen.h"

#include <cstdint>
#include <vector>

#include "draw/gdiplus/gdip_colour.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/draw_pen.h"
#include "platform/gdiplus/gdiplus_flat.h"

namespace {

// Values other than 1 to 3, 0 included, give a flat cap.
GpLineCap nGdipCap(int32_t cap) {
    switch (cap) {
        case 1:
            return LineCapSquare;
        case 2:
            return LineCapRound;
        case 3:
            return LineCapTriangle;
        default:
            return LineCapFlat;
    }
}

// 0 is round, 1 and 2 both bevel; other values fall to the mitre, the join that the mitre limit
// applies to.
GpLineJoin nGdipJoin(int32_t join) {
    if (join == 0) return LineJoinRound;
    if (join == 1 || join == 2) return LineJoinBevel;
    return LineJoinMiter;
}

// The descriptor's own dash lengths as floats; false when it has none GDI+ accepts.
bool bSetCustomDashes(const CDrawPen& descriptor, CGdipPen& pen) {
    int32_t count = 0;
    const double* dashes = descriptor.pGetDashes(&count);
    if (dashes == nullptr || count <= 0) return false;
    // The descriptor holds doubles and GDI+ takes floats, so the lengths are converted into a
    // temporary array that only has to last for the call.
    const std::vector<REAL> lengths(dashes, dashes + count);
    // GDI+ refuses an array with a length that is not positive; the false answer lets SetDashes
    // fall back to a plain dash. The refusal stays in the pen's last status even when that
    // fallback succeeds.
    return pen.bCheck(GdipSetPenDashArray(pen.hGet(), lengths.data(), count));
}

void SetDashes(const CDrawPen& descriptor, CGdipPen& pen) {
    GpPen* handle = pen.hGet();
    switch (descriptor.nGetStyle()) {
        case CDrawPen::kDash:
            pen.bCheck(GdipSetPenDashStyle(handle, DashStyleDash));
            break;
        case CDrawPen::kDot:
            pen.bCheck(GdipSetPenDashStyle(handle, DashStyleDot));
            break;
        case CDrawPen::kDashDot:
            pen.bCheck(GdipSetPenDashStyle(handle, DashStyleDashDot));
            break;
        case CDrawPen::kDashDotDot:
            pen.bCheck(GdipSetPenDashStyle(handle, DashStyleDashDotDot));
            break;
        case CDrawPen::kCustomDashes:
            // Without usable lengths the pen is at least dashed.
            if (!bSetCustomDashes(descriptor, pen)) {
                pen.bCheck(GdipSetPenDashStyle(handle, DashStyleDash));
            }
            break;
        case CDrawPen::kAlternate: {
            // GDI+ measures dash lengths in pen widths, so this is one width on and one off: a pen
            // 1 wide alternates single units, one 3 wide draws 3 and skips 3.
            static constexpr REAL kEveryOther[2] = {1.0f, 1.0f};
            pen.bCheck(GdipSetPenDashArray(handle, kEveryOther, 2));
            break;
        }
        case CDrawPen::kNullPattern:
        case CDrawPen::kNone:
            break;
        default:
            // Set explicitly, because a pen that is set up again may still carry the dashes of an
            // earlier descriptor.
            pen.bCheck(GdipSetPenDashStyle(handle, DashStyleSolid));
            break;
    }
}

}  // namespace

CGdipPen::CGdipPen() {
    m_nLastStatus = GdipCreatePen1(0xFF000000, 1.0f, UnitPixel, &m_hPen);
    if (m_nLastStatus != Ok) m_hPen = nullptr;
}

CGdipPen::~CGdipPen() {
    if (m_hPen != nullptr) GdipDeletePen(m_hPen);
}

bool CGdipPen::bCheck(GpStatus status) {
    // A success does not clear an earlier failure, so after a series of calls the status tells
    // whether one of them failed.
    if (status != Ok) m_nLastStatus = status;
    return status == Ok;
}

void SetupGdipPen(const CDrawPen* descriptor, CGdipPen* pen) {
    if (descriptor == nullptr || pen == nullptr || pen->hGet() == nullptr) return;
    GpPen* handle = pen->hGet();
    // A colour that paints nothing resolves to all bits set: white, at the descriptor's alpha.
    const ColourValue colour = descriptor->GetColour();
    pen->bCheck(
        GdipSetPenColor(handle, nGdipArgb(nResolveColour(&colour), descriptor->nGetAlpha())));
    pen->bCheck(GdipSetPenWidth(handle, static_cast<REAL>(descriptor->dGetWidth())));
    SetDashes(*descriptor, *pen);
    // The descriptor's end cap serves both ends of the line; its start cap is not consulted.
    const GpLineCap cap = nGdipCap(descriptor->nGetEndCap());
    pen->bCheck(GdipSetPenStartCap(handle, cap));
    pen->bCheck(GdipSetPenEndCap(handle, cap));
    pen->bCheck(GdipSetPenLineJoin(handle, nGdipJoin(descriptor->nGetLineJoin())));
    // Mitred joins longer than this ratio to the width are bevelled (10.0 for short records).
    pen->bCheck(GdipSetPenMiterLimit(handle, static_cast<REAL>(descriptor->dGetMiterLimit())));
}
