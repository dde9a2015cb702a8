/*
 * Turns icon resource bytes into icon handles and hands out their bitmaps. Parsing checks the
 * header and sizes, then splits the bytes into a colour header with its table, colour rows and
 * mask rows, from which DIB sections are built. A handle is the address of an IconObject, and it
 * counts as valid only while that address is in a shared set guarded by one mutex. Creation adds
 * to the set, lookups consult it before touching the object, and destruction removes the address
 * first.
 */
#include "platform/win32/user_icons.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include "platform/win32/gdi.h"

namespace {

// What an icon was made from: the colour header (own height) with its table, the XOR rows
// and the AND rows, each bottom-up as in the resource.
struct IconObject {
    BOOL bIcon = TRUE;
    std::vector<uint8_t> colourHeader;
    std::vector<uint8_t> colourRows;
    std::vector<uint8_t> maskRows;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    HBITMAP hColour = nullptr;
    HBITMAP hMask = nullptr;
};

std::mutex gIconsLock;
// A function-local static is built on first use, so the set is ready even for a call made during
// static initialisation.
std::unordered_set<IconObject*>& rIcons() {
    static std::unordered_set<IconObject*> icons;
    return icons;
}

// The rows can be copied in one piece because a positive height means bottom-up order in both
// places and both pad rows to four bytes. The rows must have exactly the size the header
// describes. Returns null when the section cannot be created.
HBITMAP hSection(const void* header, const std::vector<uint8_t>& rows) {
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(nullptr, static_cast<const BITMAPINFO*>(header),
                                      DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap && bits) std::memcpy(bits, rows.data(), rows.size());
    return bitmap;
}

HBITMAP hColourOf(const IconObject& icon) {
    return hSection(icon.colourHeader.data(), icon.colourRows);
}

HBITMAP hMaskOf(const IconObject& icon) {
    struct {
        BITMAPINFOHEADER header;
        RGBQUAD colours[2];
    } info{};
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = icon.nWidth;
    info.header.biHeight = icon.nHeight;
    info.header.biPlanes = 1;
    info.header.biBitCount = 1;
    // Entry 0 stays black and entry 1 is white, so a set mask bit shows as white.
    info.colours[1] = {255, 255, 255, 0};
    return hSection(&info, icon.maskRows);
}

// The icon is filled in only after every check has passed, so a false result leaves it unchanged.
bool bParse(const BYTE* bytes, DWORD size, IconObject* icon) {
    static const BYTE kPng[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (bytes == nullptr || size < sizeof(BITMAPINFOHEADER)) return false;
    if (std::memcmp(bytes, kPng, sizeof(kPng)) == 0) return false;
    BITMAPINFOHEADER header;
    // Copied out because the resource bytes need not be aligned for the structure.
    std::memcpy(&header, bytes, sizeof(header));
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size) return false;
    // The height counts both images, so it must be at least 2 and may be twice the largest width.
    // Negative, top-down heights are refused as well.
    if (header.biWidth <= 0 || header.biWidth > 4096 || header.biHeight < 2 ||
        header.biHeight > 8192 || header.biPlanes != 1) {
        return false;
    }
    const uint32_t bits = header.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (header.biCompression != BI_RGB) return false;
    const int32_t height = header.biHeight / 2;
    // Four bytes for each colour. A 4-bit icon with biClrUsed 10 has 40 bytes of table; with 0, or
    // with 16 and above, it has the full 64. Above 8 bits there is no table.
    const uint64_t table = bits <= 8 ? (header.biClrUsed && header.biClrUsed < (1u << bits)
                                            ? uint64_t{header.biClrUsed}
                                            : uint64_t{1} << bits) *
                                           4
                                     : 0;
    // Rows are rounded up to 32 bits: 17 pixels at 24 bits are 408 bits, which take 52 bytes. A 32
    // by 32 icon at 8 bits needs 40 + 1024 + 1024 + 128 = 2216 bytes in all.
    const uint64_t xorBytes = (uint64_t{bits} * header.biWidth + 31) / 32 * 4 * height;
    const uint64_t andBytes = (uint64_t(header.biWidth) + 31) / 32 * 4 * height;
    const uint64_t colourAt = uint64_t{header.biSize} + table;
    if (colourAt + xorBytes + andBytes > size) return false;
    icon->nWidth = header.biWidth;
    icon->nHeight = height;
    // The colour header: 40 bytes with the icon's own height, the full table after it.
    icon->colourHeader.assign(sizeof(BITMAPINFOHEADER) + (bits <= 8 ? 4u << bits : 0u), 0);
    // The source header may be longer than 40 bytes, but the table is stored right after 40 here,
    // so the size field has to say so.
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biHeight = height;
    header.biSizeImage = 0;
    std::memcpy(icon->colourHeader.data(), &header, sizeof(header));
    // The table starts at the source header's own size. When it is shorter than the full table,
    // the remaining entries stay zero.
    std::memcpy(icon->colourHeader.data() + sizeof(header), bytes + colourAt - table, table);
    icon->colourRows.assign(bytes + colourAt, bytes + colourAt + xorBytes);
    icon->maskRows.assign(bytes + colourAt + xorBytes, bytes + colourAt + xorBytes + andBytes);
    return true;
}

}  // namespace

