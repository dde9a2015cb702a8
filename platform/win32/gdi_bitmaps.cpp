// Bitmaps: DIB sections (the module writes their pixels directly), device bitmaps, their
// descriptions, and reading and writing their pixels as DIBs.
#include <cstring>
#include <mutex>

#include "platform/win32/gdi_dc.h"
#include "platform/win32/gdi_dib_format.h"
#include "platform/win32/kernel.h"

using namespace qx::gdi;

namespace {

// The limit is 2147483648 bytes. A bitmap of exactly that size still passes, since the checks
// reject only larger ones.
constexpr int64_t kMaxBitmapBytes = int64_t{1} << 31;

// Needs width, height and bitsPerPixel already set on the bitmap, and gives it zero-filled
// storage. On failure it sets the last error, and the callers then drop the unfinished object
// without giving it a handle.
bool AllocatePixels(BitmapObject* bitmap) {
    const int64_t bytes =
        qx::raster::RowStride(bitmap->width, bitmap->bitsPerPixel) * bitmap->height;
    // A zero or negative dimension ends up here as a size of 0 or less and is reported the same
    // way as one that is too large.
    if (bytes <= 0 || bytes > kMaxBitmapBytes) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    // Turns an allocation failure into an error code, so that the exception does not leave through
    // the WINAPI functions built on this.
    try {
        bitmap->storage.assign(static_cast<size_t>(bytes), 0);
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return false;
    }
    return true;
}

// The object becomes reachable by handle only after its pixels exist, so a failed allocation
// leaves no entry in the object table.
HBITMAP MakeDeviceBitmap(int width, int height, int bitsPerPixel) {
    auto bitmap = std::make_unique<BitmapObject>();
    bitmap->width = width;
    bitmap->height = height;
    bitmap->bitsPerPixel = bitsPerPixel;
    bitmap->palette = DefaultPalette(bitsPerPixel);
    // The masks cover bits 11 to 15, 5 to 10 and 0 to 4, in the red, green, blue order that
    // dsBitfields reports, giving 5, 6 and 5 bits. The other depths keep the masks a new
    // BitmapObject starts with.
    if (bitsPerPixel == 16) {
        bitmap->masks[0] = 0xF800;
        bitmap->masks[1] = 0x07E0;
        bitmap->masks[2] = 0x001F;
    }
    if (!AllocatePixels(bitmap.get())) return nullptr;
    return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}

// Builds the section from an already parsed format, while the header is kept so that GetObjectW
// can report it and CreateCompatibleBitmap can clone it. Height is positive in the format; the row
// order travels separately in topDown.
HBITMAP MakeDibSection(const DibFormat& format, const BITMAPINFOHEADER& header, void** bits) {
    auto bitmap = std::make_unique<BitmapObject>();
    bitmap->dibSection = true;
    bitmap->width = format.width;
    bitmap->height = format.height;
    bitmap->bitsPerPixel = format.bitsPerPixel;
    bitmap->topDown = format.topDown;
    bitmap->palette = format.palette;
    std::memcpy(bitmap->masks, format.masks, sizeof(bitmap->masks));
    bitmap->header = header;
    // Only the plain BITMAPINFOHEADER part is stored, so its size field must say so even when the
    // caller passed a longer header that begins with the same fields.
    bitmap->header.biSize = sizeof(BITMAPINFOHEADER);
    bitmap->header.biSizeImage = static_cast<DWORD>(format.imageBytes);
    if (format.bitsPerPixel <= 8)
        bitmap->header.biClrUsed = static_cast<DWORD>(format.palette.size());
    if (!AllocatePixels(bitmap.get())) return nullptr;
    // Bits() has something to point at only after AllocatePixels. Moving the unique_ptr below
    // hands over ownership without moving the object, so the pointer given to the caller stays
    // good.
    if (bits != nullptr) *bits = bitmap->Bits();
    return static_cast<HBITMAP>(AddObject(std::move(bitmap)));
}

// The 1x1 monochrome bitmap answered for empty compatible bitmaps (shared, never freed).
HBITMAP EmptyBitmap() {
    // Built on the first call and reused afterwards, so unrelated callers that ask for an empty
    // bitmap share one handle and one pixel.
    static HBITMAP bitmap = [] {
        HBITMAP made = MakeDeviceBitmap(1, 1, 1);
        FindObject(made)->stock = true;
        return made;
    }();
    return bitmap;
}

// Callers that receive the handle from outside must test the result for null; CreateBitmap uses it
// directly because it has just made the bitmap.
BitmapObject* FindBitmap(HBITMAP handle) {
    return FindAs<BitmapObject>(static_cast<HGDIOBJ>(handle), ObjectKind::Bitmap);
}

bool ValidBitCount(UINT bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
           bitCount == 32;
}

// Device bitmaps exchange their bits with rows padded to 2 bytes.
int64_t DeviceRowBytes(const BitmapObject& bitmap) {
    // Rounds the bits of a row up to whole 16-bit words. A 24-bit row 3 pixels wide has 72 bits:
    // (72 + 15) / 16 is 5 words, or 10 bytes. The width is widened first so that the product does
    // not overflow an int.
    return ((static_cast<int64_t>(bitmap.width) * bitmap.bitsPerPixel + 15) / 16) * 2;
}

}  // namespace

