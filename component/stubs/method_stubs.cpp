// Functions 3, 4, 5 and 7: methods of an Image, carried out by the Image value.
#include "component/image_type/image_type_hooks.h"
#include "component/stubs/stub_call.h"
#include "component/stubs/stub_dispatchers.h"

namespace qx::vm::stubs {

// Each read moves the cursor, and C++ leaves the evaluation order of call arguments open, so the
// four integers go into locals before the crop is called.
void CropStub(CStubCall& call) {
    const int32_t x = call.nInt();
    const int32_t y = call.nInt();
    const int32_t width = call.nInt();
    const int32_t height = call.nInt();
    // The copy's reference passes to the VM through SetObjectResult, which releases it instead
    // when there is no context to take it.
    call.SetObjectResult(pImageCropCopy(call.pGetObject(), call.pGetError(), x, y, width, height));
}

void BorderStub(CStubCall& call) {
    const auto colour = static_cast<uint32_t>(call.nInt());
    // nIntOr accepts a b as well as an i, so a flag can only follow an explicit width.
    const int32_t width = call.nIntOr(2);
    const bool flag = call.bBoolOr(false);
    ImageDrawBorder(call.pGetObject(), call.pGetError(), colour, width, flag);
}

void NearColourStub(CStubCall& call) {
    const auto colour = static_cast<uint32_t>(call.nInt());
    const double percentage = call.dRealOr(100.0);
    ImagePaintNearColour(call.pGetObject(), call.pGetError(), colour, percentage);
}

void ShadowStub(CStubCall& call) {
    const auto colour = static_cast<uint32_t>(call.nIntOr(0));
    const double opacity = call.dRealOr(100.0);
    const bool flag = call.bBoolOr(false);
    // The body takes the flag before the opacity, the reverse of the order in which the arguments
    // are read.
    ImageDrawShadow(call.pGetObject(), call.pGetError(), colour, flag, opacity);
}

}  // namespace qx::vm::stubs
