// Functions 25 to 28, 45 and 46: saving. The bodies fill a value (a boolean, or the file's
// bytes for the name "*EN MEMOIRE*") that goes back to the VM and is then destroyed.
#include "component/drawing_composante.h"
#include "component/stubs/stub_call.h"
#include "component/stubs/stub_dispatchers.h"
#include "draw/model/colour.h"
#include "vm/vm_value.h"

namespace qx::vm::stubs {

namespace {

// The forms whose first argument is of EVMType 66 answer false and do nothing.
bool bAnsweredFalse(CStubCall& call) {
    // The test reads the shape, not the cursor, so it must come before any argument is taken. True
    // tells the saver to return at once, because the result has already been set.
    if (!call.rShape().bX66First) return false;
    call.SetWordResult(0, kVMBoolean);
    return true;
}

}  // namespace

void SaveBmpStub(CStubCall& call) {
    if (bAnsweredFalse(call)) return;
    IZEPImage* const destination = call.pDestination();
    LPCWSTR const name = call.pText();
    CVMValue result;
    call.rInstance().SaveAsBmp(&result, destination, name, call.nIntOr(0));
    call.SetValueResult(result);
}

void SaveJpegStub(CStubCall& call) {
    if (bAnsweredFalse(call)) return;
    IZEPImage* const destination = call.pDestination();
    LPCWSTR const name = call.pText();
    // The first optional integer is the quality and the second the flags, so a form with a single
    // integer sets the quality and leaves the flags at 0. Flags cannot be given without a quality.
    const int32_t quality = call.nIntOr(80);
    const int32_t flags = call.nIntOr(0);
    CVMValue result;
    call.rInstance().SaveAsJpeg(&result, destination, name, quality, flags);
    call.SetValueResult(result);
}

void SaveGifStub(CStubCall& call) {
    if (bAnsweredFalse(call)) return;
    IZEPImage* const destination = call.pDestination();
    LPCWSTR const name = call.pText();
    CVMValue result;
    // This is the only cursor read in the argument list; the image and the name were taken above
    // to fix their order.
    call.rInstance().SaveAsGif(&result, destination, name, call.nIntOr(256));
    call.SetValueResult(result);
}

void SavePngStub(CStubCall& call) {
    if (bAnsweredFalse(call)) return;
    IZEPImage* const destination = call.pDestination();
    LPCWSTR const name = call.pText();
    // An omitted colour reaches the body as kColourNotGiven, its bits kept through both casts.
    const auto transparent =
        static_cast<uint32_t>(call.nIntOr(static_cast<int32_t>(kColourNotGiven)));
    CVMValue result;
    call.rInstance().SaveAsPng(&result, destination, name, transparent);
    call.SetValueResult(result);
}

void SaveIconStub(CStubCall& call) {
    void* const icone = call.pObjectPointer();
    LPCWSTR const name = call.pText();
    // The value lives on this stack frame, so it has to be handed over before the function
    // returns.
    CVMValue result;
    call.rInstance().SaveIcone(&result, icone, name);
    call.SetValueResult(result);
}

void SaveTiffStub(CStubCall& call) {
    // The letter is checked before pObjectPointer moves past it, since that reader accepts arrays
    // and other objects alike and returns an untyped pointer. Only this flag then tells which body
    // can interpret it.
    const bool fromArray = call.bAt('a');
    void* const source = call.pObjectPointer();
    LPCWSTR const name = call.pText();
    CVMValue result;
    if (fromArray)
        call.rInstance().SaveImageArrayAsTiff(&result, source, name);
    else
        call.rInstance().SaveTiff(&result, source, name);
    call.SetValueResult(result);
}

}  // namespace qx::vm::stubs
