// Loading an Image from a VM value: a file name, image data in a text or a buffer, or a
// data-source record. Pictures come from a picture proxy of the drawing services, which picks
// the decoder.
#include <cstring>

#include "component/image_type/image_bitmap_context.h"
#include "component/image_type/zep_image_type.h"
#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/picture.h"
#include "foundation/data_source.h"
#include "foundation/drawing_errors.h"
#include "foundation/module_def.h"
#include "foundation/xerror.h"
#include "foundation/xstring.h"
#include "image/library/main_image_library.h"
#include "vm/vm_value.h"

namespace {

// A text or text-like value whose data exceeds this many bytes is image data, not a name.
constexpr int32_t kMaxNameBytes = 520;
// Data-source flag: load the record's file name even when it holds data.
constexpr uint32_t kSourceByName = 0x8000;
// Main-library flag under which TIFF pictures are loaded a second time.
constexpr uint32_t kLibraryReloadTiff = 0x80;

bool bSameText(LPCWSTR text, const char16_t* expected) {
    if (text == nullptr) return false;
    return std::char_traits<char16_t>::compare(
               text, expected, std::char_traits<char16_t>::length(expected) + 1) == 0;
}

bool bIsTextType(EVMType type) {
    return type == kVMString || type == 20 || type == kVMWideChar || type == kVMWideHeapText;
}

// The object a value of type 30 holds (no reference added).
CQXUnknown* pFrameworkObjectOf(CVMValue& value) {
    void* object = nullptr;
    value.rGetBehaviour().nGetPayload(value.pGetBody(), &object);
    return static_cast<CQXUnknown*>(object);
}

// The loader the owner's call context offers; none is reachable from the call context yet.
IVMLoader* pLoaderOf(IVMContext* /*owner*/) {
    return nullptr;
}

// A file name goes through the owner's loader when there is one, else straight to the file.
bool bLoadName(CPicture* proxy, IVMContext* owner, LPCWSTR name, int32_t ownerMode,
               CXError* error) {
    if (IVMLoader* loader = owner != nullptr ? pLoaderOf(owner) : nullptr) {
        return proxy->bLoadFromLoader(loader, name, ownerMode, error);
    }
    return proxy->bLoadFromFile(name, 2, error);
}

}  // namespace

bool CZEPImage::bLoad(IVMContext* owner, const CVMValue& source, uint32_t flags, int32_t width,
                      int32_t height, CXError* error) {
    uint32_t attemptFlags = flags;
    if (!bLoadAttempt(owner, source, 1, &attemptFlags, width, height, error)) {
        // A failed load always says so, even when the decoder gave no reason.
        if (error != nullptr && !error->bIsError())
            error->SetError(gModuleDef, kDrawErrorLoadFailed);
        return false;
    }
    if ((flags & kLoadKeepFirst) != 0 || !m_picture) return true;
    CPicture* picture = m_picture.Get();
    if (picture->nGetBitsPerPixel(0) > 31 && picture->bHasTransparency()) return true;
    const LPCWSTR format = picture->pGetFormatName();
    if (bSameText(format, u"PNG")) return true;
    if (bSameText(format, u"TIF") && (nMainImageLibraryFlags() & kLibraryReloadTiff) == 0) {
        return true;
    }

    // A second try with the pictures that need no device; the first one stays when it fails.
    const int32_t firstWidth = m_nWidth;
    const int32_t firstHeight = m_nHeight;
    const double firstScale = m_dScale;
    UnlockPixels();
    m_effects.Reset();
    TCountedRef<CPicture> first(m_picture.pDetach());
    attemptFlags = flags;
    const bool errorBefore = error != nullptr && error->bIsError();
    if (!bLoadAttempt(owner, source, 0, &attemptFlags, width, height, error)) {
        Clear();
        m_picture = std::move(first);
        m_nWidth = firstWidth;
        m_nHeight = firstHeight;
        m_dScale = firstScale;
        // The load succeeded: the second try's failure is not the caller's.
        if (error != nullptr && !errorBefore) error->Clear();
    }
    return true;
}

