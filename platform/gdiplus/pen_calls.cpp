// The pen calls of the flat interface.
#include <algorithm>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/gdiplus/startup.h"

using namespace qx::gdip;

namespace {

// A range test with UnitDisplay taken out, since it lies between the two limits.
bool ValidUnit(GpUnit unit) {
    return unit >= UnitWorld && unit <= UnitMillimeter && unit != UnitDisplay;
}

// Caps the renderer draws; the anchor and custom caps it does not.
GpStatus CheckCap(GpLineCap cap) {
    // Tells known caps that are not drawn (NotImplemented) from values that are no cap at all
    // (InvalidParameter). The setters store a cap on Ok only.
    switch (cap) {
        case LineCapFlat:
        case LineCapSquare:
        case LineCapRound:
        case LineCapTriangle:
            return Ok;
        case LineCapNoAnchor:
        case LineCapSquareAnchor:
        case LineCapRoundAnchor:
        case LineCapDiamondAnchor:
        case LineCapArrowAnchor:
        case LineCapCustom:
            return NotImplemented;
        default:
            return InvalidParameter;
    }
}

// Same split as CheckCap: the triangle is a known dash cap but not supported, and other values are
// invalid.
GpStatus CheckDashCap(GpDashCap cap) {
    if (cap == DashCapFlat || cap == DashCapRound) return Ok;
    return cap == DashCapTriangle ? NotImplemented : InvalidParameter;
}

// Shared end of the multiply, translate, scale and rotate calls. It checks the pen and the order
// for them, so they pass both on untested.
GpStatus Transform(GpPen* pen, const Affine& other, GpMatrixOrder order) {
    if (pen == nullptr || (order != MatrixOrderPrepend && order != MatrixOrderAppend))
        return InvalidParameter;
    Impl(pen)->transform = Combine(Impl(pen)->transform, other, order == MatrixOrderAppend);
    return Ok;
}

}  // namespace

QX_GDIP GdipCreatePen1(ARGB colour, REAL width, GpUnit unit, GpPen** pen) {
    // Arguments are checked before the startup state, so a bad unit is reported as such even when
    // GDI+ is not started. `*pen` is written on success only.
    if (pen == nullptr || !ValidUnit(unit)) return InvalidParameter;
    if (!Started()) return GdiplusNotInitialized;
    PenImpl* p = MakeObject<PenImpl>();
    if (p == nullptr) return OutOfMemory;
    p->width = width;
    p->unit = unit;
    p->brush.type = BrushTypeSolidColor;
    p->brush.colour = colour;
    *pen = p;
    return Ok;
}

QX_GDIP GdipCreatePen2(GpBrush* brush, REAL width, GpUnit unit, GpPen** pen) {
    if (brush == nullptr) return InvalidParameter;
    // Leaves the checks of `pen`, `unit` and the startup state to GdipCreatePen1. The colour 0 is
    // a filler, replaced along with the whole brush below.
    const GpStatus status = GdipCreatePen1(0, width, unit, pen);
    if (status != Ok) return status;
    // The pen holds a brush object of its own, assigned from the caller's, and does not keep the
    // caller's pointer.
    Impl(*pen)->brush = *Impl(brush);
    return Ok;
}

QX_GDIP GdipClonePen(GpPen* pen, GpPen** clone) {
    if (pen == nullptr || clone == nullptr) return InvalidParameter;
    // Copy-constructed, so width, dashes, caps and transform come along. The clone is a separate
    // object with its own GdipDeletePen call.
    PenImpl* p = MakeObject<PenImpl>(*Impl(pen));
    if (p == nullptr) return OutOfMemory;
    *clone = p;
    return Ok;
}

QX_GDIP GdipDeletePen(GpPen* pen) {
    if (pen == nullptr) return InvalidParameter;
    FreeObject(Impl(pen));
    return Ok;
}

QX_GDIP GdipSetPenWidth(GpPen* pen, REAL width) {
    if (pen == nullptr) return InvalidParameter;
    // Stored as given, zero and negative widths included; WidenOutline draws those with a width of
    // 1.
    Impl(pen)->width = width;
    return Ok;
}

