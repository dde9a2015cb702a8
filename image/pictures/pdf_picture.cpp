/*
 * Shows the selected page of a PDF document as an ordinary raster picture. A load from file,
 * stream or memory feeds the document object and then goes through bLoaded, which drops the old
 * raster and has bShowSelectedPage paint the page into a new one. That raster becomes the proxy's
 * inner picture, so inherited calls work on it. The raster is only a snapshot: it must be replaced
 * whenever the document's selected page changes.
 */
#include "image/pictures/pdf_picture.h"

#include <cstdint>
#include <memory>
#include <new>
#include <vector>

#include "foundation/stream_holder.h"
#include "image/pictures/dib_pixels.h"
#include "image/pictures/library_picture.h"
#include "vm/protocol/pdf_component.h"

namespace {

// A raster picture of the pixels, with one reference, or null.
CPicture* pNewRaster(CImageLibrary* owner, const STPdfPixels& pixels) {
    // A new picture needs the AddRef below before it may be released; the holder then gives that
    // reference back if bSetPixels fails.
    std::unique_ptr<CPicture, PictureRelease> raster(new (std::nothrow) CLibraryPicture(owner));
    if (!raster) return nullptr;
    raster->AddRef();
    const SIZE size{pixels.nWidth, pixels.nHeight};
    // Pages are painted on white: every alpha is 255, so premultiplied and straight agree.
    if (!raster->bSetPixels(pixels.pBits, kPixelBgra, &size, pixels.nStride, 0, nullptr))
        return nullptr;
    return raster.release();
}

}  // namespace

CPdfPicture::CPdfPicture(CImageLibrary* owner, IPdfPicture* document)
    : CPictureProxy(owner), m_pDocument(document) {}

CPdfPicture::~CPdfPicture() {
    if (m_pDocument != nullptr) m_pDocument->Release();
}

bool CPdfPicture::bShowSelectedPage() {
    STPdfPixels pixels{};
    CPicture* raster =
        m_pDocument->bLockPixels(&pixels) ? pNewRaster(pGetOwner(), pixels) : nullptr;
    // SetInner runs even with null, so a page that cannot be painted empties the proxy instead of
    // leaving another page's raster. It adds its own reference, which is why the local one is
    // dropped below.
    SetInner(raster);
    if (raster == nullptr) return false;
    raster->Release();
    return true;
}

// Failed file, stream and memory loads come through here too, with false, so the page of an
// earlier document does not outlive them.
bool CPdfPicture::bLoaded(bool loaded) {
    SetInner(nullptr);
    return loaded && bShowSelectedPage();
}

bool CPdfPicture::bLoadFromFile(LPCWSTR name, int32_t, CXError*) {
    return bLoaded(m_pDocument != nullptr && m_pDocument->bLoadFromFile(name));
}

bool CPdfPicture::bLoadFromStream(CStreamHolder* stream, int32_t, CXError*) {
    if (m_pDocument == nullptr || stream == nullptr) return bLoaded(false);
    // Only the bytes after the current position count: a 1000-byte stream standing at 200 gives an
    // 800-byte buffer. A stream already at its end is refused.
    const int64_t size = stream->nGetSize();
    const int64_t start = static_cast<int64_t>(stream->nGetPosition());
    // The memory load addresses at most 4 GB, like every other memory image.
    if (size <= start || size - start > UINT32_MAX) return bLoaded(false);
    std::vector<uint8_t> bytes;
    try {
        bytes.resize(static_cast<size_t>(size - start));
    } catch (const std::bad_alloc&) {
        return bLoaded(false);
    }
    uint32_t read = 0;
    if (!stream->bRead(bytes.data(), static_cast<uint32_t>(bytes.size()), &read) ||
        read != bytes.size()) {
        return bLoaded(false);
    }
    return bLoaded(m_pDocument->bLoadFromMemory(bytes.data(), bytes.size()));
}

bool CPdfPicture::bLoadFromMemory(const STMemoryBytes* bytes, int32_t, CXError*) {
    return bLoaded(m_pDocument != nullptr && bytes != nullptr && bytes->pData != nullptr &&
                   m_pDocument->bLoadFromMemory(bytes->pData, bytes->nSize));
}

// The document is asked here because the inner raster holds just the one page that was painted.
int32_t CPdfPicture::nGetPageCount() {
    return m_pDocument != nullptr ? m_pDocument->nGetPageCount() : 1;
}

int32_t CPdfPicture::nGetCurrentPage() {
    return m_pDocument != nullptr ? m_pDocument->nGetCurrentPage() : 0;
}

bool CPdfPicture::bSelectPage(int32_t page) {
    if (m_pDocument == nullptr || pGetInner() == nullptr) return false;
    const int32_t before = m_pDocument->nGetCurrentPage();
    if (!m_pDocument->bSelectPage(page)) return false;
    if (bShowSelectedPage()) return true;
    // A page that cannot be rendered leaves the one shown before.
    m_pDocument->bSelectPage(before);
    // The failed attempt above emptied the proxy, so the earlier page has to be painted again. The
    // answer is still false because the requested page was not shown.
    bShowSelectedPage();
    return false;
}

LPCWSTR CPdfPicture::pGetFormatName() {
    return pGetInner() != nullptr ? u"PDF" : u"";
}

CPicture* CPdfPicture::pToBitmapPicture(IDrawContext*, const SIZE* size, int32_t, int32_t) {
    if (m_pDocument == nullptr || pGetInner() == nullptr) return nullptr;
    if (size == nullptr) return pRenderToBitmap(0);
    // The product is taken in 64 bits, so huge sides cannot wrap round to a small number and pass
    // the limit. A size of 200 by 100 gives 800-byte rows and an 80000-byte buffer.
    if (size->cx <= 0 || size->cy <= 0 ||
        static_cast<int64_t>(size->cx) * size->cy > kPdfMaxPagePixels) {
        return nullptr;
    }
    const int32_t stride = size->cx * 4;
    std::vector<uint8_t> bits;
    try {
        bits.resize(static_cast<size_t>(stride) * static_cast<size_t>(size->cy));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!m_pDocument->bDrawPage(bits.data(), size->cx, size->cy, stride)) return nullptr;
    return pNewRaster(pGetOwner(), {bits.data(), size->cx, size->cy, stride});
}
