// The decoding pipeline of the manager: type, codec, decoding, the failure report, and the
// runtime's own image library ("MainIMG") as the decoder of last resort.
#include <new>

#include "foundation/module_def.h"
#include "foundation/stream_holder.h"
#include "foundation/vm_links.h"
#include "foundation/xerror.h"
#include "image/image.h"
#include "image/library/image_library.h"
#include "image/library/image_library_proxy.h"

namespace {

// The runtime's component that offers the fallback library, and how it is asked for.
constexpr LPCWSTR kFallbackComposanteName = u"MainIMG";
constexpr int32_t kFallbackComposante = 37;
constexpr int32_t kFallbackProxyCode = 1;
// Runtime kinds that run without the runtime's image library.
constexpr int32_t kRunTimeKindWithoutFallbackA = 5;
constexpr int32_t kRunTimeKindWithoutFallbackB = 7;

// Set while this thread is inside a fallback's load: a fallback that comes back to this
// module (directly or through its own fallback) must not start another round.
thread_local bool tbInFallback = false;

class CFallbackScope {
public:
    CFallbackScope() { tbInFallback = true; }
    ~CFallbackScope() { tbInFallback = false; }
    CFallbackScope(const CFallbackScope&) = delete;
    CFallbackScope& operator=(const CFallbackScope&) = delete;
};

}  // namespace

CImage* CImageLibrary::pDecodeStream(CStreamHolder* stream, int32_t kind, CXError* error) {
    CXError local(kModuleNumber);
    CImage* image = nullptr;
    const int32_t type = stream != nullptr ? m_pCodecs->nChooseType(stream, kind, &local) : 0;
    if (type != 0 && stream->bSeek(0, kSeekBegin)) image = pCreateCodec(type);
    if (image != nullptr && !image->bLoadFromStream(stream, kind, &local)) {
        image->Release();
        image = nullptr;
    }
    if (image == nullptr && error != nullptr) {
        error->SetError(gModuleDef, kErrorImageNotLoaded);
        error->AddNestedError(local, false, false);
    }
    return image;
}

CImage* CImageLibrary::pDecodeWithType(CStreamHolder* stream, int32_t type, int32_t kind,
                                       CXError* error) {
    if (stream == nullptr) return nullptr;
    if (type == 0) type = m_pCodecs->nChooseType(stream, kind, nullptr);
    if (type == 0 || !stream->bSeek(0, kSeekBegin)) return nullptr;
    CImage* image = pCreateCodec(type);
    if (image != nullptr && !image->bLoadFromStream(stream, kind, error)) {
        image->Release();
        image = nullptr;
    }
    return image;
}

CImage* CImageLibrary::pDecodeInfo(CStreamHolder* stream, int32_t kind, CXError* error) {
    CXError local(kModuleNumber);
    CImage* image = nullptr;
    const int32_t type = stream != nullptr ? m_pCodecs->nChooseType(stream, kind, &local) : 0;
    if (type != 0 && stream->bSeek(0, kSeekBegin)) image = pCreateCodec(type);
    if (image != nullptr && !image->bLoadInfo(stream, kind, &local)) {
        image->Release();
        image = nullptr;
    }
    if (image == nullptr && error != nullptr) {
        error->SetError(gModuleDef, kErrorImageNotLoaded);
        LPCWSTR name = stream != nullptr ? stream->pGetName() : nullptr;
        if (name != nullptr && *name != 0) {
            error->AddMessage(gModuleDef, kMsgImageSourceName, name);
            error->nSetParam(kErrorParamFileName, name);
        }
        error->AddNestedError(local, false, false);
    }
    return image;
}

CImage* CImageLibrary::pLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) {
    if (CImage* image = pDecodeStream(stream, kind, error)) return image;
    if (stream == nullptr || tbInFallback) return nullptr;
    PrepareFallback();
    if (m_pFallback == nullptr || !stream->bSeek(0, kSeekBegin)) return nullptr;
    // The caller's error keeps this module's report; the other library writes into its own.
    CXError fallbackError(kModuleNumber);
    try {
        CFallbackScope scope;
        return m_pFallback->pLoadFromStream(stream, kind, &fallbackError);
    } catch (...) {
        return nullptr;
    }
}

void CImageLibrary::PrepareFallback() {
    if (gnVMRunTimeKind == kRunTimeKindWithoutFallbackA ||
        gnVMRunTimeKind == kRunTimeKindWithoutFallbackB) {
        return;
    }
    if (m_pFallback != nullptr || gpVMServices == nullptr) return;
    CXError local(kModuleNumber);
    try {
        // Asked again at the next failure for as long as nothing is found.
        IComposanteProxy* proxy = gpVMServices->pQueryComposanteProxy(
            kFallbackProxyCode, kFallbackComposante, kFallbackComposanteName, &local);
        if (proxy == nullptr) return;
        CImageLibrary* library = static_cast<IImageLibraryProxy*>(proxy)->pGetImageLibrary();
        proxy->Release();
        if (library == this) {
            // This module's own library would only repeat the failure.
            library->Release();
            return;
        }
        m_pFallback = library;
        if (m_pFallback != nullptr && m_nPaletteFlag != 0) m_pFallback->SetPalette(1, m_hPalette);
    } catch (...) {
    }
}
