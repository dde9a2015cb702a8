/*
 * Keeps a raster image as a DIB data block and derives a GDI bitmap and a 1-bit mask from it.
 * bCreateBitmap turns the rows into the device bitmap, clears the pixels of an icon's AND mask and
 * writes the resulting size back to the data. BuildMask then keys the transparent colour out of
 * that bitmap and, when the image is drawn directly from its DIB, repeats the keying in the rows
 * and captures the mask. The data block may be shared with clones, so changes to its rows show in
 * them too, while the bitmap and mask handles are deleted by the image that holds them.
 */
#include "image/dib_image.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <utility>

#include "draw/model/colour.h"
#include "draw/model/colour_resolution.h"
#include "draw/model/draw_params.h"
#include "draw/remote_session.h"
#include "foundation/xstring.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "image/image_info_text.h"
#include "image/image_pixel_view.h"
#include "platform/win32/gdi.h"
#include "platform/win32/mul_div.h"
#include "platform/win32/user.h"

namespace {

// ROP: destination AND NOT source (clears the pixels a mask marks).
constexpr DWORD kRopMaskOut = 0x220326;

// A memory DC with one object selected for a scope.
class CSelectedDc {
public:
    // When no DC can be made, hGet answers null, nothing is selected and the destructor has
    // nothing to undo.
    CSelectedDc(HDC reference, HGDIOBJ object) : m_hDc(CreateCompatibleDC(reference)) {
        if (m_hDc && object) m_hOld = SelectObject(m_hDc, object);
    }
    ~CSelectedDc() {
        if (!m_hDc) return;
        // The old object goes back before the DC is deleted, which frees the bitmap to be deleted
        // or selected into another DC.
        if (m_hOld) SelectObject(m_hDc, m_hOld);
        DeleteDC(m_hDc);
    }
    CSelectedDc(const CSelectedDc&) = delete;
    CSelectedDc& operator=(const CSelectedDc&) = delete;
    HDC hGet() const { return m_hDc; }

private:
    HDC m_hDc;
    HGDIOBJ m_hOld = nullptr;
};

// The screen DC for a scope.
class CScreenDc {
public:
    CScreenDc() : m_hDc(GetDC(nullptr)) {}
    ~CScreenDc() {
        if (m_hDc) ReleaseDC(nullptr, m_hDc);
    }
    CScreenDc(const CScreenDc&) = delete;
    CScreenDc& operator=(const CScreenDc&) = delete;
    HDC hGet() const { return m_hDc; }

private:
    HDC m_hDc;
};

// A 1-bit BITMAPINFO with the colour table {black, white}.
struct STMonoInfo {
    // BITMAPINFO declares a single colour entry; the second one here gives a 1-bit table its full
    // size directly after the header, so the struct can be passed as a BITMAPINFO.
    BITMAPINFOHEADER header;
    RGBQUAD colours[2];
};

STMonoInfo MonoInfo(int32_t width, int32_t height) {
    STMonoInfo info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = height;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    info.colours[1] = {255, 255, 255, 0};
    return info;
}

int32_t nAbs(int32_t value) {
    // Negating INT32_MIN would overflow, so it becomes INT32_MAX.
    return value < 0 ? (value == INT32_MIN ? INT32_MAX : -value) : value;
}

}  // namespace

CDibImage::CDibImage(CImageLibrary* owner) : CImage(owner) {}

CDibImage::~CDibImage() {
    DropDeviceBitmap();
    DetachData();
}

CDibData* CDibImage::pGetDibData() const {
    CImageData* data = pGetData();
    // The kind is checked before the cast; data of another kind reads as null, just like no data,
    // and callers have to expect that.
    return data && data->nGetKind() == kImageDataDib ? static_cast<CDibData*>(data) : nullptr;
}

void CDibImage::DropDeviceBitmap() {
    // The member is cleared along with the deletion, so a second call finds nothing left to
    // delete.
    if (m_hBitmap) DeleteObject(std::exchange(m_hBitmap, nullptr));
    if (m_hMask) DeleteObject(std::exchange(m_hMask, nullptr));
    m_cache.Clear();
}

