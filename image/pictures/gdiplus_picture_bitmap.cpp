// GDI+ pictures turned into new bitmap pictures: copied within GDI+ when the image can be
// kept as it is, else rendered at the asked size.
#include <memory>
#include <new>
#include <vector>

#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "foundation/grow_array.h"
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/picture_proxy.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "vm/vm_value.h"

namespace {

struct ReleaseCounted {
    template <typename T>
    void operator()(T* object) const {
        if (object != nullptr) object->Release();
    }
};

// Every property item of `from` set raw on `to`.
void CopyPropertyItems(GpImage* from, GpImage* to) {
    // GDI+ fills one block with all the items followed by their values, and the items point into
    // it, so the block must live until the last one is set. A refused item is passed over and the
    // rest are still copied.
    UINT size = 0, count = 0;
    if (GdipGetPropertySize(from, &size, &count) != Ok || count == 0 || size == 0) return;
    std::vector<uint8_t> block(size);
    auto* items = reinterpret_cast<PropertyItem*>(block.data());
    if (GdipGetAllPropertyItems(from, size, count, items) != Ok) return;
    for (UINT i = 0; i < count; ++i)
        GdipSetPropertyItem(to, &items[i]);
}

PixelFormat WantedFormat(int32_t mode, PixelFormat own) {
    if (mode == 1) return PixelFormat24bppRGB;
    if (mode == 2) return PixelFormat32bppARGB;
    // Any other mode keeps the source's format, which may be an indexed one.
    return own;
}

}  // namespace

void CGdiplusPicture::CopyPropertiesTo(CPicture* target, CXError* error) {
    if (target == nullptr || m_pImage == nullptr) return;
    // Proxies are looked through, so a GDI+ picture behind one still gets the raw items, with
    // their types unchanged. Copying onto itself is skipped.
    CPicture* innermost = target->pGetInnermost();
    if (auto* gdiplus = dynamic_cast<CGdiplusPicture*>(innermost)) {
        if (gdiplus->m_pImage != nullptr && gdiplus != this)
            CopyPropertyItems(m_pImage, gdiplus->m_pImage);
        return;
    }
    CXGrowArray ids(sizeof(int32_t), 16);
    pGetPropertyList(&ids);
    for (int32_t i = 0; i < ids.nGetCount(); ++i) {
        const int32_t id = *static_cast<const int32_t*>(ids.pGetAt(i));
        CVMValue value;
        // An item that cannot be read as a value is left out; the remaining ones are still copied.
        if (bGetProperty(id, &value)) target->bSetProperty(id, &value, error);
    }
}

