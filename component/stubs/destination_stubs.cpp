// Functions 8, 9, 12, 13 and 23: destinations, pens, brushes and the raster mode.
#include "component/drawing_composante.h"
#include "component/stubs/stub_call.h"
#include "component/stubs/stub_dispatchers.h"
#include "draw/model/colour.h"
#include "vm/colour_packing.h"

namespace qx::vm::stubs {

void BeginDrawingStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestination();
    const auto flags = static_cast<uint32_t>(call.nIntOr(0));
    const bool begun = call.rInstance().bBeginDrawing(destination, flags);
    // The outcome is 1 or 0, yet it is returned as a kVMAddress word, not as kVMBoolean.
    call.SetWordResult(begun ? 1 : 0, kVMAddress);
}

// Without arguments the drawing is ended through EndDrawing, which takes no destination; a 'D'
// argument ends it on that destination alone.
void EndDrawingStub(CStubCall& call) {
    if (call.bDone()) {
        call.rInstance().EndDrawing();
    } else if (call.bAt('D')) {
        call.rInstance().EndDrawingOn(call.pDestination());
    }
    // The EVMType 66 form does nothing.
}

namespace {

// A colour integer, or a Couleur whose colour and opacity replace it (a null object leaves
// the colour not given and the opacity 255).
struct STColourArgument {
    uint32_t nColour = kColourNotGiven;
    int32_t nAlpha = 255;
    // Tells the pen and brush stubs that the opacity is already settled, so they read no opacity
    // argument.
    bool bFromObject = false;
};

STColourArgument ReadColourArgument(CStubCall& call) {
    STColourArgument colour;
    if (call.bAt('C')) {
        colour.bFromObject = true;
        ReadCouleur(call.pCouleur(), &colour.nColour, &colour.nAlpha);
    } else {
        colour.nColour = static_cast<uint32_t>(call.nInt());
    }
    return colour;
}

}  // namespace

// The opacity is the last argument, after style and width, and is read only for an integer colour.
// Colour 0xFF, style 0, width 3 and opacity 128 give SetPen those values; with the colour alone,
// style is 0, width 1 and opacity 255.
void PenStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestinationOrCurrent();
    STColourArgument colour = ReadColourArgument(call);
    const int32_t style = call.nIntOr(0);
    const int32_t width = call.nIntOr(1);
    if (!colour.bFromObject) colour.nAlpha = call.nIntOr(255);
    call.rInstance().SetPen(destination, colour.nColour, style, width, colour.nAlpha);
}

// Same argument order as PenStub, with kind (default 0) and hatch (default 4) in place of style
// and width.
void BrushStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestinationOrCurrent();
    STColourArgument colour = ReadColourArgument(call);
    const int32_t kind = call.nIntOr(0);
    const int32_t hatch = call.nIntOr(4);
    if (!colour.bFromObject) colour.nAlpha = call.nIntOr(255);
    call.rInstance().SetBrush(destination, colour.nColour, kind, hatch, colour.nAlpha);
}

void RasterModeStub(CStubCall& call) {
    // This test must come before the destination is read: afterwards the next argument is the
    // mode, and a call with an explicit destination would look like one for the current
    // destination.
    const bool current = !call.bAt('D');
    IZEPImage* const destination = call.pDestinationOrCurrent();
    const int32_t mode = call.nInt();
    call.rInstance().SetRasterMode(destination, mode, current);
}

}  // namespace qx::vm::stubs