QX_PLATFORM_API HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage,
                                                void** bits, HANDLE section, DWORD offset) {
    std::lock_guard lock(GdiLock());
    // Cleared before the checks, so the caller sees a null pixel pointer on each failure path.
    if (bits != nullptr) *bits = nullptr;
    // The pixels live in the bitmap's own storage, so a caller's file mapping, or an offset into
    // one, is refused rather than ignored.
    if (section != nullptr || offset != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DcObject* owner = dc == nullptr ? nullptr : FindDc(dc);
    // With DIB_PAL_COLORS the colour table holds indices into a DC's palette, so it has no meaning
    // without a DC. With DIB_RGB_COLORS the DC may be null.
    if (usage == DIB_PAL_COLORS && owner == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    DibFormat format;
    // The parse comes first because the next line reads the header through info.
    if (!ParseDibInfo(info, usage, owner, &format)) return nullptr;
    return MakeDibSection(format, info->bmiHeader, bits);
}

QX_PLATFORM_API HBITMAP WINAPI CreateCompatibleBitmap(HDC handle, int width, int height) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    if (dc == nullptr || width < 0 || height < 0) {
        SetLastError(dc == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // An empty size is not an error: it yields the shared 1x1 bitmap, so the result may be a
    // handle that other callers hold as well.
    if (width == 0 || height == 0) return EmptyBitmap();
    if (dc->target != DcObject::Target::Memory) {
        // A DC that is not a memory DC gives its screen's depth, or 32 bits when it has no screen.
        return MakeDeviceBitmap(width, height, dc->screen ? dc->screen->bitsPerPixel : 32);
    }
    // A memory DC makes bitmaps like the one it holds: a DIB section of its format, or a
    // device bitmap of its depth (monochrome for a fresh DC).
    const BitmapObject* current = dc->state.bitmap;
    if (current != nullptr && current->dibSection) {
        BITMAPINFOHEADER header = current->header;
        header.biWidth = width;
        // The header carries row order in the sign of its height, while the format keeps a
        // positive height and a flag. For a top-down original and a height of 50, biHeight becomes
        // -50 and format.height stays 50.
        header.biHeight = current->topDown ? -height : height;
        DibFormat format;
        format.width = width;
        format.height = height;
        format.topDown = current->topDown;
        format.bitsPerPixel = current->bitsPerPixel;
        format.compression = header.biCompression;
        format.palette = current->palette;
        std::memcpy(format.masks, current->masks, sizeof(format.masks));
        format.stride = qx::raster::RowStride(width, format.bitsPerPixel);
        format.imageBytes = format.stride * height;
        // Tested before MakeDibSection, which narrows imageBytes to a DWORD for the header.
        if (format.imageBytes > kMaxBitmapBytes) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // No pixel pointer is returned from here; the caller can get it from GetObjectW, which
        // fills bmBits for DIB sections.
        return MakeDibSection(format, header, nullptr);
    }
    return MakeDeviceBitmap(width, height, current != nullptr ? current->bitsPerPixel : 1);
}

QX_PLATFORM_API HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitCount,
                                            const void* bits) {
    std::lock_guard lock(GdiLock());
    // Only single-plane bitmaps are held, so colour depth has to come from bitCount alone.
    if (width < 0 || height < 0 || planes != 1 || !ValidBitCount(bitCount)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    if (width == 0 || height == 0) return EmptyBitmap();
    HBITMAP handle = MakeDeviceBitmap(width, height, static_cast<int>(bitCount));
    // Covers two outcomes: a failed creation returns null, and a caller without initial bits gets
    // the zero-filled bitmap.
    if (handle == nullptr || bits == nullptr) return handle;
    BitmapObject* bitmap = FindBitmap(handle);
    const int64_t rowBytes = DeviceRowBytes(*bitmap);
    const int64_t stride = qx::raster::RowStride(width, bitmap->bitsPerPixel);
    // The caller's rows are padded to 2 bytes and the stored ones follow RowStride, so one block
    // copy would drift out of step. A 24-bit bitmap 3 pixels wide advances 10 bytes a row in the
    // caller's buffer.
    for (int y = 0; y < height; ++y) {
        std::memcpy(bitmap->Bits() + y * stride, static_cast<const uint8_t*>(bits) + y * rowBytes,
                    static_cast<size_t>(rowBytes));
    }
    return handle;
}

QX_PLATFORM_API HBITMAP WINAPI CreateDIBitmap(HDC handle, const BITMAPINFOHEADER* header,
                                              DWORD init, const void* bits, const BITMAPINFO* info,
                                              UINT usage) {
    if (header == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    const int width = header->biWidth;
    // A negative height marks top-down rows and does not change the size: -480 makes a bitmap 480
    // rows high. SetDIBits reads the row order from info, not from this header.
    const int height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
    HBITMAP bitmap = nullptr;
    {
        std::lock_guard lock(GdiLock());
        DcObject* dc = FindDc(handle);
        // The bitmap takes the device's depth (the screen's for a memory DC).
        // A device bitmap like the DC's: the screen's depth, or that of the bitmap a memory DC
        // holds (monochrome for a fresh one).
        int depth = 1;
        // A null or unknown DC matches neither branch and leaves the depth at 1, so the result is
        // monochrome.
        if (dc != nullptr && dc->target != DcObject::Target::Memory) {
            depth = dc->screen->bitsPerPixel;
        } else if (dc != nullptr && dc->state.bitmap != nullptr) {
            depth = dc->state.bitmap->bitsPerPixel;
        }
        if (width <= 0 || height <= 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        bitmap = MakeDeviceBitmap(width, height, depth);
    }
    // The lock scope has ended by now because SetDIBits takes the lock itself. Without CBM_INIT,
    // or with either pointer null, the bitmap is returned zero-filled.
    if (bitmap != nullptr && (init & CBM_INIT) && bits != nullptr && info != nullptr) {
        // SetDIBits answers the number of rows stored, so 0 means nothing was set. The new bitmap
        // is then deleted, as its handle would otherwise be lost.
        if (SetDIBits(handle, bitmap, 0, static_cast<UINT>(height), bits, info, usage) == 0) {
            DeleteObject(bitmap);
            return nullptr;
        }
    }
    return bitmap;
}

QX_PLATFORM_API LONG WINAPI GetBitmapBits(HBITMAP handle, LONG bytes, LPVOID bits) {
    std::lock_guard lock(GdiLock());
    BitmapObject* bitmap = FindBitmap(handle);
    if (bitmap == nullptr || bytes < 0) return 0;
    const int64_t rowBytes = DeviceRowBytes(*bitmap);
    const int64_t total = rowBytes * bitmap->height;
    // A null buffer asks for the size needed, whatever value bytes has.
    if (bits == nullptr) return static_cast<LONG>(total);
    const qx::raster::PixelSurface surface = bitmap->Surface();
    int64_t written = 0;
    // Copies rows packed at the 2-byte padding until the rows or the caller's bytes run out,
    // cutting the last one if need be. With 10-byte rows, 3 rows and room for 25 bytes, it copies
    // 10, 10 and 5 and returns 25.
    for (int y = 0; y < bitmap->height && written < bytes; ++y) {
        const int64_t chunk = std::min<int64_t>(rowBytes, bytes - written);
        std::memcpy(static_cast<uint8_t*>(bits) + written, surface.Row(y),
                    static_cast<size_t>(chunk));
        written += chunk;
    }
    return static_cast<LONG>(written);
}

namespace {

int GetBitmapObject(BitmapObject* bitmap, int size, LPVOID buffer) {
    BITMAP bm{};
    bm.bmType = 0;
    bm.bmWidth = bitmap->width;
    bm.bmHeight = bitmap->height;
    // The row width reported matches the layout the caller will meet: the stored stride for a DIB
    // section, reached through bmBits, and the 2-byte padding of GetBitmapBits for a device
    // bitmap.
    bm.bmWidthBytes = static_cast<LONG>(
        bitmap->dibSection ? qx::raster::RowStride(bitmap->width, bitmap->bitsPerPixel)
                           : DeviceRowBytes(*bitmap));
    bm.bmPlanes = 1;
    bm.bmBitsPixel = static_cast<WORD>(bitmap->bitsPerPixel);
    // Device bitmaps report no pixel address; their contents are reached through the copying
    // functions.
    bm.bmBits = bitmap->dibSection ? bitmap->Bits() : nullptr;
    if (buffer == nullptr) {
        return bitmap->dibSection ? static_cast<int>(sizeof(DIBSECTION))
                                  : static_cast<int>(sizeof(BITMAP));
    }
    // A DIB section answers with the full DIBSECTION only if it fits. A smaller buffer gets the
    // plain BITMAP, and one too small even for that gets nothing and a result of 0.
    if (bitmap->dibSection && size >= static_cast<int>(sizeof(DIBSECTION))) {
        DIBSECTION ds{};
        ds.dsBm = bm;
        ds.dsBmih = bitmap->header;
        std::memcpy(ds.dsBitfields, bitmap->masks, sizeof(ds.dsBitfields));
        std::memcpy(buffer, &ds, sizeof(ds));
        return static_cast<int>(sizeof(DIBSECTION));
    }
    if (size < static_cast<int>(sizeof(BITMAP))) return 0;
    std::memcpy(buffer, &bm, sizeof(bm));
    return static_cast<int>(sizeof(BITMAP));
}

// Two record shapes are possible, chosen by how the pen was made. In both, a null buffer asks for
// the size, and a buffer that is too small gets 0 rather than a cut record.
int GetPenObject(PenObject* pen, int size, LPVOID buffer) {
    if (!pen->extended) {
        if (buffer == nullptr) return static_cast<int>(sizeof(LOGPEN));
        if (size < static_cast<int>(sizeof(LOGPEN))) return 0;
        // LOGPEN stores the width as a POINT of which only x counts, so y is set to 0.
        LOGPEN lp{pen->style, POINT{pen->width, 0}, pen->colour};
        std::memcpy(buffer, &lp, sizeof(lp));
        return static_cast<int>(sizeof(LOGPEN));
    }
    // The record ends in a variable array that has at least one slot. Three dash entries add 12
    // bytes to the fixed part; a pen without any still adds 4.
    const int needed = static_cast<int>(offsetof(EXTLOGPEN, elpStyleEntry) +
                                        sizeof(DWORD) * std::max<size_t>(pen->userStyle.size(), 1));
    if (buffer == nullptr) return needed;
    if (size < needed) return 0;
    // Assembled in a zeroed buffer, so the single slot of a pen without dash entries reads as 0
    // and no stray bytes reach the caller.
    std::vector<uint8_t> bytes(static_cast<size_t>(needed), 0);
    auto* ext = reinterpret_cast<EXTLOGPEN*>(bytes.data());
    ext->elpPenStyle = pen->style;
    ext->elpWidth = static_cast<DWORD>(pen->width);
    ext->elpBrushStyle = pen->brushStyle;
    ext->elpColor = pen->colour;
    ext->elpHatch = pen->hatch;
    ext->elpNumEntries = static_cast<DWORD>(pen->userStyle.size());
    if (!pen->userStyle.empty()) {
        std::memcpy(bytes.data() + offsetof(EXTLOGPEN, elpStyleEntry), pen->userStyle.data(),
                    pen->userStyle.size() * sizeof(DWORD));
    }
    std::memcpy(buffer, bytes.data(), bytes.size());
    return needed;
}

template <typename T>
int CopyRecord(const T& record, int size, LPVOID buffer) {
    if (buffer == nullptr) return static_cast<int>(sizeof(T));
    if (size <= 0) return 0;
    const int copied = std::min(size, static_cast<int>(sizeof(T)));
    std::memcpy(buffer, &record, static_cast<size_t>(copied));
    return copied;
}

}  // namespace

QX_PLATFORM_API int WINAPI GetObjectW(HGDIOBJ handle, int size, LPVOID buffer) {
    std::lock_guard lock(GdiLock());
    GdiObject* object = FindObject(handle);
    // Negative sizes end here, so the helpers below can compare and cast size freely.
    if (object == nullptr || size < 0) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    switch (object->kind) {
        case ObjectKind::Bitmap:
            return GetBitmapObject(static_cast<BitmapObject*>(object), size, buffer);
        case ObjectKind::Pen:
            return GetPenObject(static_cast<PenObject*>(object), size, buffer);
        case ObjectKind::Brush: {
            const auto* brush = static_cast<BrushObject*>(object);
            // The last field has two meanings: the hatch index for a hatched brush, otherwise the
            // pattern source pointer as an integer.
            LOGBRUSH lb{brush->style, brush->colour,
                        brush->style == BS_HATCHED
                            ? static_cast<ULONG_PTR>(brush->hatch)
                            : reinterpret_cast<ULONG_PTR>(brush->patternSource)};
            return CopyRecord(lb, size, buffer);
        }
        case ObjectKind::Font:
            return CopyRecord(static_cast<FontObject*>(object)->logFont, size, buffer);
        // A palette answers with just its number of entries, as a WORD, and not the entries
        // themselves.
        case ObjectKind::Palette: {
            const WORD count =
                static_cast<WORD>(static_cast<PaletteObject*>(object)->entries.size());
            return CopyRecord(count, size, buffer);
        }
        default:
            return 0;
    }
}

QX_PLATFORM_API int WINAPI GetDIBits(HDC dcHandle, HBITMAP handle, UINT start, UINT lines,
                                     LPVOID bits, LPBITMAPINFO info, UINT usage) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(dcHandle);
    BitmapObject* bitmap = FindBitmap(handle);
    if (dc == nullptr || bitmap == nullptr || info == nullptr ||
        info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER) || usage != DIB_RGB_COLORS) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    BITMAPINFOHEADER& h = info->bmiHeader;
    // A zero bit count asks for a description. With null bits the call ends inside this block;
    // with a buffer it carries on and copies the pixels in the format just described.
    if (h.biBitCount == 0) {
        // Describe the bitmap itself.
        h.biWidth = bitmap->width;
        h.biHeight = bitmap->topDown && bitmap->dibSection ? -bitmap->height : bitmap->height;
        h.biPlanes = 1;
        h.biBitCount = static_cast<WORD>(bitmap->bitsPerPixel);
        h.biCompression = BI_RGB;
        h.biSizeImage = static_cast<DWORD>(
            qx::raster::RowStride(bitmap->width, bitmap->bitsPerPixel) * bitmap->height);
        h.biClrUsed = 0;
        h.biClrImportant = 0;
        if (bits == nullptr) return static_cast<int>(bitmap->height);
    }
    // Fills in what the caller left open before the header is parsed. A width of 0 or less takes
    // the bitmap's, and a height of 0 takes its height, which is positive and so means bottom-up.
    if (h.biWidth <= 0) h.biWidth = bitmap->width;
    if (h.biHeight == 0) h.biHeight = bitmap->height;
    if (h.biPlanes == 0) h.biPlanes = 1;
    // The colour table of a paletted result: the bitmap's own when the depth matches.
    if (h.biBitCount <= 8 && h.biCompression == BI_RGB) {
        const std::vector<RGBQUAD> table =
            bitmap->bitsPerPixel == h.biBitCount && !bitmap->palette.empty()
                ? bitmap->palette
                : DefaultPalette(h.biBitCount);
        // The whole table is written, whatever the palette's size, with black for the missing
        // entries. A 4-bit request writes 16 entries and an 8-bit one 256, or 1024 bytes, and the
        // caller must have room for them behind the header even when bits is null.
        const size_t limit = size_t{1} << h.biBitCount;
        std::vector<RGBQUAD> full(limit, RGBQUAD{0, 0, 0, 0});
        std::copy_n(table.begin(), std::min(table.size(), limit), full.begin());
        std::memcpy(info->bmiColors, full.data(), full.size() * sizeof(RGBQUAD));
        // Zero stands for a full table at this depth, which matches what was just written. This
        // has to precede ParseDibInfo, which reads the same header.
        h.biClrUsed = 0;
    }
    DibFormat format;
    if (!ParseDibInfo(info, DIB_RGB_COLORS, dc, &format)) return 0;
    h.biSizeImage = static_cast<DWORD>(format.imageBytes);
    if (bits == nullptr) return static_cast<int>(bitmap->height);
    // Rows are neither scaled nor clipped here, so a width different from the bitmap's is an
    // error.
    if (format.width != bitmap->width) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Scan lines count from the bottom of the bitmap.
    const int64_t first = start;
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(start) + lines,
                                           std::min(bitmap->height, format.height));
    if (first >= last) return 0;
    const qx::raster::PixelSurface source = bitmap->Surface();
    // The caller's buffer holds `lines` rows starting at scan line `start`.
    DibFormat window = format;
    // Narrowing the height to the rows copied makes the buffer's first byte belong to this band
    // rather than to a full image.
    window.height = static_cast<int>(last - first);
    const qx::raster::PixelSurface dest = window.View(bits);
    for (int64_t scan = first; scan < last; ++scan) {
        // Scan numbers rise from the bottom while y counts from the top. In a bitmap 100 high with
        // a band of scans 90 to 99, scan 90 comes from row 9 and goes to row 9 of the band, and
        // scan 99 goes from row 0 to row 0.
        const int sourceY = bitmap->height - 1 - static_cast<int>(scan);
        const int destY = window.height - 1 - static_cast<int>(scan - first);
        ConvertPixels(source, 0, sourceY, dest, 0, destY, bitmap->width, 1);
    }
    return static_cast<int>(last - first);
}

QX_PLATFORM_API int WINAPI SetDIBits(HDC dcHandle, HBITMAP handle, UINT start, UINT lines,
                                     const void* bits, const BITMAPINFO* info, UINT usage) {
    std::lock_guard lock(GdiLock());
    // The DC may be null; it serves only to interpret the colour table.
    DcObject* dc = dcHandle == nullptr ? nullptr : FindDc(dcHandle);
    BitmapObject* bitmap = FindBitmap(handle);
    DibFormat format;
    if (bitmap == nullptr || bits == nullptr || !ParseDibInfo(info, usage, dc, &format)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Limited by both heights, so rows beyond the bitmap or the described image are ignored and
    // the result reports how many were stored.
    const int64_t last = std::min<int64_t>(static_cast<int64_t>(start) + lines,
                                           std::min(format.height, bitmap->height));
    if (start >= last) return 0;
    DibFormat window = format;
    window.height = static_cast<int>(last - start);
    const qx::raster::PixelSurface source = window.View(bits);
    const qx::raster::PixelSurface dest = bitmap->Surface();
    // A narrower image fills the left part of each row and a wider one is cut, where GetDIBits
    // would refuse a differing width.
    const int width = std::min(format.width, bitmap->width);
    for (int64_t scan = start; scan < last; ++scan) {
        const int sourceY = window.height - 1 - static_cast<int>(scan - start);
        const int destY = bitmap->height - 1 - static_cast<int>(scan);
        ConvertPixels(source, 0, sourceY, dest, 0, destY, width, 1);
    }
    return static_cast<int>(last - start);
}
