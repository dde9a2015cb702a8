// GDI+ pictures from sources other than GDI+'s decoders: copies of GDI+ bitmaps, images of the
// image library, codec-backed pictures when GDI+ refuses the data, containers and resources.
#include <algorithm>
#include <memory>

#include "draw/model/image_draw_params.h"
#include "draw/picture_factories.h"
#include "foundation/data_container.h"
#include "foundation/drawing_errors.h"
#include "foundation/grow_array.h"
#include "foundation/mem_block.h"
#include "foundation/module_def.h"
#include "foundation/module_resources.h"
#include "foundation/xerror.h"
#include "image/image_facade.h"
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/save_options.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "vm/vm_value.h"

namespace {

// Fills the picture from GDI+ bitmaps, library images, containers and resources. Apart from a
// bitmap resource that GDI+ reads directly, the image arrives in one of two ways: cloned by
// bSetGdiplusBitmap, or as encoded bytes through bLoadFromMemory. Where GDI+ cannot take a source
// as it is, a temporary library picture loads it and passes it on as an HBITMAP or as PNG bytes.
// Methods that call Reset first leave the picture empty on failure.
constexpr int32_t kLibraryTypePsd = 5;
// The integer form of the Windows bitmap resource type, compared with the type pointer's value.
constexpr uintptr_t kResourceTypeBitmap = 2;

struct ReleasePicture {
    void operator()(CPicture* picture) const { picture->Release(); }
};
using PicturePtr = std::unique_ptr<CPicture, ReleasePicture>;

struct DisposeImage {
    void operator()(GpBitmap* bitmap) const { GdipDisposeImage(bitmap); }
};
using BitmapPtr = std::unique_ptr<GpBitmap, DisposeImage>;

PixelFormat FormatOfKind(EGdiplusCopyKind kind, PixelFormat own) {
    switch (kind) {
        case EGdiplusCopyKind::kRgb24:
            return PixelFormat24bppRGB;
        case EGdiplusCopyKind::kArgb32:
            return PixelFormat32bppARGB;
        case EGdiplusCopyKind::kOwnFormat:
            break;
    }
    return own;
}

}  // namespace

// Takes a copy, so the caller still owns the bitmap it passed and has to dispose it.
bool CGdiplusPicture::bSetGdiplusBitmap(GpBitmap* bitmap, EGdiplusCopyKind kind) {
    Reset();
    if (bitmap == nullptr) return false;
    UINT width = 0, height = 0;
    PixelFormat own = 0;
    if (nKeep(GdipGetImageWidth(bitmap, &width)) != Ok ||
        nKeep(GdipGetImageHeight(bitmap, &height)) != Ok ||
        nKeep(GdipGetImagePixelFormat(bitmap, &own)) != Ok || width == 0 || height == 0)
        return false;
    GpBitmap* copy = nullptr;
    // The clone also converts: a 32-bit bitmap copied as kRgb24 loses its alpha.
    if (nKeep(GdipCloneBitmapAreaI(0, 0, static_cast<INT>(width), static_cast<INT>(height),
                                   FormatOfKind(kind, own), bitmap, &copy)) != Ok ||
        copy == nullptr)
        return false;
    m_pImage = copy;
    return true;
}

// The library picture is only read and stays with the caller, who releases it.
bool CGdiplusPicture::bTakeFromLibraryPicture(CPicture* library) {
    IImageFacade* facade = library->pGetImageFacade();
    if (facade == nullptr) return false;
    if (facade->nGetTypeId() == kLibraryTypePsd) {
        // GDI+ reads PNG: the document travels as PNG bytes this picture then keeps.
        CImageDrawParams options;
        SetSaveFormat(options, kSaveFormatPng);
        options.nTransparentColourSet = 1;
        options.transparentColour = 0;
        SetSaveAlpha(options, false);
        CMemBlock block;
        // An empty block counts as a failure even if the writer reported success.
        if (!library->bSaveToMemory(&block, &options, nullptr) || block.nGetSize() <= 0)
            return false;
        // Points into the block, which lasts until the load below has returned.
        const STMemoryBytes bytes{block.pGetData(), static_cast<size_t>(block.nGetSize())};
        return bLoadFromMemory(&bytes, 0, nullptr);
    }
    // The handle is not deleted here; it stays with the facade.
    HBITMAP handle = facade->hGetBitmap();
    GpBitmap* made = nullptr;
    if (handle == nullptr || nKeep(GdipCreateBitmapFromHBITMAP(handle, nullptr, &made)) != Ok)
        return false;
    // Disposes the intermediate bitmap at return, after bSetGdiplusBitmap has made the picture's
    // own clone.
    const BitmapPtr bitmap(made);
    return bSetGdiplusBitmap(bitmap.get(), EGdiplusCopyKind::kOwnFormat);
}