QX_GDIP GdipGetPenWidth(GpPen* pen, REAL* width) {
    if (pen == nullptr || width == nullptr) return InvalidParameter;
    *width = Impl(pen)->width;
    return Ok;
}

QX_GDIP GdipSetPenUnit(GpPen* pen, GpUnit unit) {
    if (pen == nullptr || !ValidUnit(unit)) return InvalidParameter;
    // The width is not converted: a pen of width 2 in inches becomes one of width 2 in
    // millimetres.
    Impl(pen)->unit = unit;
    return Ok;
}

QX_GDIP GdipGetPenUnit(GpPen* pen, GpUnit* unit) {
    if (pen == nullptr || unit == nullptr) return InvalidParameter;
    *unit = Impl(pen)->unit;
    return Ok;
}

QX_GDIP GdipSetPenColor(GpPen* pen, ARGB colour) {
    if (pen == nullptr) return InvalidParameter;
    // Only a solid pen has one colour.
    if (Impl(pen)->brush.type != BrushTypeSolidColor) return NotImplemented;
    Impl(pen)->brush.colour = colour;
    return Ok;
}

QX_GDIP GdipGetPenColor(GpPen* pen, ARGB* colour) {
    if (pen == nullptr || colour == nullptr) return InvalidParameter;
    // A pen without a solid brush has no colour to return. The status differs from the setter's,
    // which answers NotImplemented in that case.
    if (Impl(pen)->brush.type != BrushTypeSolidColor) return InvalidParameter;
    *colour = Impl(pen)->brush.colour;
    return Ok;
}

QX_GDIP GdipSetPenBrushFill(GpPen* pen, GpBrush* brush) {
    if (pen == nullptr || brush == nullptr) return InvalidParameter;
    // Replaces type and colour together, so a later GdipSetPenColor succeeds or fails by the type
    // of the new brush.
    Impl(pen)->brush = *Impl(brush);
    return Ok;
}

QX_GDIP GdipGetPenBrushFill(GpPen* pen, GpBrush** brush) {
    if (pen == nullptr || brush == nullptr) return InvalidParameter;
    // The caller gets a new object made from the pen's brush and not a pointer into the pen, so
    // deleting the pen does not free it.
    BrushImpl* b = MakeObject<BrushImpl>(Impl(pen)->brush);
    if (b == nullptr) return OutOfMemory;
    *brush = b;
    return Ok;
}

// The cast works because GDI+ numbers its pen types like its brush types.
QX_GDIP GdipGetPenFillType(GpPen* pen, GpPenType* type) {
    if (pen == nullptr || type == nullptr) return InvalidParameter;
    *type = static_cast<GpPenType>(Impl(pen)->brush.type);
    return Ok;
}

QX_GDIP GdipSetPenDashStyle(GpPen* pen, GpDashStyle style) {
    if (pen == nullptr || style < DashStyleSolid || style > DashStyleCustom)
        return InvalidParameter;
    // The dash array is left as it is. Choosing DashStyleCustom before an array was set makes
    // DashPattern return the single length 1.
    Impl(pen)->dash = style;
    return Ok;
}

QX_GDIP GdipGetPenDashStyle(GpPen* pen, GpDashStyle* style) {
    if (pen == nullptr || style == nullptr) return InvalidParameter;
    *style = Impl(pen)->dash;
    return Ok;
}

QX_GDIP GdipSetPenDashArray(GpPen* pen, const REAL* dashes, INT count) {
    if (pen == nullptr || dashes == nullptr || count <= 0) return InvalidParameter;
    for (INT i = 0; i < count; ++i) {
        // Written as a negation so that NaN is refused as well as zero and negative lengths. The
        // whole list is checked before the pen changes.
        if (!(dashes[i] > 0)) return InvalidParameter;
    }
    // assign may have to allocate. Catching here turns the failure into a status instead of
    // letting an exception leave the flat interface.
    try {
        Impl(pen)->dashArray.assign(dashes, dashes + count);
    } catch (...) {
        return OutOfMemory;
    }
    // Set after the copy has succeeded, so a failed allocation leaves the old style in force.
    Impl(pen)->dash = DashStyleCustom;
    return Ok;
}