// Takes one of two routes. A bitmap that qualifies is copied at its own size, without looking at
// the context or the asked size; anything else, metafiles included, is drawn onto a new bitmap
// context of the asked size. Both routes carry the property items over.
CPicture* CGdiplusPicture::pToBitmapPicture(IDrawContext* context, const SIZE* size, int32_t mode,
                                            int32_t) {
    if (m_pImage == nullptr) return nullptr;
    ImageType kind = ImageTypeUnknown;
    GdipGetImageType(m_pImage, &kind);
    // Four units include the terminator, so only the exact name matches.
    const bool tiff = std::char_traits<char16_t>::compare(pGetFormatName(), u"TIF", 4) == 0;
    const int32_t bits = nGetBitsPerPixel(0);
    // Apart from TIFF, a copy needs more than 8 bits, pixels not backed by memory, and for mode 2
    // at least 32 bits. A 24-bit picture loaded from a file is thus copied in mode 1 but rendered
    // in mode 2.
    if (kind == ImageTypeBitmap && (tiff || (bits > 8 && (mode != 2 || bits >= 32) &&
                                             !m_bHoldsSourceBytes && m_pixelMemory.empty()))) {
        PixelFormat own = 0;
        if (nKeep(GdipGetImagePixelFormat(m_pImage, &own)) != Ok) return nullptr;
        GpBitmap* bitmap = nullptr;
        if (tiff) {
            // Only the active page: drawn into a new bitmap of the picture's size.
            const INT width = nGetWidth();
            const INT height = nGetHeight();
            GpGraphics* graphics = nullptr;
            const PixelFormat format = WantedFormat(mode, own);
            // GDI+ gives no graphics for indexed bitmaps, so a 1-bit page in mode 0 is drawn into
            // 32-bit ARGB instead.
            if (nKeep(GdipCreateBitmapFromScan0(
                    width, height, 0,
                    (format & PixelFormatIndexed) != 0 ? PixelFormat32bppARGB : format, nullptr,
                    &bitmap)) != Ok)
                return nullptr;
            const bool drawn =
                nKeep(GdipGetImageGraphicsContext(bitmap, &graphics)) == Ok &&
                nKeep(GdipDrawImageRectI(graphics, m_pImage, 0, 0, width, height)) == Ok;
            if (graphics != nullptr) GdipDeleteGraphics(graphics);
            if (!drawn) {
                // Nothing owns the bitmap yet, so each failure up to SetImage must dispose it by
                // hand.
                GdipDisposeImage(bitmap);
                return nullptr;
            }
        } else if (nKeep(GdipCloneBitmapArea(0, 0, REAL(nGetWidth()), REAL(nGetHeight()),
                                             WantedFormat(mode, own),
                                             static_cast<GpBitmap*>(m_pImage), &bitmap)) != Ok) {
            return nullptr;
        }
        // Drawing transfers pixels only, so the metadata is copied separately.
        CopyPropertyItems(m_pImage, bitmap);
        std::unique_ptr<CGdiplusPicture, ReleaseCounted> copy(new (std::nothrow)
                                                                  CGdiplusPicture(pGetOwner()));
        if (!copy) {
            GdipDisposeImage(bitmap);
            return nullptr;
        }
        // The added reference is the one the smart pointer gives back on leaving. From SetImage
        // on, the bitmap is freed together with the copy.
        copy->AddRef();
        copy->SetImage(bitmap);
        copy->SetScale(dGetScale());
        std::unique_ptr<CPictureProxy, ReleaseCounted> proxy(new (std::nothrow)
                                                                 CPictureProxy(pGetOwner()));
        if (!proxy) return nullptr;
        proxy->AddRef();
        proxy->SetInner(copy.get());
        // The caller receives the reference added above, while the local one on the copy ends with
        // this scope.
        return proxy.release();
    }

    // Rendered: the size is checked in 64 bits, so 65536 x 65536 cannot wrap to nothing.
    if (context == nullptr || size == nullptr || size->cx <= 0 || size->cy <= 0 ||
        int64_t{size->cx} * size->cy > CDrawServices::kMaxBitmapPixels)
        return nullptr;
    CDrawServices services(pGetOwner());
    std::unique_ptr<IDrawContext, ReleaseCounted> target(
        services.pCreateBitmapContext(size, mode == 1 ? 5 : 4, 0));
    if (!target) return nullptr;
    // At the picture's own size it is drawn without a target rectangle and without the
    // high-quality flag. Otherwise the whole picture is stretched over the target: 100 x 50 asked
    // as 200 x 50 fills all 200 columns.
    const bool stretched = size->cx != nGetWidth() || size->cy != nGetHeight();
    const CDblRect whole{0, 0, double(size->cx), double(size->cy)};
    DrawInRect(target.get(), stretched ? &whole : nullptr, stretched ? 1 : 0);
    std::unique_ptr<IDrawSurface, ReleaseCounted> surface(target->pGetSurface());
    CPicture* snapshot = surface ? surface->pSnapshotImage() : nullptr;
    // The snapshot holds only what was drawn, so the properties are added here. With no error
    // object passed, a refused property does not fail the conversion.
    if (snapshot != nullptr) CopyPropertiesTo(snapshot, nullptr);
    return snapshot;
}
