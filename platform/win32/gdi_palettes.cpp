// Logical palettes: kept for the colours they hold (PALETTEINDEX colours and DIB_PAL_COLORS
// tables read them); the stand-in's true-colour display never realizes them.
#include <mutex>

#include "platform/win32/gdi_dc.h"
#include "platform/win32/kernel.h"

using namespace qx::gdi;

// Rejects a null pointer, a version other than 0x300 or an empty table before taking the lock, so
// a palette made here holds at least one entry.
QX_PLATFORM_API HPALETTE WINAPI CreatePalette(const LOGPALETTE* logPalette) {
    if (logPalette == nullptr || logPalette->palVersion != 0x300 ||
        logPalette->palNumEntries == 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(GdiLock());
    auto palette = std::make_unique<PaletteObject>();
    palette->entries.reserve(logPalette->palNumEntries);
    for (WORD i = 0; i < logPalette->palNumEntries; ++i) {
        // PALETTEENTRY runs red, green, blue while RGBQUAD starts with blue, so the members are
        // reordered by name and peFlags is dropped: red 10, green 20, blue 30 is stored as {30,
        // 20, 10, 0}.
        const PALETTEENTRY& e = logPalette->palPalEntry[i];
        palette->entries.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
    }
    return static_cast<HPALETTE>(AddObject(std::move(palette)));
}

QX_PLATFORM_API UINT WINAPI GetPaletteEntries(HPALETTE handle, UINT start, UINT count,
                                              LPPALETTEENTRY entries) {
    std::lock_guard lock(GdiLock());
    PaletteObject* palette =
        FindAs<PaletteObject>(static_cast<HGDIOBJ>(handle), ObjectKind::Palette);
    if (palette == nullptr) return 0;
    const size_t size = palette->entries.size();
    // A null buffer asks for the entry count; start and count are ignored then.
    if (entries == nullptr) return static_cast<UINT>(size);
    if (start >= size) return 0;
    // The check above keeps size - start from wrapping below zero. With 16 entries, start 10 and
    // count 20, 6 entries are copied.
    const UINT copied = static_cast<UINT>(std::min<size_t>(count, size - start));
    for (UINT i = 0; i < copied; ++i) {
        const RGBQUAD& q = palette->entries[start + i];
        entries[i] = PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0};
    }
    return copied;
}

QX_PLATFORM_API HPALETTE WINAPI SelectPalette(HDC handle, HPALETTE paletteHandle,
                                              BOOL /*forceBackground*/) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    PaletteObject* palette =
        FindAs<PaletteObject>(static_cast<HGDIOBJ>(paletteHandle), ObjectKind::Palette);
    if (dc == nullptr || palette == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // Read before SelectInto, because the palette being replaced is the return value.
    PaletteObject* previous = dc->state.palette;
    SelectInto(dc->state, palette);
    return static_cast<HPALETTE>(HandleOf(static_cast<GdiObject*>(previous)));
}

QX_PLATFORM_API UINT WINAPI RealizePalette(HDC handle) {
    std::lock_guard lock(GdiLock());
    // Nothing is remapped, so a known DC answers 0 entries and an unknown one GDI_ERROR.
    return FindDc(handle) == nullptr ? GDI_ERROR : 0;
}