bool CGdiplusPicture::bLoadFromContainer(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                                         CXError* error) {
    Reset();
    const void* data = nullptr;
    uint32_t size = 0;
    if (container == nullptr || !container->ReadBlock(name1, name2, &data, &size)) return false;
    const STMemoryBytes bytes{data, size};
    return bLoadFromMemory(&bytes, 0, error);
}

// A bitmap resource is tried three ways in turn: by GDI+, by a library picture, then as raw bytes.
// Other types go straight to the bytes.
bool CGdiplusPicture::bLoadFromResource(HINSTANCE module, LPCWSTR id, LPCWSTR type,
                                        CXError* error) {
    Reset();
    // Only the low 16 bits count, so ids have to be integer resources: 101 stays 101, and 0x10065
    // would also become 101.
    const auto number = static_cast<WORD>(reinterpret_cast<uintptr_t>(id));
    if (reinterpret_cast<uintptr_t>(type) == kResourceTypeBitmap) {
        GpBitmap* bitmap = nullptr;
        if (nKeep(GdipCreateBitmapFromResource(module, MAKEINTRESOURCEW(number), &bitmap)) == Ok &&
            bitmap != nullptr) {
            m_pImage = bitmap;
            return true;
        }
        const PicturePtr library(pNewLibraryPicture(pGetOwner()));
        if (library && library->bLoadFromResource(module, MAKEINTRESOURCEW(number), type, error) &&
            bTakeFromLibraryPicture(library.get()))
            return true;
    }
    // Here the resource must hold a complete image file, since its bytes go to the loader
    // unchanged.
    uint32_t size = 0;
    const void* data = pLoadResource(module, number, type, &size);
    if (data == nullptr) return false;
    const STMemoryBytes bytes{data, size};
    return bLoadFromMemory(&bytes, 0, error);
}

// Goes through PNG in memory. There is no Reset, so a failure before bLoadFromMemory leaves the
// present image in place, unlike in bLoadFromImageFacade.
bool CGdiplusPicture::bSetFromImageFacade(IImageFacade* image) {
    if (image == nullptr) return false;
    const PicturePtr library(pNewLibraryPicture(pGetOwner()));
    if (!library || !library->bSetFromImageFacade(image)) return false;
    CImageDrawParams options;
    SetSaveFormat(options, kSaveFormatPng);
    CMemBlock block;
    if (!library->bSaveToMemory(&block, &options, nullptr) || block.nGetSize() <= 0) return false;
    const STMemoryBytes bytes{block.pGetData(), static_cast<size_t>(block.nGetSize())};
    return bLoadFromMemory(&bytes, 0, nullptr);
}

bool CGdiplusPicture::bLoadFromImageFacade(IImageFacade* image, CXError* error) {
    Reset();
    if (image == nullptr) return false;
    HBITMAP handle = image->hGetBitmap();
    if (handle == nullptr) return false;
    GpBitmap* made = nullptr;
    const Status status = nKeep(GdipCreateBitmapFromHBITMAP(handle, nullptr, &made));
    if (status != Ok || made == nullptr) {
        if (status == OutOfMemory && error != nullptr) {
            // The byte count in 64 bits, shown at most as the largest count the message holds.
            SIZE size{0, 0};
            image->GetSize(&size);
            // 50000 by 50000 pixels at 32 bits are 10000000000 bytes, reported as 4294967295.
            // Negative sizes or depths count as zero.
            const int64_t bytes = int64_t{std::max(image->nGetBitsPerPixel(), 0)} *
                                  std::max<int64_t>(size.cx, 0) * std::max<int64_t>(size.cy, 0) / 8;
            error->SetError(gModuleDef, kDrawErrorNoMemory,
                            static_cast<uint32_t>(std::min<int64_t>(bytes, UINT32_MAX)));
        }
        return false;
    }
    const BitmapPtr bitmap(made);
    // The image must be in place before the tags, which are set on this picture afterwards.
    if (!bSetGdiplusBitmap(bitmap.get(), EGdiplusCopyKind::kOwnFormat)) return false;
    // The image's metadata tags become property items.
    const PicturePtr library(pNewLibraryPicture(pGetOwner()));
    // Tags are an extra: if the library picture cannot be made or filled, the load still succeeds
    // without them.
    if (library && library->bSetFromImageFacade(image)) {
        CXGrowArray numbers(sizeof(int32_t), 8);
        library->pGetPropertyList(&numbers);
        for (int32_t i = 0; i < numbers.nGetCount(); ++i) {
            const int32_t number = *static_cast<const int32_t*>(numbers.pGetAt(i));
            CVMValue value;
            // The result is ignored, so a tag that is refused does not stop the others.
            if (library->bGetProperty(number, &value)) bSetProperty(number, &value, nullptr);
        }
    }
    return true;
}