// Counts the stored custom lengths, not the pattern in use: a pen set to DashStyleDash that never
// had an array reports 0, although DashPattern gives two lengths.
QX_GDIP GdipGetPenDashCount(GpPen* pen, INT* count) {
    if (pen == nullptr || count == nullptr) return InvalidParameter;
    *count = static_cast<INT>(Impl(pen)->dashArray.size());
    return Ok;
}

QX_GDIP GdipGetPenDashArray(GpPen* pen, REAL* dashes, INT count) {
    if (pen == nullptr || dashes == nullptr) return InvalidParameter;
    const auto& a = Impl(pen)->dashArray;
    // The count must match exactly: with 3 stored lengths, 2 and 4 are both refused. Callers get
    // the number from GdipGetPenDashCount first. A pen without an array fails even for a count of
    // 0.
    if (count != static_cast<INT>(a.size()) || a.empty()) return InvalidParameter;
    std::copy(a.begin(), a.end(), dashes);
    return Ok;
}

QX_GDIP GdipSetPenDashOffset(GpPen* pen, REAL offset) {
    if (pen == nullptr) return InvalidParameter;
    Impl(pen)->dashOffset = offset;
    return Ok;
}

QX_GDIP GdipGetPenDashOffset(GpPen* pen, REAL* offset) {
    if (pen == nullptr || offset == nullptr) return InvalidParameter;
    *offset = Impl(pen)->dashOffset;
    return Ok;
}

QX_GDIP GdipSetPenDashCap197819(GpPen* pen, GpDashCap cap) {
    if (pen == nullptr) return InvalidParameter;
    const GpStatus status = CheckDashCap(cap);
    // A refused cap leaves the previous one in place; the start and end cap setters work the same
    // way.
    if (status == Ok) Impl(pen)->dashCap = cap;
    return status;
}

QX_GDIP GdipGetPenDashCap197819(GpPen* pen, GpDashCap* cap) {
    if (pen == nullptr || cap == nullptr) return InvalidParameter;
    *cap = Impl(pen)->dashCap;
    return Ok;
}

QX_GDIP GdipSetPenStartCap(GpPen* pen, GpLineCap cap) {
    if (pen == nullptr) return InvalidParameter;
    const GpStatus status = CheckCap(cap);
    if (status == Ok) Impl(pen)->startCap = cap;
    return status;
}

QX_GDIP GdipGetPenStartCap(GpPen* pen, GpLineCap* cap) {
    if (pen == nullptr || cap == nullptr) return InvalidParameter;
    *cap = Impl(pen)->startCap;
    return Ok;
}

QX_GDIP GdipSetPenEndCap(GpPen* pen, GpLineCap cap) {
    if (pen == nullptr) return InvalidParameter;
    const GpStatus status = CheckCap(cap);
    if (status == Ok) Impl(pen)->endCap = cap;
    return status;
}

QX_GDIP GdipGetPenEndCap(GpPen* pen, GpLineCap* cap) {
    if (pen == nullptr || cap == nullptr) return InvalidParameter;
    *cap = Impl(pen)->endCap;
    return Ok;
}

QX_GDIP GdipSetPenLineCap197819(GpPen* pen, GpLineCap start, GpLineCap end, GpDashCap dash) {
    if (pen == nullptr) return InvalidParameter;
    // All three are checked before the first is stored, so the pen takes either all of them or
    // none. With several bad values the status is that of the first, in the order start, end,
    // dash.
    for (const GpStatus status : {CheckCap(start), CheckCap(end), CheckDashCap(dash)}) {
        if (status != Ok) return status;
    }
    Impl(pen)->startCap = start;
    Impl(pen)->endCap = end;
    Impl(pen)->dashCap = dash;
    return Ok;
}

