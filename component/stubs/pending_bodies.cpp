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

void CDrawingComposante::FillArea(IZEPImage*, int32_t, int32_t, uint32_t, uint32_t) {
    NotAvailable(this, u"flood fill");
}
void CDrawingComposante::PaintGradientRectangle(const STGradientRequest&) {
    NotAvailable(this, u"gradient");
}
bool CDrawingComposante::bShiftImageHsl(IZEPImage*, int32_t, int32_t, int32_t) {
    return NotAvailable(this, u"shift hue, saturation and lightness", false);
}
bool CDrawingComposante::bShiftImageHslInto(IZEPImage*, int32_t, int32_t, int32_t, IZEPImage*) {
    return NotAvailable(this, u"shift hue, saturation and lightness", false);
}
bool CDrawingComposante::bShiftImageHue(IZEPImage*, int32_t) {
    return NotAvailable(this, u"shift hue", false);
}
bool CDrawingComposante::bShiftImageHueInto(IZEPImage*, int32_t, IZEPImage*) {
    return NotAvailable(this, u"shift hue", false);
}
bool CDrawingComposante::bShiftImageSaturation(IZEPImage*, int32_t) {
    return NotAvailable(this, u"shift saturation", false);
}
bool CDrawingComposante::bShiftImageSaturationInto(IZEPImage*, int32_t, IZEPImage*) {
    return NotAvailable(this, u"shift saturation", false);
}
bool CDrawingComposante::bShiftImageLightness(IZEPImage*, int32_t) {
    return NotAvailable(this, u"shift lightness", false);
}
bool CDrawingComposante::bShiftImageLightnessInto(IZEPImage*, int32_t, IZEPImage*) {
    return NotAvailable(this, u"shift lightness", false);
}
IVMObject* CDrawingComposante::pCaptureScreen(int32_t, int32_t, int32_t, int32_t) {
    return NotAvailable<IVMObject*>(this, u"screen capture", nullptr);
}
IVMObject* CDrawingComposante::pCaptureWindow(void*, int32_t) {
    return NotAvailable<IVMObject*>(this, u"window capture", nullptr);
}
void CDrawingComposante::SaveIcone(CVMValue* result, void*, LPCWSTR) {
    SaveNotAvailable(this, result, u"save an icon");
}
void CDrawingComposante::SaveTiff(CVMValue* result, void*, LPCWSTR) {
    SaveNotAvailable(this, result, u"save as TIFF");
}
void CDrawingComposante::PaintFramedRectangle(IZEPImage*, int32_t, int32_t, int32_t, int32_t,
                                              const STCadre*, CZEPFond*) {
    NotAvailable(this, u"framed rectangle");
}