void CDibImage::SetSourceRect(const RECT* rect) {
    if (rect) StoreSourceRect(*rect);
    // The device frame is forgotten even for a null rectangle, which leaves the source rectangle
    // as it was.
    m_nDeviceFrame = -1;
}

bool CDibImage::bSetDisplayRect(const RECT* rect) {
    if (!rect) return false;
    const RECT& display = rGetDisplayRect();
    // An unchanged rectangle keeps the clip rectangle, corner radii and cache; a new one resets
    // all three.
    if (std::memcmp(&display, rect, sizeof(RECT)) == 0) return false;
    StoreDisplayRect(*rect);
    SetClipRect(*rect);
    m_lastDisplayRect = *rect;
    SetCornerRadii(-1, -1);
    m_cache.Clear();
    return true;
}

void CDibImage::GetSize(SIZE* size) {
    if (!size) return;
    const CDibData* data = pGetDibData();
    *size = data ? SIZE{data->nGetWidth(), nAbs(data->nGetHeight())} : SIZE{0, 0};
}

HBITMAP CDibImage::hGetBitmap() {
    // The bitmap is made on first request. After a failure the handle stays null, and the next
    // call tries again.
    if (!m_hBitmap) {
        CScreenDc screen;
        bCreateBitmap(screen.hGet(), true);
    }
    return m_hBitmap;
}

void CDibImage::GetInfoText(CXString& text) {
    const CDibData* data = pGetDibData();
    if (!data) {
        text = static_cast<LPCWSTR>(nullptr);
        return;
    }
    // The stored size covers all frames, so it is divided by the frame counts: a 400 x 100 sheet
    // of 4 x 2 frames gives 100 x 50.
    FormatImageInfoText(text, nGetFormatNameId(), data->nGetWidth() / nGetFrameCountX(),
                        data->nGetHeight() / nGetFrameCountY(), nGetBitsPerPixel());
}

CImageData* CDibImage::pNewDibData() {
    // The old block is let go first, so a failed allocation leaves the image without data.
    DetachData();
    CDibData* data = new (std::nothrow) CDibData();
    if (!data) return nullptr;
    AttachData(data);
    data->Release();  // the image holds the only reference
    return data;
}

bool CDibImage::bGetResolution(int32_t* dpiX, int32_t* dpiY) {
    const CDibData* data = pGetDibData();
    if (!data || !data->pGetHeader()) return false;
    const BITMAPINFOHEADER& header = data->pGetHeader()->bmiHeader;
    // An inch is 0.0254 m, hence 254 / 10000: 3780 pixels per metre give 96 dots per inch, and
    // 2835 give 72.
    if (dpiX) *dpiX = MulDiv(header.biXPelsPerMeter, 254, 10000);
    if (dpiY) *dpiY = MulDiv(header.biYPelsPerMeter, 254, 10000);
    return true;
}

bool CDibImage::bIsTransparent() {
    // Alpha alone is enough. An own transparent colour counts while the own mode is none or
    // colour, but not in the top-left mode, for instance.
    const int32_t mode = nGetOwnTransparencyMode();
    return (m_bOwnTransparency && (mode == kTransparencyNone || mode == kTransparencyColour)) ||
           m_bAlpha;
}

void CDibImage::SetBlend(int32_t mode, int32_t alpha) {
    m_nBlendMode = mode;
    // Only the low byte is kept, so 256 is stored as 0; SetBlendEx stores its parameter whole.
    m_nBlendParameter = alpha & 0xFF;
}

void CDibImage::SetBlendEx(int32_t mode, int32_t parameter, int32_t) {
    m_nBlendMode = mode;
    m_nBlendParameter = parameter;
}

void CDibImage::GetBlend(int32_t* mode, int32_t* parameter) {
    if (mode) *mode = m_nBlendMode;
    if (parameter) *parameter = m_nBlendParameter;
}

int32_t CDibImage::nGetBitsPerPixel() {
    const CDibData* data = pGetDibData();
    return data && data->pGetHeader() ? data->pGetHeader()->bmiHeader.biBitCount : 0;
}

