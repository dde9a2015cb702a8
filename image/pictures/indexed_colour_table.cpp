/*
 * Converts a device bitmap to an indexed pixel format inside GDI+ and reads back the palette it
 * ends up with. IndexedColourTable copies the source into a GDI+ bitmap, converts that copy with a
 * format and fixed palette both picked by the same bit count, then asks for the palette's size,
 * fetches it and repacks its colours. Each step needs the one before, and a failure gives an empty
 * table.
 */
#include "image/pictures/indexed_colour_table.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/gdiplus/gdiplus_flat.h"

namespace {

struct DisposeBitmap {
    void operator()(GpBitmap* bitmap) const { GdipDisposeImage(bitmap); }
};

PixelFormat IndexedFormatOf(int32_t bits) {
    if (bits == 1) return PixelFormat1bppIndexed;
    if (bits == 4) return PixelFormat4bppIndexed;
    return PixelFormat8bppIndexed;
}

PaletteType FixedPaletteOf(int32_t bits) {
    if (bits == 1) return PaletteTypeFixedBW;
    if (bits == 4) return PaletteTypeFixedHalftone8;
    return PaletteTypeFixedHalftone256;
}

}  // namespace

std::vector<uint32_t> IndexedColourTable(HBITMAP source, int32_t bits) {
    GpBitmap* made = nullptr;
    if (source == nullptr || GdipCreateBitmapFromHBITMAP(source, nullptr, &made) != Ok) return {};
    std::unique_ptr<GpBitmap, DisposeBitmap> bitmap(made);
    const PixelFormat format = IndexedFormatOf(bits);
    if (GdipBitmapConvertFormat(bitmap.get(), format, DitherTypeSolid, FixedPaletteOf(bits),
                                nullptr, 0) != Ok)
        return {};
    INT size = 0;
    // ColorPalette already includes one entry, so this minimum makes Count readable and keeps the
    // subtraction below from wrapping under zero.
    if (GdipGetImagePaletteSize(bitmap.get(), &size) != Ok ||
        size < static_cast<INT>(sizeof(ColorPalette)))
        return {};
    std::vector<uint8_t> storage(static_cast<size_t>(size));
    auto* palette = reinterpret_cast<ColorPalette*>(storage.data());
    if (GdipGetImagePalette(bitmap.get(), palette, size) != Ok) return {};
    const size_t first = offsetof(ColorPalette, Entries);
    // Count is held to what the buffer can store: 72 bytes less the 8 before Entries leave room
    // for 16 colours.
    const size_t count = std::min<size_t>(palette->Count, (storage.size() - first) / sizeof(ARGB));
    std::vector<uint32_t> table(count);
    for (size_t i = 0; i < count; ++i) {
        ARGB colour = 0;
        std::memcpy(&colour, storage.data() + first + i * sizeof(ARGB), sizeof colour);
        // Lowest byte first: 0xFF112233 is stored as 33, 22, 11, FF, which is B, G, R, A.
        const uint8_t entry[4] = {static_cast<uint8_t>(colour), static_cast<uint8_t>(colour >> 8),
                                  static_cast<uint8_t>(colour >> 16),
                                  static_cast<uint8_t>(colour >> 24)};
        std::memcpy(&table[i], entry, sizeof entry);
    }
    return table;
}
