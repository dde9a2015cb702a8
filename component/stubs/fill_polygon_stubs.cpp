// Functions 19, 21 and 51: flood fill, polygons and polylines.
#include "component/drawing_composante.h"
#include "component/stubs/stub_call.h"
#include "component/stubs/stub_dispatchers.h"
#include "draw/model/colour.h"

namespace qx::vm::stubs {

void FloodFillStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestinationOrCurrent();
    const int32_t x = call.nInt();
    const int32_t y = call.nInt();
    const auto fill = static_cast<uint32_t>(call.nIntOr(static_cast<int32_t>(kColourNotGiven)));
    const auto border = static_cast<uint32_t>(call.nIntOr(static_cast<int32_t>(kColourNotGiven)));
    call.rInstance().FillArea(destination, x, y, fill, border);
}

namespace {

// (d, count, x1, y1, ...) with variable arguments: only the count is read here; the body
// reads the coordinates and the colours after them through the call. (d, array or Polygone
// [, fill] [, line]): a polyline takes a line colour only.
void PolygonForms(CStubCall& call, bool polyline) {
    IZEPImage* const destination = call.pDestinationOrCurrent();
    CDrawingComposante& instance = call.rInstance();
    if (call.rShape().bVariable) {
        const int32_t count = call.nInt();
        instance.PaintPolygonFromArgs(destination, count, call.nNextPosition(), polyline);
        return;
    }
    const bool fromArray = call.bAt('A');
    void* const points = call.pObjectPointer();
    PackedColour fillStorage, lineStorage;
    const PackedColour* fill = polyline ? nullptr : call.pColourOr(&fillStorage);
    const PackedColour* line = call.pColourOr(&lineStorage);
    if (fromArray)
        instance.PaintPolygonFromArray(destination, points, fill, line, polyline);
    else
        instance.PaintPolygonFromPolygone(destination, points, fill, line, polyline);
}

}  // namespace

void PolygonStub(CStubCall& call) {
    PolygonForms(call, false);
}

void PolylineStub(CStubCall& call) {
    PolygonForms(call, true);
}

}  // namespace qx::vm::stubs