bool CDibImage::bGetPixelBuffer(CImagePixelView* view) {
    const CDibData* data = pGetDibData();
    if (!view || !data || !data->pGetHeader()) return false;
    const BITMAPINFOHEADER& header = data->pGetHeader()->bmiHeader;
    view->nKind = 7;
    view->nWidth = header.biWidth;
    view->nHeight = header.biHeight;
    // The row size is computed in 64 bits and limited to what the view's 32-bit field can hold.
    view->nStride = static_cast<int32_t>(std::min<int64_t>(
        nDibStride(header.biWidth, header.biBitCount, header.biPlanes), INT32_MAX));
    view->nPlanes = header.biPlanes;
    view->nBitsPerPixel = header.biBitCount;
    // The view points into the data block and copies nothing, so it must not be used after the
    // rows are replaced or released. Since the header is the only part checked above, the pointer
    // can be null.
    view->pBits = data->pGetBits();
    return true;
}

// The result points into the header block and lives no longer than that header; it is null when
// nothing follows the header.
const RGBQUAD* CDibImage::pGetPalette() {
    const CDibData* data = pGetDibData();
    if (!data) return nullptr;
    uint64_t bytes = 0;
    // The table as the header block stores it, after the header whatever its version.
    return reinterpret_cast<const RGBQUAD*>(
        pDibTableBytes(data->pGetHeader(), data->nGetHeaderBytes(), &bytes));
}

void CDibImage::CopyRasterCloneFields(CDibImage& clone) const {
    CopyCloneFields(clone);
    clone.m_bOwnTransparency = m_bOwnTransparency;
    clone.m_bAlpha = m_bAlpha;
}

CImage* CDibImage::pClone() {
    CDibImage* clone = new (std::nothrow) CDibImage(pGetOwner());
    if (!clone) return nullptr;
    // The clone shares the data block, so pixel changes made through one image show in the other;
    // pDuplicate copies the block instead.
    clone->AttachData(pGetData());
    CopyRasterCloneFields(*clone);
    return clone;
}

CImage* CDibImage::pDuplicate() {
    const CImageData* data = pGetData();
    CImageData* copy = data ? data->pDuplicate() : nullptr;
    if (!copy) return nullptr;
    CDibImage* duplicate = new (std::nothrow) CDibImage(pGetOwner());
    if (!duplicate) {
        // No image took the copy over, so its one reference is given up here, or the block would
        // leak.
        copy->Release();
        return nullptr;
    }
    duplicate->AttachData(copy);
    copy->Release();  // the new image holds the copy's only reference
    CopyRasterCloneFields(*duplicate);
    return duplicate;
}

// Takes over a finished bitmap, which DropDeviceBitmap later deletes; it must therefore not be the
// handle the image already holds. The new data block gets a size but no header or rows, so
// bCreateBitmap cannot make this bitmap again once it is dropped.
void CDibImage::AttachBitmap(HBITMAP bitmap) {
    DropDeviceBitmap();
    DetachData();
    m_hBitmap = bitmap;
    CDibData* data = static_cast<CDibData*>(pNewDibData());
    BITMAP info{};
    // A null or unreadable handle counts as a 0 x 0 picture, with an empty source rectangle.
    if (!bitmap || GetObjectW(bitmap, sizeof(info), &info) == 0) info = BITMAP{};
    if (data) data->SetSize(info.bmWidth, info.bmHeight);
    const RECT whole = {0, 0, info.bmWidth, info.bmHeight};
    StoreSourceRect(whole);
    MakePaletteDeviceCopy();
    uint32_t colour = kDefaultKeyColour;
    nGetTransparentColor(&colour);
    CScreenDc screen;
    BuildMask(screen.hGet(), nGetTransparencyMode(), colour);
}

