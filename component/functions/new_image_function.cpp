// Function 2: a new Image of the call's context, loaded from the value when one is given. The
// image is handed out whether or not the load succeeded; a failed load leaves its reason in
// the instance's error object.
#include "component/drawing_composante.h"
#include "component/image_type/zep_image_type.h"
#include "vm/protocol/vm_context.h"
#include "vm/vm_value.h"

IVMObject* CDrawingComposante::pNewImage(CVMValue* value, int32_t option, int32_t a, int32_t b) {
    STCallContext* const call = pGetCallContext();
    IVMContext* const owner = call != nullptr ? call->pContext : nullptr;
    CZEPImage* const image = CZEPImage::pCreate(owner);
    if (image == nullptr) return nullptr;
    image->nHandleCall2();  // makes the VM-side handle and tells it
    if (value != nullptr) {
        // The first successful load is kept.
        image->bLoad(owner, *value, static_cast<uint32_t>(option) | CZEPImage::kLoadKeepFirst, a, b,
                     pGetError());
    }
    return image->pGetVMObject();
}
