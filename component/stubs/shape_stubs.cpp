// Functions 10, 11, 14 to 18, 48 and 49: lines, points and shapes. The forms without a
// destination draw on the instance's current one.
#include "component/drawing_composante.h"
#include "component/stubs/stub_call.h"
#include "component/stubs/stub_dispatchers.h"
#include "draw/model/colour.h"
#include "vm/protocol/vm_context.h"

namespace qx::vm::stubs {

namespace {

// The coordinates are filled in both forms, so bodies that take no rectangle value can use them
// alone. A null pRect marks the integer form.
struct STBox {
    int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    const STVMRect* pRect = nullptr;  // the rectangle value, when the form takes one
};

// Four integers, or a rectangle value whose four words are copied.
STBox ReadBox(CStubCall& call) {
    STBox box;
    if (call.bAt('R')) {
        // The pointer refers to the argument's own storage and is valid only as long as that
        // storage is.
        box.pRect = call.pRect();
        box.x1 = box.pRect->x1;
        box.y1 = box.pRect->y1;
        box.x2 = box.pRect->x2;
        box.y2 = box.pRect->y2;
    } else {
        box.x1 = call.nInt();
        box.y1 = call.nInt();
        box.x2 = call.nInt();
        box.y2 = call.nInt();
    }
    return box;
}

// The fill and line arguments after a shape's coordinates: a Fond fills, a Cadre draws the
// line, and colours (integers or Couleur objects) take the fill first, then the line.
struct STPaint {
    // pFill and pLine may point at these two members, so a copied STPaint could still refer to the
    // original's storage. That is why ReadPaint fills one by reference instead of returning it.
    PackedColour fillStorage, lineStorage;
    const PackedColour* pFill = nullptr;
    const PackedColour* pLine = nullptr;
    CZEPFond* pFond = nullptr;
    const STCadre* pFrame = nullptr;
};

// Consumes every argument left in the shape. With ii the first integer is the fill and the second
// the line; with Fi the Fond counts as the fill, so the integer becomes the line; with Ki the
// Cadre does not, so the integer is the fill. The letters left must be F, K, i or C, because
// pColourOr takes nothing for another letter and the loop would not advance.
void ReadPaint(CStubCall& call, STPaint& paint) {
    bool fillGiven = false;
    while (!call.bDone()) {
        if (call.bAt('F')) {
            paint.pFond = call.pFond();
            fillGiven = true;
        } else if (call.bAt('K')) {
            paint.pFrame = call.pCadre();
        } else if (!fillGiven) {
            paint.pFill = call.pColourOr(&paint.fillStorage);
            // Set even when the colour turns out to be null, so that the next colour still goes to
            // the line.
            fillGiven = true;
        } else {
            paint.pLine = call.pColourOr(&paint.lineStorage);
        }
    }
}

struct STArcPoints {
    STBox box;
    int32_t xStart = 0, yStart = 0, xEnd = 0, yEnd = 0;
};

// The box may be a rectangle value or four integers, but the start and end points are four
// integers in both forms.
STArcPoints ReadArcPoints(CStubCall& call) {
    STArcPoints points;
    points.box = ReadBox(call);
    points.xStart = call.nInt();
    points.yStart = call.nInt();
    points.xEnd = call.nInt();
    points.yEnd = call.nInt();
    return points;
}

}  // namespace

void LineStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestinationOrCurrent();
    const STBox box = ReadBox(call);
    PackedColour storage;
    const PackedColour* line = call.pColourOr(&storage);
    // The colour is read first, so a lone integer after the box is the line colour and the width
    // stays 1.
    const int32_t width = call.nIntOr(1);
    call.rInstance().PaintLine(destination, box.x1, box.y1, box.x2, box.y2, line, width);
}

void PointStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestinationOrCurrent();
    // Stays null in the integer form; otherwise the body gets the point value along with its
    // copied coordinates.
    const STVMPoint* point = nullptr;
    int32_t x = 0, y = 0;
    if (call.bAt('p')) {
        point = call.pPoint();
        x = point->x;
        y = point->y;
    } else {
        x = call.nInt();
        y = call.nInt();
    }
    PackedColour storage;
    const PackedColour* colour = call.pColourOr(&storage);
    // Alpha comes after the colour, so with the letters iii the third integer is the colour and
    // alpha is 255.
    const int32_t alpha = call.nIntOr(255);
    call.rInstance().PaintPoint(destination, x, y, colour, alpha, point);
}

void RectangleStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestinationOrCurrent();
    const STBox box = ReadBox(call);
    STPaint paint;
    ReadPaint(call, paint);
    call.rInstance().PaintRectangle(destination, box.x1, box.y1, box.x2, box.y2, paint.pFill,
                                    paint.pLine, paint.pFrame, paint.pFond, box.pRect);
}

void RoundRectangleStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestinationOrCurrent();
    const STBox box = ReadBox(call);
    // The forms that take a Cadre after the box have no corner.
    const int32_t corner = call.bAt('K') ? 0 : call.nInt();
    // The corner has to be taken before this, or ReadPaint would use it as the fill colour. After
    // a destination, seven integers are the box, the corner, the fill and the line.
    STPaint paint;
    ReadPaint(call, paint);
    call.rInstance().PaintRoundRectangle(destination, box.x1, box.y1, box.x2, box.y2, corner,
                                         paint.pFill, paint.pLine, paint.pFrame, paint.pFond,
                                         box.pRect);
}

void EllipseStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestinationOrCurrent();
    const STBox box = ReadBox(call);
    STPaint paint;
    ReadPaint(call, paint);
    // PaintEllipse receives colours only, with no Fond, Cadre or rectangle value.
    call.rInstance().PaintEllipse(destination, box.x1, box.y1, box.x2, box.y2, paint.pFill,
                                  paint.pLine);
}

void ChordStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestinationOrCurrent();
    const STArcPoints p = ReadArcPoints(call);
    STPaint paint;
    // Runs after all eight coordinates are taken, since ReadPaint treats the next integer as a
    // colour.
    ReadPaint(call, paint);
    call.rInstance().PaintChord(destination, p.box.x1, p.box.y1, p.box.x2, p.box.y2, p.xStart,
                                p.yStart, p.xEnd, p.yEnd, paint.pFill, paint.pLine);
}

void PieStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestinationOrCurrent();
    const STArcPoints p = ReadArcPoints(call);
    STPaint paint;
    ReadPaint(call, paint);
    call.rInstance().PaintPie(destination, p.box.x1, p.box.y1, p.box.x2, p.box.y2, p.xStart,
                              p.yStart, p.xEnd, p.yEnd, paint.pFill, paint.pLine);
}

void ArcStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestinationOrCurrent();
    const STArcPoints p = ReadArcPoints(call);
    PackedColour storage;
    const PackedColour* line = call.pColourOr(&storage);
    // The fallback differs from LineStub, which passes 1 for an omitted width.
    const int32_t width = call.nIntOr(-1);  // the current pen's width
    call.rInstance().PaintArc(destination, p.box.x1, p.box.y1, p.box.x2, p.box.y2, p.xStart,
                              p.yStart, p.xEnd, p.yEnd, line, width);
}

void FramedRectangleStub(CStubCall& call) {
    if (call.rShape().Letters() == "DiiiiK") {
        // This form draws nothing: it hands the VM the count in the low 16 bits of the call
        // handle through slots 132 and 67.
        STCallContext* const context = call.pGetCallContext();
        IVMContext* const vm = call.pGetVMContext();
        // Both pointers are needed below: the handle comes from the context and the calls go to
        // the VM.
        if (vm == nullptr || context == nullptr) return;
        const int32_t handle = context->nCallHandle;
        // A handle of 0x00030002 gives 2, so slot 132 is called twice, each time with the full
        // handle.
        const int32_t count = handle & 0xFFFF;
        for (int32_t i = 0; i < count; ++i)
            vm->nSlot132(1, handle, vm);
        // The report is made even when the count is 0. None of the arguments is read on this path
        // and no result is set.
        vm->nReport(1, 676, 0, count, call.pGetError());
        return;
    }
    IZEPImage* const destination = call.pDestinationOrCurrent();
    const STBox box = ReadBox(call);
    // The Cadre is tested before the Fond, so a form with both must declare them in that order;
    // each is null when absent.
    const STCadre* frame = call.bAt('K') ? call.pCadre() : nullptr;
    CZEPFond* fond = call.bAt('F') ? call.pFond() : nullptr;
    call.rInstance().PaintFramedRectangle(destination, box.x1, box.y1, box.x2, box.y2, frame, fond);
}

}  // namespace qx::vm::stubs
