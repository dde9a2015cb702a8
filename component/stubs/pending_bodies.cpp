// The bodies of the drawing and image functions that this build does not carry yet. Each
// reports that it is not available and answers its failure value.
#include "component/drawing_composante.h"
#include "component/stubs/not_available.h"
#include "vm/vm_value.h"

namespace {

void NotAvailable(CDrawingComposante* instance, LPCWSTR what) {
    ReportNotAvailable(instance->pGetError(), what);
}

template <class Result>
Result NotAvailable(CDrawingComposante* instance, LPCWSTR what, Result failure) {
    NotAvailable(instance, what);
    return failure;
}

// A save that did not happen answers false.
void SaveNotAvailable(CDrawingComposante* instance, CVMValue* result, LPCWSTR what) {
    NotAvailable(instance, what);
    if (result != nullptr) result->SetBoolean(0);
}

}  // namespace

void CDrawingComposante::PaintMarkupText(IZEPImage*, int32_t, int32_t, LPCWSTR, int32_t, int32_t) {
    NotAvailable(this, u"marked-up text");
}
void CDrawingComposante::SaveIcone(CVMValue* result, void*, LPCWSTR) {
    SaveNotAvailable(this, result, u"save an icon");
}
void CDrawingComposante::SaveTiff(CVMValue* result, void*, LPCWSTR) {
    SaveNotAvailable(this, result, u"save as TIFF");
}