// A picture with one frame row is converted whole; one with several gets a bitmap just as high as
// one frame row, filled from the current frame. The mask, the stored size and the source rectangle
// follow from the bitmap made.
bool CDibImage::bCreateBitmap(HDC dc, bool resetSource) {
    CDibData* data = pGetDibData();
    if (!data || !data->pGetHeader() || !data->pGetBits()) return false;
    const BITMAPINFO* info = data->pGetHeader();
    const BITMAPINFOHEADER& header = info->bmiHeader;
    const int32_t width = header.biWidth;
    const int32_t height = nAbs(header.biHeight);
    const int64_t stride = nDibStride(width, header.biBitCount, header.biPlanes);
    // GDI reads every row the header describes: the block must hold them.
    const bool uncompressed =
        header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS;
    if (width <= 0 || height <= 0 ||
        (uncompressed && nDibPixelBytes(header) > data->nGetBitsBytes())) {
        return false;
    }
    const int32_t rows = nGetFrameCountY();
    const int32_t strip = height / rows;

    // The checks above come first, so a block that cannot be converted leaves the previous bitmap
    // in place. From here on the old one is gone, even when the new one fails.
    DropDeviceBitmap();
    if (rows < 2) {
        m_hBitmap = CreateDIBitmap(dc, &header, CBM_INIT, data->pGetBits(), info, DIB_RGB_COLORS);
        // The section is made from the same header, so the rows can be copied as they are. This
        // needs uncompressed rows, whose stride x height was checked against the block above.
        if (!m_hBitmap && uncompressed) {
            void* sectionBits = nullptr;
            m_hBitmap = CreateDIBSection(dc, info, DIB_RGB_COLORS, &sectionBits, nullptr, 0);
            if (m_hBitmap && sectionBits) {
                std::memcpy(sectionBits, data->pGetBits(), static_cast<size_t>(stride * height));
            }
        }
    } else if (strip > 0 && uncompressed) {
        // Only the strip of the current frame row: the rows ending at the frame's bottom.
        const RECT frame = rGetFrameSourceRect();
        // The clamp keeps the strip inside the picture. With height 300, strip 100 and frame
        // bottom 100, firstScan is 200: bottom-up rows are read from stored row 200, top-down ones
        // from row 0.
        const int32_t bottom = std::clamp<int32_t>(frame.bottom, strip, height);
        const int32_t firstScan = height - bottom;  // scan 0 is the bottom row
        m_hBitmap = CreateCompatibleBitmap(dc, width, strip);
        if (m_hBitmap) {
            // The whole header block: GDI reads the colour table after a header of any version.
            const uint64_t headerBytes = data->nGetHeaderBytes();
            CByteBlock stripInfo = pAllocBytes(headerBytes, false);
            if (stripInfo) {
                std::memcpy(stripInfo.get(), info, headerBytes);
                auto* stripHeader = reinterpret_cast<BITMAPINFOHEADER*>(stripInfo.get());
                // The sign is kept, so the strip is read in the same direction as the whole
                // picture.
                stripHeader->biHeight = header.biHeight < 0 ? -strip : strip;
                // The stored size described the whole picture; 0 lets GDI work it out from the
                // strip's dimensions.
                stripHeader->biSizeImage = 0;
                // Bottom-up rows are stored from the picture's bottom, top-down ones from its top.
                const int64_t firstRow = header.biHeight < 0 ? bottom - strip : firstScan;
                const uint8_t* source = data->pGetBits() + firstRow * stride;
                SetDIBits(dc, m_hBitmap, 0, static_cast<UINT>(strip), source,
                          reinterpret_cast<const BITMAPINFO*>(stripInfo.get()), DIB_RGB_COLORS);
            }
            // The bitmap now holds this strip alone, so the frame moves to its top: {50, 100, 100,
            // 200} becomes {50, 0, 100, 100}.
            SetFrameSourceRect({frame.left, 0, frame.right, frame.bottom - frame.top});
        }
    }

    // The AND mask of an icon: its pixels are cleared to black in the device bitmap.
    if (m_hBitmap && data->bHasMaskPlane()) {
        const STMonoInfo mono = MonoInfo(width, header.biHeight);
        const BITMAPINFO* maskInfo =
            data->bMaskUsesMainHeader() ? info : reinterpret_cast<const BITMAPINFO*>(&mono);
        const uint64_t maskBytes =
            static_cast<uint64_t>(nDibStride(width, maskInfo->bmiHeader.biBitCount, 1)) * height;
        const uint64_t maskOffset = static_cast<uint64_t>(data->pGetMaskPlane() - data->pGetBits());
        // CreateDIBitmap reads every mask row, so a mask that is cut off by the end of the block
        // is left out.
        if (maskOffset + maskBytes <= data->nGetBitsBytes()) {
            m_hMask = CreateDIBitmap(dc, &maskInfo->bmiHeader, CBM_INIT, data->pGetMaskPlane(),
                                     maskInfo, DIB_RGB_COLORS);
            if (m_hMask) {
                CSelectedDc target(dc, m_hBitmap);
                CSelectedDc mask(dc, m_hMask);
                // A white mask pixel clears the picture's pixel, as AND NOT white gives 0; a black
                // one leaves it unchanged.
                BitBlt(target.hGet(), 0, 0, width, height, mask.hGet(), 0, 0, kRopMaskOut);
            }
        }
    }

    BITMAP made{};
    if (m_hBitmap && GetObjectW(m_hBitmap, sizeof(made), &made) != 0) {
        // With several frame rows the bitmap is one strip high, so the height is multiplied back:
        // 100 rows in 3 strips of 33 give 99. A single frame row keeps the header's height with
        // its sign.
        data->SetSize(made.bmWidth, rows < 2 ? header.biHeight : rows * made.bmHeight);
    } else {
        // The size is set even without a bitmap, because PrepareDeviceBitmap then switches the
        // image to drawing from its DIB bits.
        data->SetSize(width, header.biHeight);
    }
    if (resetSource) StoreSourceRect({0, 0, data->nGetWidth(), nAbs(data->nGetHeight())});
    if (!m_hBitmap) return false;
    if (bIsRemoteSession() && header.biBitCount < 24) ConvertTo24BitSections();
    return true;
}

