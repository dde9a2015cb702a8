// Function 46 with an array of images: the images as the pages of one TIFF file. This build
// has neither the frame picture that gathers the pages nor a TIFF writer, so an array with
// images to save reports that the function is not available.
#include "component/drawing_composante.h"
#include "component/functions/vm_array.h"
#include "component/stubs/not_available.h"
#include "vm/vm_value.h"

void CDrawingComposante::SaveImageArrayAsTiff(CVMValue* result, void* images, LPCWSTR /*name*/) {
    if (result == nullptr) return;
    result->SetBoolean(0);
    auto* const array = static_cast<IVMArray*>(images);
    // Nothing to save: false without error.
    if (array == nullptr || array->nGetCount(0) < 1) return;
    ReportNotAvailable(pGetError(), u"save images as TIFF");
}
