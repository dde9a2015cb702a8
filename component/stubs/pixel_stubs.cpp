// Functions 24, 29, 31, 32, 34 to 39, 43 and 50: gradients, colour shifts, pixel reads and
// the pixel effects.
#include "component/drawing_composante.h"
#include "component/gradient_request.h"
#include "component/stubs/stub_call.h"
#include "component/stubs/stub_dispatchers.h"
#include "draw/model/colour.h"

namespace qx::vm::stubs {

// Two independent choices shape the call: a rectangle value or four integers for the area, then a
// Fond or plain colours for the fill. With the letters iiiiii the current destination is used, the
// last two integers are the start and end colours, the angle is 0, both extra colours are
// kColourNotGiven and both positions are -1.
void GradientStub(CStubCall& call) {
    STGradientRequest request;
    request.pDestination = call.pDestinationOrCurrent();
    if (call.bAt('R')) {
        // The request keeps the pointer into the argument's storage as well as the four copied
        // words, so it must not outlive this call.
        request.pRect = call.pRect();
        request.x1 = request.pRect->x1;
        request.y1 = request.pRect->y1;
        request.x2 = request.pRect->x2;
        request.y2 = request.pRect->y2;
    } else {
        request.x1 = call.nInt();
        request.y1 = call.nInt();
        request.x2 = call.nInt();
        request.y2 = call.nInt();
    }
    if (call.bAt('F')) {
        // With a Fond, the colour, angle and position fields keep the defaults of
        // STGradientRequest.
        request.pFond = call.pFond();
    } else {
        request.nStartColour = static_cast<uint32_t>(call.nInt());
        request.nEndColour = static_cast<uint32_t>(call.nInt());
        request.dAngle = call.nIntOr(0);
        // The casts take kColourNotGiven to a signed integer and back with its bits unchanged, so
        // an omitted colour still compares equal to it.
        request.nColourC =
            static_cast<uint32_t>(call.nIntOr(static_cast<int32_t>(kColourNotGiven)));
        request.nPositionC = call.nIntOr(-1);
        request.nColourD =
            static_cast<uint32_t>(call.nIntOr(static_cast<int32_t>(kColourNotGiven)));
        request.nPositionD = call.nIntOr(-1);
    }
    call.rInstance().PaintGradientRectangle(request);
}

// The order is image, hue, saturation, lightness, then an optional second image that receives the
// result.
void ShiftHslStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestination();
    const int32_t hue = call.nInt();
    const int32_t saturation = call.nInt();
    const int32_t lightness = call.nInt();
    CDrawingComposante& instance = call.rInstance();
    // The first image has already been taken, so a D here can only be the second one. It is the
    // one read left inside the argument list, so evaluation order cannot disturb the cursor.
    const bool done = call.bAt('D')
                          ? instance.bShiftImageHslInto(destination, hue, saturation, lightness,
                                                        call.pDestination())
                          : instance.bShiftImageHsl(destination, hue, saturation, lightness);
    call.SetWordResult(done ? 1 : 0, kVMBoolean);
}

namespace {

using PFN_Shift = bool (CDrawingComposante::*)(IZEPImage*, int32_t);
using PFN_ShiftInto = bool (CDrawingComposante::*)(IZEPImage*, int32_t, IZEPImage*);

// Shared by the hue, saturation and lightness stubs, which differ only in the pair of member
// functions they pass. A second D after the amount selects shiftInto; otherwise shift runs on the
// first image alone.
void ShiftOne(CStubCall& call, PFN_Shift shift, PFN_ShiftInto shiftInto) {
    IZEPImage* const destination = call.pDestination();
    const int32_t amount = call.nInt();
    CDrawingComposante& instance = call.rInstance();
    const bool done = call.bAt('D')
                          ? (instance.*shiftInto)(destination, amount, call.pDestination())
                          : (instance.*shift)(destination, amount);
    call.SetWordResult(done ? 1 : 0, kVMBoolean);
}

using PFN_PixelRead = int32_t (CDrawingComposante::*)(IZEPImage*, int32_t, int32_t);

// (destination, x, y), or (x, y) on the current destination: without one the answer is
// `withoutDestination` and the body is not called.
void PixelRead(CStubCall& call, PFN_PixelRead read, int32_t withoutDestination) {
    // This must be noted before the destination is read: afterwards the cursor stands on x and the
    // test would always fail.
    const bool given = call.bAt('D');
    IZEPImage* const destination = call.pDestinationOrCurrent();
    const int32_t x = call.nInt();
    const int32_t y = call.nInt();
    // The fallback covers only an omitted destination with no current one. A D argument that holds
    // null still reaches the body, and x and y are read in both cases.
    const int32_t answer = !given && destination == nullptr
                               ? withoutDestination
                               : (call.rInstance().*read)(destination, x, y);
    call.SetWordResult(answer, kVMInt32);
}

// The kind goes to bMirrorImage unchanged, and its success goes back as a VM boolean.
void Mirror(CStubCall& call, int32_t kind) {
    IZEPImage* const destination = call.pDestination();
    const bool done = call.rInstance().bMirrorImage(destination, kind);
    call.SetWordResult(done ? 1 : 0, kVMBoolean);
}

}  // namespace

void ShiftHueStub(CStubCall& call) {
    ShiftOne(call, &CDrawingComposante::bShiftImageHue, &CDrawingComposante::bShiftImageHueInto);
}

void ShiftSaturationStub(CStubCall& call) {
    ShiftOne(call, &CDrawingComposante::bShiftImageSaturation,
             &CDrawingComposante::bShiftImageSaturationInto);
}

void ShiftLightnessStub(CStubCall& call) {
    ShiftOne(call, &CDrawingComposante::bShiftImageLightness,
             &CDrawingComposante::bShiftImageLightnessInto);
}

void PixelColourStub(CStubCall& call) {
    PixelRead(call, &CDrawingComposante::nGetPixelColour, 0);
}

void PixelOpacityStub(CStubCall& call) {
    PixelRead(call, &CDrawingComposante::nGetPixelOpacity, -1);
}

void MirrorKind2Stub(CStubCall& call) {
    Mirror(call, 2);
}

void MirrorKind1Stub(CStubCall& call) {
    Mirror(call, 1);
}

void InvertStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestination();
    const bool done = call.rInstance().bInvertImage(destination);
    call.SetWordResult(done ? 1 : 0, kVMBoolean);
}

// The percentage has no default: dReal throws when the shape has no r at this point.
void MultiplyOpacityStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestination();
    const double percentage = call.dReal();
    call.rInstance().MultiplyImageOpacity(destination, percentage);
}

void DominantColourStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestination();
    // The VM receives the same 32 bits as a signed integer, so a colour with its top bit set
    // arrives negative: 0xFFFFFFFF becomes -1.
    const uint32_t colour = call.rInstance().nGetDominantColour(destination);
    call.SetWordResult(static_cast<int32_t>(colour), kVMInt32);
}

}  // namespace qx::vm::stubs