// Redraws the device bitmap into a 24-bit section that takes its place; when no section can be
// made, the old bitmap stays.
void CDibImage::ConvertTo24BitSections() {
    BITMAP made{};
    if (!m_hBitmap || GetObjectW(m_hBitmap, sizeof(made), &made) == 0) return;
    CScreenDc screen;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = made.bmWidth;
    info.bmiHeader.biHeight = made.bmHeight;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    void* bits = nullptr;
    HBITMAP section = CreateDIBSection(screen.hGet(), &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!section) return;
    {
        CSelectedDc target(screen.hGet(), section);
        CSelectedDc source(screen.hGet(), m_hBitmap);
        BitBlt(target.hGet(), 0, 0, made.bmWidth, made.bmHeight, source.hGet(), 0, 0, SRCCOPY);
    }
    DeleteObject(std::exchange(m_hBitmap, section));
}

// Changes the DIB rows themselves: 24 and 32-bit pixels are compared one by one, while 4 and 8-bit
// pictures are handled through their colour table. Other depths and compressed rows stay as they
// are.
void CDibImage::KeyColourToBlack(uint32_t colour) {
    CDibData* data = pGetDibData();
    if (!data || !data->pGetHeader() || !data->pGetBits()) return;
    const BITMAPINFOHEADER& header = data->pGetHeader()->bmiHeader;
    if (header.biCompression != BI_RGB) return;
    const int32_t width = header.biWidth;
    const int32_t height = nAbs(header.biHeight);
    const int64_t stride = nDibStride(width, header.biBitCount, header.biPlanes);
    if (width <= 0 || uint64_t(stride) * height > data->nGetBitsBytes()) return;
    uint8_t* bits = data->pGetBits();
    const uint16_t depth = header.biBitCount;
    if (depth == 24 || depth == 32) {
        const int32_t step = depth / 8;
        for (int32_t y = 0; y < height; ++y) {
            uint8_t* pixel = bits + y * stride;
            for (int32_t x = 0; x < width; ++x, pixel += step) {
                // Rows store blue, green, red, while a COLORREF has red in its low byte: bytes 10
                // 20 30 (hex) read as 0x102030. The fourth byte of a 32-bit pixel is neither
                // compared nor changed.
                const uint32_t value = pixel[2] | (pixel[1] << 8) | (uint32_t{pixel[0]} << 16);
                if (value == colour) pixel[0] = pixel[1] = pixel[2] = 0;
            }
        }
        return;
    }
    if (depth != 8 && depth != 4) return;
    uint64_t tableBytes = 0;
    auto* table = const_cast<uint8_t*>(
        pDibTableBytes(data->pGetHeader(), data->nGetHeaderBytes(), &tableBytes));
    // The count is limited by the stored table and by what an index can reach. Without a table it
    // is 0, so entryValue never touches the null pointer.
    const int32_t entries =
        static_cast<int32_t>(std::min<uint64_t>(tableBytes / 4, depth == 8 ? 256 : 16));
    auto entryValue = [&](int32_t i) {
        return table[i * 4 + 2] | (table[i * 4 + 1] << 8) | (uint32_t{table[i * 4]} << 16);
    };
    int32_t key = -1;
    int32_t black = -1;
    for (int32_t i = 0; i < entries; ++i) {
        if (key < 0 && entryValue(i) == colour) key = i;
        if (black < 0 && entryValue(i) == 0) black = i;
    }
    if (key < 0) return;
    if (black < 0) {
        // No black to map to: the key entry itself turns black.
        table[key * 4] = table[key * 4 + 1] = table[key * 4 + 2] = 0;
        return;
    }
    // Pixels with the key's index are moved to the black entry, and the table stays intact. If the
    // key colour is black itself, both indexes are the same and no pixel changes.
    for (int32_t y = 0; y < height; ++y) {
        uint8_t* row = bits + y * stride;
        for (int32_t x = 0; x < width; ++x) {
            if (depth == 8) {
                if (row[x] == key) row[x] = static_cast<uint8_t>(black);
            } else {
                uint8_t& byte = row[x / 2];
                // The left pixel of a pair sits in the high four bits. For x = 0, key 5 and black
                // 0, byte 0x5A becomes 0x0A; x = 5 uses the low half of byte 2.
                const int32_t shift = (x % 2 == 0) ? 4 : 0;
                if (((byte >> shift) & 0xF) == key) {
                    byte = static_cast<uint8_t>((byte & ~(0xF << shift)) | (black << shift));
                }
            }
        }
    }
}

