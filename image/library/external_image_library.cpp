/*
 * Creates, hands out and destroys the image-library object, and gives callers free functions that
 * work on the two global instances. Handing out a pointer through pGetImageLibrary or
 * pAddRefExternalLibrary raises the count, while pGetMainImageLibrary and pGetLibraryManager leave
 * it alone. Destruction is a separate step that does not look at the count.
 */
#include "image/library/external_image_library.h"

#include <memory>

#include "foundation/module_def.h"
#include "image/library/external_image_libraries.h"

namespace {
// TIFF and SWF stay off until a program switches them on.
constexpr uint32_t kFormatsOffAtCreation = CFormatMask::kTiff | CFormatMask::kSwf;
}  // namespace

CExternalImageLibrary* gpAuxImageLibrary = nullptr;
CExternalImageLibrary* gpMainImageLibrary = nullptr;
int32_t gnExternalInitCount = 0;

CExternalImageLibrary::CExternalImageLibrary() {
    m_library.SetFallback(nullptr);
    // Starts from a default mask, so that only the bits cleared next differ from it.
    m_library.rGetFormatMask() = CFormatMask();
    m_library.rGetFormatMask().Clear(kFormatsOffAtCreation);
    m_library.SetGdiplusCodecs(0);
    m_library.SetOwner(this);
}

CExternalImageLibrary::~CExternalImageLibrary() = default;

int32_t CExternalImageLibrary::nGetComposante() {
    return kModuleNumber;
}

CImageLibrary* CExternalImageLibrary::pGetImageLibrary() {
    AddRefOwner();
    return &m_library;
}

CImageLibrary* pGetMainImageLibrary() {
    return gpMainImageLibrary != nullptr ? &gpMainImageLibrary->rGetLibrary() : nullptr;
}

void DisableMainLibraryFormats(uint32_t formatBits) {
    SetMainLibraryFormats(formatBits, false);
}

void SetMainLibraryFormats(uint32_t formatBits, bool enabled) {
    // Without a main library the request is dropped, not kept for one created later.
    if (gpMainImageLibrary == nullptr) return;
    CFormatMask& mask = gpMainImageLibrary->rGetLibrary().rGetFormatMask();
    if (enabled)
        mask.Set(formatBits);
    else
        mask.Clear(formatBits);
}

void ReleaseImageLibraryFallbacks() {
    for (CExternalImageLibrary* library : {gpAuxImageLibrary, gpMainImageLibrary})
        if (library != nullptr) library->rGetLibrary().ReleaseFallback();
}

CExternalImageLibrary* pNewExternalImageLibrary() {
    // The caller owns the result, whose count is still 0.
    return std::make_unique<CExternalImageLibrary>().release();
}

void DestroyExternalImageLibrary(CExternalImageLibrary* library) {
    // The unique_ptr deletes the object on leaving the scope; null is accepted.
    std::unique_ptr<CExternalImageLibrary> owned(library);
}

IComposanteProxy* pAddRefExternalLibrary(CExternalImageLibrary* library) {
    library->AddRefInner();
    return library;
}

CImageLibrary* pGetLibraryManager(CExternalImageLibrary* library) {
    return &library->rGetLibrary();
}
