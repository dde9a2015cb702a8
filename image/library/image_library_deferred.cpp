// The manager's slots whose work belongs to parts of the image library not built yet: the
// instance cache and its loaders, effect lists and transitions (both work on the image
// editor), metafile images and the information texts. Each answers its
// failure value and changes nothing, so that callers take their "cannot" path.
#include "foundation/xstring.h"
#include "image/library/image_library.h"

// Null comes without a report: the error object stays as the caller passed it, so only the pointer
// tells of the failure.
IImageFacade* CImageLibrary::pLoadFileCachedItf(LPCWSTR, CDrawParams*, CXError*) {
    return nullptr;
}

IImageFacade* CImageLibrary::pLoadResourceCachedItf(HMODULE, LPCWSTR, LPCWSTR, CDrawParams*,
                                                    CXError*) {
    return nullptr;
}

IImageFacade* CImageLibrary::pLoadWithReaderCachedItf(IImageReader*, LPCWSTR, LPCWSTR, CDrawParams*,
                                                      CXError*) {
    return nullptr;
}

CImage* CImageLibrary::pLoadFileCached(LPCWSTR, CDrawParams*, CXError*) {
    return nullptr;
}

// The provider is not asked for anything, so no reference or data has to be given back afterwards.
IImageFacade* CImageLibrary::pLoadFromProviderItf(IImageProvider*, int32_t, CDrawParams*,
                                                  CXError*) {
    return nullptr;
}

IImageFacade* CImageLibrary::pLoadFromProviderItfEx(IImageProvider*, LPCWSTR, CDrawParams*,
                                                    CXError*) {
    return nullptr;
}

// The metafile is neither kept nor deleted; the handle stays the caller's to free.
IImageFacade* CImageLibrary::pNewEmfImage(HENHMETAFILE) {
    return nullptr;
}

CImageEffectFacade* CImageLibrary::pCreateEffect(int32_t) {
    return nullptr;
}

// The effect is neither stored nor released, so the caller still owns what it passed in.
void CImageLibrary::AddEffect(int32_t, CImageEffectFacade*) {}

void CImageLibrary::SetEffectPreset(int32_t, int32_t) {}

void CImageLibrary::ClearEffects(int32_t) {}

// False also means that the image's pixels are as they were.
bool CImageLibrary::bApplyEffects(int32_t, IImageFacade*) {
    return false;
}

IImageFacade* CImageLibrary::pMakeTransition(CDrawParams*, IImageEditor*, IImageEditor*, int32_t) {
    return nullptr;
}

namespace {

// Common ending of the information slots. The text is emptied as well as false answered, so that a
// caller reusing one string for several images does not show the previous image's text.
bool bNoInfo(CXString& text) {
    text = static_cast<LPCWSTR>(nullptr);
    return false;
}

}  // namespace

bool CImageLibrary::bGetInfoFromNamedMemory(CXString& text, LPCWSTR, const void*, uint32_t,
                                            CXError*) {
    return bNoInfo(text);
}

bool CImageLibrary::bGetInfoFromDataBlock(CXString& text, IDataContainer*, LPCWSTR, LPCWSTR,
                                          CXError*) {
    return bNoInfo(text);
}

bool CImageLibrary::bGetInfoFromFile(CXString& text, LPCWSTR, CXError*) {
    return bNoInfo(text);
}

bool CImageLibrary::bGetInfoOfDrawable(CXString& text, IDrawableSource*, LPCWSTR, LPCWSTR,
                                       CXError*) {
    return bNoInfo(text);
}

bool CImageLibrary::bGetInfoOfDrawableImage(CXString& text, IImageReader*, LPCWSTR, LPCWSTR,
                                            CXError*) {
    return bNoInfo(text);
}

// The stream is not read or moved, so a caller may go on to load from it at the same position.
bool CImageLibrary::bGetInfoFromStream(CXString& text, CStreamHolder*, int32_t, CXError*) {
    return bNoInfo(text);
}

bool CImageLibrary::bGetInfoByType(CStreamHolder*, int32_t, CXError*, int32_t, SIZE* size,
                                   int32_t* bits, CXString& text) {
    // Size and depth are optional outputs. Those given are set to zero, so a caller that overlooks
    // the result does not work with values left from an earlier query.
    if (size != nullptr) *size = SIZE{0, 0};
    if (bits != nullptr) *bits = 0;
    return bNoInfo(text);
}

int32_t CImageLibrary::bGetInfo(CStreamHolder* stream, int32_t kind, CXError* error, SIZE* size,
                                int32_t* bits, CXString& text) {
    // Called for its outputs only, with type 0: it clears size, depth and text, and its bool is
    // dropped because this slot answers an integer, 0 for failure.
    bGetInfoByType(stream, kind, error, 0, size, bits, text);
    return 0;
}