void CDibImage::CaptureMaskDib(HDC dc, HBITMAP mask) {
    CDibData* data = pGetDibData();
    // A mask header already in the block is kept, so the first capture stands, also for clones
    // that share the block.
    if (!data || data->pGetMaskHeader() || !mask) return;
    BITMAP info{};
    if (GetObjectW(mask, sizeof(info), &info) == 0) return;
    const uint16_t bits = info.bmBitsPixel;
    const uint64_t tableBytes = bits < 9 ? (uint64_t{4} << bits) : 0;
    const uint64_t rowBytes = static_cast<uint64_t>(nDibStride(info.bmWidth, bits, 1)) *
                              static_cast<uint64_t>(nAbs(info.bmHeight));
    // Header, colour table and rows lie one after another: a 32 x 32 mask of 1 bit takes 40 + 8 +
    // 128 = 176 bytes, with its bits at offset 48. The table needs its room because GetDIBits
    // writes the colours there.
    const uint64_t offset = sizeof(BITMAPINFOHEADER) + tableBytes;
    CByteBlock block = pAllocBytes(offset + rowBytes, true);
    if (!block) return;
    auto* header = reinterpret_cast<BITMAPINFO*>(block.get());
    header->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    header->bmiHeader.biWidth = info.bmWidth;
    header->bmiHeader.biHeight = info.bmHeight;
    header->bmiHeader.biPlanes = 1;
    header->bmiHeader.biBitCount = bits;
    GetDIBits(dc, mask, 0, static_cast<UINT>(nAbs(info.bmHeight)), block.get() + offset, header,
              DIB_RGB_COLORS);
    data->SetMaskHeader(std::move(block), offset + rowBytes, offset);
}