bool CZEPImage::bLoadAttempt(IVMContext* owner, const CVMValue& source, int32_t mode,
                             uint32_t* flags, int32_t width, int32_t height, CXError* error) {
    Clear();
    CVMValue value(source);
    if (bIsTextType(value.eGetType())) {
        int32_t bytes = 0;
        if (value.nGetDataSize(&bytes) == 0 && (bytes & ~1) > kMaxNameBytes) {
            value.nConvertTo(kVMBuffer, owner);
        }
    }

    TCountedRef<CXDataSource> record;
    if (value.eGetType() == kVMFrameworkObject) {
        auto* given = dynamic_cast<CXDataSource*>(pFrameworkObjectOf(value));
        if (given == nullptr) return false;
        record = TCountedRef<CXDataSource>::Share(given);
        if (auto* link = dynamic_cast<CImageDataSourceLink*>(given->pGetSource())) {
            // The record stands for an image: a copy of that image's picture.
            TCountedRef<CPicture> picture(link->pGetImage()->pGetPicture(0, 32, 0));
            if (!picture) return false;
            TCountedRef<CPicture> copy(picture->pGetBitmap(0));
            if (!copy) return false;
            return bAdoptLoaded(copy, *flags, width, height, error);
        }
    }

    CDrawServices services(pMainImageLibrary());
    TCountedRef<CPicture> proxy(
        services.pNewImageProxy(nullptr, static_cast<uint32_t>(mode) | 4, nullptr));
    if (!proxy) {
        if (error != nullptr) error->SetError(gModuleDef, kDrawErrorImageNotLoaded);
        return false;
    }
    TCountedRef<CPicture> loaded;
    if (record) {
        const LPCWSTR name = record->pGetFileName();
        const bool hasName = name != nullptr && name[0] != 0;
        const bool hasData = (record->nGetFlags() & CXDataSource::kHasData) != 0;
        if ((record->nGetFlags() & kSourceByName) == 0 && (hasData || !hasName)) {
            if (!proxy->bLoadFromDataSource(pLoaderOf(owner), record.Get(), error)) {
                return false;
            }
        } else {
            if (!bLoadName(proxy.Get(), owner, name, 0, error)) return false;
            if (owner != nullptr && bSameText(proxy->pGetFormatName(), u"SVG") &&
                record->nGetValue24() != 0) {
                *flags |= kLoadMayRedraw;
            }
        }
        loaded = std::move(proxy);
    } else if (value.eGetType() == kVMBuffer) {
        CXBlob blob;
        value.nGetBuffer(blob);
        const STMemoryBytes bytes{blob.pGetData(), static_cast<size_t>(blob.nGetSize())};
        if (!proxy->bLoadFromMemory(&bytes, 0, error)) return false;
        loaded = std::move(proxy);
    } else {
        CXString name;
        value.nGetUnicodeString(name);
        if (!bLoadName(proxy.Get(), owner, name.pGetData(), 1, error)) {
            // Not a file: perhaps the value's bytes are an image.
            void* data = nullptr;
            int32_t size = 0;
            if (value.nGetDataAddress(&data) != 0 || value.nGetDataSize(&size) != 0 ||
                data == nullptr || size <= 0) {
                return false;
            }
            const STMemoryBytes bytes{data, static_cast<size_t>(size)};
            if (!proxy->bLoadFromMemory(&bytes, 0, nullptr)) return false;
            if (error != nullptr) error->Clear();
        }
        loaded = std::move(proxy);
    }
    return bAdoptLoaded(loaded, *flags, width, height, error);
}

bool CZEPImage::bAdoptLoaded(TCountedRef<CPicture>& loaded, uint32_t flags, int32_t width,
                             int32_t height, CXError* error) {
    // A picture with pixel access is taken as it is.
    const int32_t request = 2;
    if (TCountedRef<CBitmapEffects> effects(loaded->pCreateBitmapEffects(&request, 1, nullptr));
        effects) {
        const double scale = loaded->dGetScale();
        TakePicture(loaded.pDetach());
        m_dScale = scale;
        return true;
    }
    CDrawServices services(pMainImageLibrary());
    if ((flags & kLoadMayRedraw) != 0 && services.bGdiPlusAvailable()) {
        int32_t drawnWidth = width >= 1 ? width : loaded->nGetWidth();
        int32_t drawnHeight = height >= 1 ? height : loaded->nGetHeight();
        while (int64_t{drawnWidth} * drawnHeight > CDrawServices::kMaxBitmapPixels) {
            drawnWidth /= 2;
            drawnHeight /= 2;
        }
        TCountedRef<IDrawContext> context(pNewImageBitmapContext(drawnWidth, drawnHeight, false));
        if (!context) return false;
        const SIZE size{drawnWidth, drawnHeight};
        const int32_t drawMode = loaded->pGetImageFacade() != nullptr ? 1 : 2;
        CPicture* bitmap = loaded->pToBitmapPicture(context.Get(), &size, drawMode, 0);
        if (bitmap == nullptr) return false;
        TakePicture(bitmap);
        return true;
    }
    if (loaded->nGetBitsPerPixel(0) <= 8) {
        TakePicture(loaded.pDetach());
        return true;
    }
    if (error != nullptr) error->SetError(gModuleDef, kDrawErrorLoadFailed);
    return false;
}
