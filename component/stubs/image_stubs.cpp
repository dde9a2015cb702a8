// Functions 1, 2, 6, 30, 33, 40 to 42, 44 and 55: image files to arrays, new images, mixes,
// resizing, rotation, captures, images from pixels, copies and blur.
#include "component/drawing_composante.h"
#include "component/image_type/image_type_hooks.h"
#include "component/stubs/rotation_centre.h"
#include "component/stubs/stub_call.h"
#include "component/stubs/stub_dispatchers.h"

namespace qx::vm::stubs {

// The type of the first argument picks the source: 'u' is an image held in a buffer, anything else
// a file name. Both forms then take the array and an option that defaults to 7.
void ImageToArrayStub(CStubCall& call) {
    CDrawingComposante& instance = call.rInstance();
    if (call.bAt('u')) {
        const CXBlob buffer = call.Buffer();
        void* const array = call.pObjectPointer();
        instance.ImageBufferToArray(buffer, array, call.nIntOr(7));
        return;
    }
    // Name and array are read into locals first because C++ does not fix the order in which call
    // arguments are evaluated; only one read may stay inside the argument list.
    LPCWSTR const name = call.pText();
    void* const array = call.pObjectPointer();
    instance.ImageFileToArray(name, array, call.nIntOr(7));
}

// The integers are filled from the left, so a value followed by just 2 calls pNewImage(value, 2,
// 0, 0).
void NewImageStub(CStubCall& call) {
    CVMValue* const value = call.pValue();
    const int32_t option = call.nIntOr(0);
    const int32_t a = call.nIntOr(0);
    const int32_t b = call.nIntOr(0);
    call.SetObjectResult(call.rInstance().pNewImage(value, option, a, b));
}

// The target comes first here, while CopyImageStub takes the source first. The share of the mix is
// 100.0 when omitted.
void MixImagesStub(CStubCall& call) {
    IZEPImage* const target = call.pDestination();
    IZEPImage* const source = call.pDestination();
    call.rInstance().MixImage(target, source, call.dRealOr(100.0));
}

void ResizeStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestination();
    const int32_t width = call.nInt();
    const int32_t height = call.nInt();
    const int32_t mode = call.nIntOr(-1);
    const bool done = call.rInstance().bResizeImage(destination, width, height, mode);
    call.SetWordResult(done ? 1 : 0, kVMBoolean);
}

void RotateStub(CStubCall& call) {
    IZEPImage* const destination = call.pDestination();
    const double angle = call.dReal();
    double centreX = 0.0, centreY = 0.0;
    // The centre is given as a pair or not at all: a real after the angle means both coordinates
    // follow. Any other argument there is left for the mode, so angle 90.0 followed by integer 2
    // rotates about the default centre with mode 2.
    if (call.bAt('r')) {
        centreX = call.dReal();
        centreY = call.dReal();
    } else {
        // The default centre depends on the destination, so it is worked out only when the call
        // gives none.
        const STRotationCentre centre = RotationCentreOf(destination);
        centreX = centre.x;
        centreY = centre.y;
    }
    const int32_t mode = call.nIntOr(0);
    const bool done = call.rInstance().bRotateImage(destination, angle, mode, centreX, centreY);
    call.SetWordResult(done ? 1 : 0, kVMBoolean);
}

// Omitted positions become 0 and omitted sizes -1, so a call with 10 and 20 passes (10, 20, -1,
// -1) on to pCaptureScreen.
void CaptureScreenStub(CStubCall& call) {
    const int32_t x = call.nIntOr(0);
    const int32_t y = call.nIntOr(0);
    const int32_t width = call.nIntOr(-1);
    const int32_t height = call.nIntOr(-1);
    call.SetObjectResult(call.rInstance().pCaptureScreen(x, y, width, height));
}

void CaptureWindowStub(CStubCall& call) {
    void* const window = call.pObjectPointer();
    const int32_t mode = call.nIntOr(0);
    call.SetObjectResult(call.rInstance().pCaptureWindow(window, mode));
}

void ImageFromPixelsStub(CStubCall& call) {
    // The pixels' address is pointer-sized on this platform.
    const auto* pixels = reinterpret_cast<const void*>(call.nAddress());
    const int32_t pixelType = call.nInt();
    const int32_t width = call.nInt();
    const int32_t height = call.nInt();
    // This image is made by a free function and not by the instance, so the VM context and the
    // error object have to be handed over explicitly.
    call.SetObjectResult(pNewImageFromPixels(call.pGetVMContext(), pixels, pixelType, width, height,
                                             call.pGetError()));
}

// The optional integers fill from the left: the source part comes first, then the target part. To
// give a target position a caller must also give all four source values; 0, 0, 32, 32, 10 yields
// dx 10, dy 0, dw -1 and dh -1.
void CopyImageStub(CStubCall& call) {
    IZEPImage* const source = call.pDestination();
    IZEPImage* const target = call.pDestination();
    const int32_t sx = call.nIntOr(0);
    const int32_t sy = call.nIntOr(0);
    const int32_t sw = call.nIntOr(-1);
    const int32_t sh = call.nIntOr(-1);
    const int32_t dx = call.nIntOr(0);
    const int32_t dy = call.nIntOr(0);
    const int32_t dw = call.nIntOr(-1);
    const int32_t dh = call.nIntOr(-1);
    const bool done = call.rInstance().bCopyImage(source, target, sx, sy, sw, sh, dx, dy, dw, dh);
    call.SetWordResult(done ? 1 : 0, kVMBoolean);
}

void BlurStub(CStubCall& call) {
    // Must stay ahead of pDestinationOrCurrent, or an empty call would fall through to BlurImage
    // and blur the current destination with 10.
    if (call.bDone()) return;  // the form without arguments does nothing
    IZEPImage* const destination = call.pDestinationOrCurrent();
    CDrawingComposante& instance = call.rInstance();
    // The argument after the destination selects the area: 'R' a rectangle, 'P' a polygon,
    // anything else the whole image. In the last case that argument is the blur value itself, so a
    // destination and 25 blurs the whole image with 25.
    if (call.bAt('R')) {
        const STVMRect* rect = call.pRect();
        instance.BlurRectangleArea(destination, rect->x1, rect->y1, rect->x2, rect->y2,
                                   call.nIntOr(10));
    } else if (call.bAt('P')) {
        void* const polygone = call.pObjectPointer();
        instance.BlurPolygonArea(destination, polygone, call.nIntOr(10));
    } else {
        instance.BlurImage(destination, call.nIntOr(10));
    }
}

}  // namespace qx::vm::stubs