void CDibImage::PrepareDeviceBitmap(HDC dc) {
    CDibData* data = pGetDibData();
    // Data without rows or a header returns before the attempt, so it is not switched to direct
    // drawing.
    if (m_hBitmap || !data || !data->pGetBits() || !data->pGetHeader()) return;
    if (!bCreateBitmap(dc, true)) {
        // Drawn from the DIB bits from now on: no later draw tries again.
        m_bDibDirect = true;
        m_bPaletteMode = true;
    }
}

void CDibImage::MakePaletteDeviceCopy() {
    // The stand-in's displays are true-colour: the image library never draws through a
    // palette, so there is nothing to prepare.
}

// Builds a mask in which white marks the transparent pixels, then blackens those pixels in the
// device bitmap. Up to two colours are keyed: the one the mode asks for and the image's own.
void CDibImage::BuildMask(HDC dc, int32_t mode, uint32_t colour) {
    // This may be the AND mask from bCreateBitmap; the pixels it cleared stay black in the device
    // bitmap.
    if (m_hMask) DeleteObject(std::exchange(m_hMask, nullptr));
    // Stored ahead of the early returns, so the mode is kept even when no mask can be made.
    m_nMaskMode = mode;
    CScreenDc screen;
    HDC reference = m_bDibDirect ? screen.hGet() : dc;
    if (!m_hBitmap) {
        if (m_bDibDirect) PrepareDeviceBitmap(reference);
        return;
    }
    BITMAP info{};
    if (GetObjectW(m_hBitmap, sizeof(info), &info) == 0) return;
    const int32_t width = info.bmWidth;
    const int32_t height = nAbs(info.bmHeight);

    m_hMask = CreateBitmap(width, height, 1, 1, nullptr);
    if (!m_hMask) return;
    CSelectedDc bitmapDc(reference, m_hBitmap);
    CSelectedDc maskDc(reference, m_hMask);
    ColourValue key = kDefaultKeyColour;
    if (mode == kTransparencyNone) {
        key = 0;
    } else if (mode == kTransparencyTopLeft) {
        // Read through the DC, the key is the corner's colour as the device bitmap shows it, taken
        // before the keying below blackens any pixels.
        key = GetPixel(bitmapDc.hGet(), 0, 0);
    } else if (mode == kTransparencyColour) {
        key = colour;
    }
    const COLORREF resolved = nResolveColour(&key);
    auto keyOut = [&](COLORREF value, DWORD combine) {
        // On a copy from a colour to a monochrome bitmap, GDI turns pixels of the source DC's
        // background colour white and the others black, which does the comparison with the key.
        SetBkColor(bitmapDc.hGet(), value);
        BitBlt(maskDc.hGet(), 0, 0, width, height, bitmapDc.hGet(), 0, 0, combine);
    };
    if (mode != kTransparencyNone) keyOut(resolved, SRCCOPY);
    // The image's own transparent colour is keyed as well when the mode asks for another one.
    const uint32_t own = nGetOwnTransparentColour();
    const bool second = m_bOwnTransparency && nGetOwnTransparencyMode() == kTransparencyColour &&
                        mode != kTransparencyColour && own != resolved;
    if (second) {
        ColourValue ownColour = own;
        // SRCPAINT adds the second colour's pixels to those already marked; when nothing has been
        // keyed yet, SRCCOPY fills the mask instead.
        keyOut(nResolveColour(&ownColour), mode != kTransparencyNone ? SRCPAINT : SRCCOPY);
    }
    if (mode != kTransparencyNone || second) {
        BitBlt(bitmapDc.hGet(), 0, 0, width, height, maskDc.hGet(), 0, 0, kRopMaskOut);
    }
    if (m_bDibDirect) {
        CDibData* data = pGetDibData();
        // Direct drawing uses the DIB rows, so the same colours are blackened there. Once a mask
        // header is captured this is skipped, and the shared rows are not keyed again.
        if (data && !data->pGetMaskHeader()) {
            KeyColourToBlack(resolved);
            if (second) KeyColourToBlack(own);
            CaptureMaskDib(reference, m_hMask);
        }
    }
}
