/*
 * Builds and ends the manager and passes most of its calls on: reference counts go to the owner,
 * format and detection questions to the codec factory. The facade loads share one path: the image
 * loader of the matching name answers an image with one reference, and pFacadeOf exchanges that
 * for the facade. A null image stays null, and the error object is handed through untouched. The
 * factory must exist before any forwarding call, since none of them checks it; the constructor
 * guarantees that.
 */
#include "image/library/image_library.h"

#include <new>
#include <utility>

#include "draw/model/draw_params.h"
#include "image/image.h"
#include "image/library/main_image_library.h"
#include "platform/win32/gdi.h"

CImageLibrary::CImageLibrary() : m_pCodecs(pNewCodecFactory(this)) {
    // Without its factory the manager could neither detect nor decode anything.
    if (!m_pCodecs) throw std::bad_alloc();
    // The locks are initialised only after the factory check. A constructor that throws never
    // reaches the destructor, so locks made earlier would not be deleted.
    InitializeCriticalSection(&m_csCache);
    InitializeCriticalSection(&m_csThumbnail);
}

CImageLibrary::~CImageLibrary() {
    DeleteCriticalSection(&m_csThumbnail);
    DeleteCriticalSection(&m_csCache);
}

int32_t CImageLibrary::AddRef() {
    // Without an owner nothing is counted and 1 is answered, so a Release before SetOwner cannot
    // end the manager.
    return m_pOwner != nullptr ? m_pOwner->AddRefOwner() : 1;
}

int32_t CImageLibrary::Release() {
    return m_pOwner != nullptr ? m_pOwner->ReleaseOwner() : 1;
}

void CImageLibrary::ReleaseFallback() {
    // The member is emptied before Release runs, so a second call, or one that comes back during
    // the Release, finds null and does nothing.
    if (CImageLibrary* fallback = std::exchange(m_pFallback, nullptr)) fallback->Release();
}

IImageFacade* pFacadeOf(CImage* image) {
    if (image == nullptr) return nullptr;
    // The facade must be taken while the loader's reference is still held. With the order
    // reversed, Release could destroy the image before a facade keeps it alive.
    IImageFacade* facade = image->pGetInterface();
    image->Release();
    return facade;
}

// ---- Facade forms of the loaders

IImageFacade* CImageLibrary::pLoadFromStreamItf(CStreamHolder* stream, int32_t kind,
                                                CXError* error) {
    return pFacadeOf(pLoadFromStream(stream, kind, error));
}

IImageFacade* CImageLibrary::pLoadWithReaderItf(IImageReader* reader, LPCWSTR name1, LPCWSTR name2,
                                                CXError* error) {
    return pFacadeOf(pLoadWithReader(reader, name1, name2, error));
}

IImageFacade* CImageLibrary::pLoadFromMemoryItf(LPCWSTR name, const void* data, uint32_t size,
                                                CXError* error) {
    return pFacadeOf(pLoadFromMemory(name, data, size, error));
}

IImageFacade* CImageLibrary::pLoadFromFileItf(LPCWSTR path, CXError* error) {
    return pFacadeOf(pLoadFromFile(path, error));
}

IImageFacade* CImageLibrary::pLoadFromResourceItf(HMODULE module, LPCWSTR name, LPCWSTR type,
                                                  CXError* error) {
    return pFacadeOf(pLoadFromResource(module, name, type, error));
}

IImageFacade* CImageLibrary::pLoadFromDataBlockItf(IDataContainer* container, LPCWSTR name1,
                                                   LPCWSTR name2, CXError* error) {
    return pFacadeOf(pLoadFromDataBlock(container, name1, name2, error));
}

CDrawParamsRef* CImageLibrary::pNewDrawParameters() {
    return new (std::nothrow) CDrawParamsRef();
}

// ---- Formats and detection: the codec factory's

void CImageLibrary::GetFilterTexts(CXString& text) {
    m_pCodecs->GetFilterTexts(text);
}

void CImageLibrary::GetExtensionList(CXString& text) {
    m_pCodecs->GetExtensionList(text);
}

int32_t CImageLibrary::SetSwfSupport(int32_t enable, intptr_t provider) {
    return m_pCodecs->SetSwfSupport(enable, provider);
}

int32_t CImageLibrary::nSetUseGdiplusCodecs(int32_t flag) {
    return m_pCodecs->nSetUseGdiplusCodecs(flag);
}

CImage* CImageLibrary::pCreateCodec(int32_t typeId) {
    return m_pCodecs->pCreateCodec(typeId);
}

int32_t CImageLibrary::nTypeFromExtension(LPCWSTR extension) {
    return m_pCodecs->nTypeFromExtension(extension);
}

int32_t CImageLibrary::nDetectType(CStreamHolder* stream, int32_t kind, CXError* error) {
    return m_pCodecs->nDetectType(stream, kind, error);
}

bool CImageLibrary::bMatchType(CStreamHolder* stream, int32_t kind, CXError* error,
                               int32_t typeId) {
    return m_pCodecs->bMatchType(stream, kind, error, typeId);
}

// ---- Palette

bool CImageLibrary::SetPalette(int32_t flag, HPALETTE palette) {
    m_nPaletteFlag = flag;
    // The handle is kept, not duplicated: it must stay valid for as long as PrepareFallback may
    // pass it to a fallback library. The entries are copied at once.
    m_hPalette = palette;
    if (palette != nullptr) GetPaletteEntries(palette, 0, 256, m_aPalette);
    return true;
}

int32_t CImageLibrary::nGetPaletteFlag() {
    return m_nPaletteFlag;
}

uint32_t nGetLibraryFormatBits(CImageLibrary* library) {
    // A null library answers 0, the same as a mask with no format enabled.
    return library != nullptr ? library->rGetFormatMask().nGet() : 0;
}
