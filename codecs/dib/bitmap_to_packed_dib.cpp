#include "codecs/dib/bitmap_to_packed_dib.h"

#include <algorithm>
#include <cstring>

#include "codecs/dib/global_block.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace {

// The screen DC with the default palette realised, put back on every way out.
class CScreenDc {
public:
    CScreenDc() : m_hDc(GetDC(nullptr)) {
        if (m_hDc == nullptr) return;
        m_hOldPalette =
            SelectPalette(m_hDc, static_cast<HPALETTE>(GetStockObject(DEFAULT_PALETTE)), FALSE);
        RealizePalette(m_hDc);
    }
    ~CScreenDc() {
        if (m_hDc == nullptr) return;
        if (m_hOldPalette != nullptr) SelectPalette(m_hDc, m_hOldPalette, FALSE);
        ReleaseDC(nullptr, m_hDc);
    }
    CScreenDc(const CScreenDc&) = delete;
    CScreenDc& operator=(const CScreenDc&) = delete;

    HDC hGet() const { return m_hDc; }

private:
    HDC m_hDc;
    HPALETTE m_hOldPalette = nullptr;
};

constexpr SIZE_T kHeaderBytes = sizeof(BITMAPINFOHEADER);

}  // namespace

HGLOBAL hBitmapToPackedDib(HBITMAP bitmap, int bitsPerPixel) {
    if (bitmap == nullptr) return nullptr;
    DIBSECTION section{};
    const int described = GetObjectW(bitmap, sizeof(section), &section);
    if (described != sizeof(BITMAP) && described != sizeof(DIBSECTION)) return nullptr;
    const BITMAP& object = section.dsBm;
    if (object.bmWidth <= 0 || object.bmHeight <= 0) return nullptr;
    const WORD depth = bitsPerPixel > 24 ? 32 : 24;

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = object.bmWidth;
    header.biHeight = object.bmHeight;
    header.biPlanes = 1;
    header.biBitCount = depth;
    header.biCompression = BI_RGB;

    CScreenDc screen;
    if (screen.hGet() == nullptr) return nullptr;
    CGlobalBlock block(GlobalAlloc(GMEM_MOVEABLE, kHeaderBytes));
    {
        CGlobalLock lock(block.hGet());
        if (lock.pData() == nullptr) return nullptr;
        auto* info = reinterpret_cast<BITMAPINFO*>(lock.pData());
        std::memcpy(info, &header, kHeaderBytes);
        GetDIBits(screen.hGet(), bitmap, 0, static_cast<UINT>(object.bmHeight), nullptr, info,
                  DIB_RGB_COLORS);
        header.biSizeImage = info->bmiHeader.biSizeImage;
    }
    const uint64_t stride = (uint64_t{depth} * uint64_t(object.bmWidth) + 31) / 32 * 4;
    const uint64_t rowsBytes = stride * uint64_t(object.bmHeight);
    if (header.biSizeImage == 0) {
        if (rowsBytes > 0x7FFFFFFF) return nullptr;
        header.biSizeImage = static_cast<DWORD>(rowsBytes);
    }
    // The rows GetDIBits writes need the whole stride x height, whatever the size field says.
    const uint64_t pixelBytes = std::max<uint64_t>(header.biSizeImage, rowsBytes);
    const HGLOBAL grown =
        GlobalReAlloc(block.hGet(), kHeaderBytes + pixelBytes, GMEM_MOVEABLE | GMEM_ZEROINIT);
    if (grown == nullptr) return nullptr;
    block.hRelease();
    block.Reset(grown);

    CGlobalLock lock(block.hGet());
    if (lock.pData() == nullptr) return nullptr;
    auto* info = reinterpret_cast<BITMAPINFO*>(lock.pData());
    std::memcpy(info, &header, kHeaderBytes);
    uint8_t* bits = lock.pData() + kHeaderBytes;
    // A bottom-up DIB section of the same depth and stride is copied as it is; a top-down
    // one would come out flipped, so it goes through GetDIBits like any other bitmap.
    const bool sameRows = described == sizeof(DIBSECTION) && object.bmBits != nullptr &&
                          object.bmBitsPixel == depth && section.dsBmih.biHeight > 0 &&
                          section.dsBmih.biCompression == BI_RGB &&
                          uint64_t(object.bmWidthBytes) == stride;
    if (sameRows) {
        std::memcpy(bits, object.bmBits, rowsBytes);
    } else if (GetDIBits(screen.hGet(), bitmap, 0, static_cast<UINT>(object.bmHeight), bits, info,
                         DIB_RGB_COLORS) == 0) {
        return nullptr;
    }
    // GetDIBits leaves its own size in the header; the block's is the one that counts.
    info->bmiHeader.biSizeImage = header.biSizeImage;
    lock.Unlock();
    return block.hRelease();
}