QX_GDIP GdipSetPenLineJoin(GpPen* pen, GpLineJoin join) {
    // Relies on the GDI+ joins being numbered without gaps from LineJoinMiter to
    // LineJoinMiterClipped.
    if (pen == nullptr || join < LineJoinMiter || join > LineJoinMiterClipped)
        return InvalidParameter;
    Impl(pen)->join = join;
    return Ok;
}

QX_GDIP GdipGetPenLineJoin(GpPen* pen, GpLineJoin* join) {
    if (pen == nullptr || join == nullptr) return InvalidParameter;
    *join = Impl(pen)->join;
    return Ok;
}

QX_GDIP GdipSetPenMiterLimit(GpPen* pen, REAL limit) {
    if (pen == nullptr) return InvalidParameter;
    // StrokeParts::Join compares the limit with the distance of the miter tip in half widths,
    // which is at least 1, so a smaller limit could admit no miter. 0.5 is stored, and read back,
    // as 1.
    Impl(pen)->miterLimit = std::max(limit, 1.0f);
    return Ok;
}

QX_GDIP GdipGetPenMiterLimit(GpPen* pen, REAL* limit) {
    if (pen == nullptr || limit == nullptr) return InvalidParameter;
    *limit = Impl(pen)->miterLimit;
    return Ok;
}

QX_GDIP GdipSetPenMode(GpPen* pen, GpPenAlignment alignment) {
    // Only centred and inset pens are accepted; the other alignments GDI+ defines are refused and
    // the pen keeps its own.
    if (pen == nullptr || (alignment != PenAlignmentCenter && alignment != PenAlignmentInset)) {
        return InvalidParameter;
    }
    Impl(pen)->alignment = alignment;
    return Ok;
}

QX_GDIP GdipGetPenMode(GpPen* pen, GpPenAlignment* alignment) {
    if (pen == nullptr || alignment == nullptr) return InvalidParameter;
    *alignment = Impl(pen)->alignment;
    return Ok;
}

QX_GDIP GdipSetPenTransform(GpPen* pen, GpMatrix* matrix) {
    if (pen == nullptr || matrix == nullptr) return InvalidParameter;
    // A matrix that flattens the plane, such as a scaling by 0, is refused before the pen is
    // touched.
    if (!Impl(matrix)->value.Invertible()) return InvalidParameter;
    Impl(pen)->transform = Impl(matrix)->value;
    return Ok;
}

QX_GDIP GdipGetPenTransform(GpPen* pen, GpMatrix* matrix) {
    if (pen == nullptr || matrix == nullptr) return InvalidParameter;
    // Writes into a matrix the caller already has; no object is created.
    Impl(matrix)->value = Impl(pen)->transform;
    return Ok;
}

QX_GDIP GdipResetPenTransform(GpPen* pen) {
    if (pen == nullptr) return InvalidParameter;
    Impl(pen)->transform = Affine{};
    return Ok;
}

QX_GDIP GdipMultiplyPenTransform(GpPen* pen, const GpMatrix* matrix, GpMatrixOrder order) {
    // `matrix` is tested here because it is dereferenced before Transform gets to run; the pen and
    // the order are tested there.
    if (matrix == nullptr) return InvalidParameter;
    return Transform(pen, Impl(matrix)->value, order);
}

// The order matters: by GDI+ rules, on a pen scaled by 2, a prepended shift of 5 moves by 10, an
// appended one by 5.
QX_GDIP GdipTranslatePenTransform(GpPen* pen, REAL dx, REAL dy, GpMatrixOrder order) {
    return Transform(pen, Affine::Translation(dx, dy), order);
}

QX_GDIP GdipScalePenTransform(GpPen* pen, REAL sx, REAL sy, GpMatrixOrder order) {
    return Transform(pen, Affine::Scaling(sx, sy), order);
}

// Adds to the rotation the pen already has; GdipResetPenTransform is the way back to none.
QX_GDIP GdipRotatePenTransform(GpPen* pen, REAL angle, GpMatrixOrder order) {
    return Transform(pen, Affine::Rotation(angle), order);
}
