// Functions 21 and 51 with their points given as arguments: the point list is read from the
// call in progress, then drawn filled and outlined, or as a polyline.
#include <new>
#include <vector>

#include "component/drawing_composante.h"
#include "component/functions/brush_resolution.h"
#include "component/functions/draw_attributes.h"
#include "component/functions/drawing_frame.h"
#include "component/functions/pen_resolution.h"
#include "draw/draw_context.h"
#include "draw/model/colour.h"
#include "foundation/drawing_errors.h"
#include "foundation/module_def.h"
#include "vm/colour_packing.h"
#include "vm/protocol/vm_context.h"
#include "vm/vm_value.h"

namespace {

// Point lists read from arguments are short; more points need an array or a Polygone.
constexpr int32_t kMaxArgumentPoints = 128;

// The list of `count` points, or an empty one after 610007 (count out of range) or 610006 (no
// memory).
bool bAllocPoints(CDrawingComposante& instance, int32_t count, int32_t maximum,
                  std::vector<POINT>& points) {
    if (count < 0 || count > maximum) {
        instance.SetError(gModuleDef, kDrawErrorPointCount, count);
        return false;
    }
    try {
        points.assign(static_cast<size_t>(count), POINT{0, 0});
    } catch (const std::bad_alloc&) {
        instance.SetError(gModuleDef, kDrawErrorNoMemory, count * 8);
        return false;
    }
    return true;
}

// The value as a 32-bit integer, through the VM's conversion when it is not one already.
int32_t nAsInt32(CVMValue& value) {
    int32_t out = 0;
    if (value.nGetInteger(&out) == kVMValueOk) return out;
    if (value.nConvertTo(kVMInt32, nullptr) == kVMValueOk) value.nGetInteger(&out);
    return out;
}

bool bIsIntegerCode(EVMType type) {
    return type >= kVMUInt8 && type <= kVMInt32Alias;
}

}  // namespace

bool CDrawingComposante::bReadPointArgs(int32_t count, POINT* points, int32_t firstArgument) {
    STCallContext* const call = pGetCallContext();
    IVMContext* const vm = call != nullptr ? call->pContext : nullptr;
    auto read = [&](int32_t position, CVMValue& out) {
        if (vm != nullptr &&
            vm->bReadArgument(position, call->nCallHandle, out.pGetRecord(), pGetError()) != 0)
            return true;
        // An error the VM raised while reading stays in place.
        if (!pGetError()->bIsError()) SetError(gModuleDef, kDrawErrorPointCount, count);
        return false;
    };
    for (int32_t i = 0; i < count; ++i) {
        CVMValue x, y;
        if (!read(firstArgument + 2 * i, x)) return false;
        if (!bIsIntegerCode(x.eGetType())) {
            SetError(gModuleDef, kDrawErrorArgumentType, 2 * i + 2);
            return false;
        }
        if (!read(firstArgument + 2 * i + 1, y)) return false;
        points[i] = POINT{nAsInt32(x), nAsInt32(y)};
    }
    return true;
}

void CDrawingComposante::PaintPolygonFromArgs(IZEPImage* destination, int32_t count,
                                              int32_t firstArgument, bool polyline) {
    std::vector<POINT> points;
    if (!bAllocPoints(*this, count, kMaxArgumentPoints, points)) return;
    if (!bReadPointArgs(count, points.data(), firstArgument)) return;

    // The colours follow the points: fill then line for a polygon, line for a polyline.
    PackedColour fillStorage, lineStorage;
    const PackedColour* fill = nullptr;
    const PackedColour* line = nullptr;
    int32_t position = firstArgument + 2 * count;
    uint32_t colour = kColourNotGiven;
    CZEPCouleur* object = nullptr;
    if (!polyline) {
        GetColourArg(position++, &colour, &object);
        fill = pPackColour(&fillStorage, colour, object);
    }
    GetColourArg(position, &colour, &object);
    line = pPackColour(&lineStorage, colour, object);
    PaintPolygonPoints(destination, count, points.data(), fill, line, polyline);
}

void CDrawingComposante::PaintPolygonPoints(IZEPImage* destination, int32_t count,
                                            const POINT* points, const PackedColour* fill,
                                            const PackedColour* line, bool polyline) {
    if (destination == nullptr) return;
    CDrawFrame frame(*this, destination, true);
    if (!frame.bReady()) return;
    IDrawAttributes* attributes = frame.pAttributes();
    const int32_t width = attributes != nullptr && attributes->pGetPen() != nullptr
                              ? attributes->pGetPen()->nWidth
                              : 1;
    const CDrawPen pen = ResolvePen(attributes, line, width, nullptr, frame.pState());
    if (polyline) {
        frame.pContext()->DrawPolylineOutline(&pen, points, count);
    } else {
        const CDrawBrush brush = ResolveBrush(fill, nullptr, attributes);
        frame.pContext()->DrawPolygonFilled(&brush, &pen, points, count);
    }
    frame.Invalidate(nullptr);
}