HICON WINAPI CreateIconFromResourceEx(BYTE* bytes, DWORD size, BOOL icon, DWORD version, int, int,
                                      UINT) {
    if (version != 0x00030000) return nullptr;
    auto object = std::make_unique<IconObject>();
    if (!bParse(bytes, size, object.get())) return nullptr;
    object->bIcon = icon;
    object->hColour = hColourOf(*object);
    object->hMask = hMaskOf(*object);
    // Either bitmap can fail alone, so the one that exists is deleted before giving up.
    if (!object->hColour || !object->hMask) {
        if (object->hColour) DeleteObject(object->hColour);
        if (object->hMask) DeleteObject(object->hMask);
        return nullptr;
    }
    std::lock_guard<std::mutex> lock(gIconsLock);
    IconObject* raw = object.release();
    rIcons().insert(raw);
    return reinterpret_cast<HICON>(raw);
}

HICON WINAPI CreateIconFromResource(BYTE* bytes, DWORD size, BOOL icon, DWORD version) {
    return CreateIconFromResourceEx(bytes, size, icon, version, 0, 0, LR_DEFAULTCOLOR);
}

BOOL WINAPI DestroyIcon(HICON handle) {
    // Declared outside the block so that the bitmaps and the object are freed after the lock is
    // released.
    std::unique_ptr<IconObject> object;
    {
        std::lock_guard<std::mutex> lock(gIconsLock);
        auto* raw = reinterpret_cast<IconObject*>(handle);
        // Erasing by address does not read the object, so an unknown or already destroyed handle
        // just gives FALSE.
        if (rIcons().erase(raw) == 0) return FALSE;
        object.reset(raw);
    }
    DeleteObject(object->hColour);
    DeleteObject(object->hMask);
    return TRUE;
}

BOOL WINAPI GetIconInfo(HICON handle, ICONINFO* info) {
    if (info == nullptr) return FALSE;
    std::lock_guard<std::mutex> lock(gIconsLock);
    auto* object = reinterpret_cast<IconObject*>(handle);
    if (rIcons().count(object) == 0) return FALSE;
    info->fIcon = object->bIcon;
    info->xHotspot = static_cast<DWORD>(object->nWidth / 2);
    info->yHotspot = static_cast<DWORD>(object->nHeight / 2);
    // Fresh bitmaps are built from the stored rows on each call, so the caller can delete them
    // without affecting the icon.
    info->hbmColor = hColourOf(*object);
    info->hbmMask = hMaskOf(*object);
    if (!info->hbmColor || !info->hbmMask) {
        if (info->hbmColor) DeleteObject(info->hbmColor);
        if (info->hbmMask) DeleteObject(info->hbmMask);
        // On failure both fields are null, leaving the caller nothing to delete.
        info->hbmColor = info->hbmMask = nullptr;
        return FALSE;
    }
    return TRUE;
}
