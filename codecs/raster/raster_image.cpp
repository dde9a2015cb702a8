/*
 * Keeps header, palette and pixel rows in one allocated block, with m_pRows pointing into it and
 * m_header as a second copy of the header that the accessors read. Create is the base for filling
 * an image: CopyFrom and bCreateFromPixels call it first, then write palette, rows and alpha.
 * Colours written to palette images pass through nNearestPaletteIndex, whose one-entry cache has
 * to be dropped when the palette changes. An empty block, not a zero size, marks an image without
 * pixels, so the checked methods test bIsEmpty before touching rows.
 */
#include "codecs/raster/raster_image.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "codecs/raster/raster_standard_palettes.h"

namespace {

constexpr int32_t kDotsPerInch = 96;
// 96 dots per inch divided by 0.0254 metres is 3779.5, rounded up.
constexpr LONG kPixelsPerMetre = 3780;
constexpr char kCreateFailed[] = "CRasterImage::Create can't allocate memory";

uint32_t nColourBits(RGBQUAD colour) {
    uint32_t bits = 0;
    std::memcpy(&bits, &colour, sizeof bits);
    return bits;
}

// Red sits in the high byte here, unlike in a COLORREF: 0xFF8000 gives red 255, green 128, blue 0.
RGBQUAD QuadOfRgb(uint32_t rgb) {
    return RGBQUAD{uint8_t(rgb), uint8_t(rgb >> 8), uint8_t(rgb >> 16), 0};
}

int32_t nRoundedDepth(int32_t bitsPerPixel) {
    if (bitsPerPixel <= 1) return 1;
    if (bitsPerPixel <= 4) return 4;
    if (bitsPerPixel <= 8) return 8;
    return 24;
}

}  // namespace

CRasterImage::CRasterImage() {
    InitMembers();
}

CRasterImage::CRasterImage(int32_t width, int32_t height, int32_t bitsPerPixel) {
    InitMembers();
    Create(width, height, bitsPerPixel);
}

CRasterImage::CRasterImage(const CRasterImage& source, bool copyPixels) {
    InitMembers();
    CopyFrom(source, copyPixels);
}

CRasterImage::~CRasterImage() {
    FreeBuffers();
}

// Resets the fields but not the two vectors, so it frees nothing: MoveFrom calls FreeBuffers on
// the source first.
void CRasterImage::InitMembers() {
    m_header = BITMAPINFOHEADER{};
    m_header.biXPelsPerMeter = kPixelsPerMetre;
    m_header.biYPelsPerMeter = kPixelsPerMetre;
    m_nRowBytes = 0;
    m_pRows = nullptr;
    m_nDpiX = kDotsPerInch;
    m_nDpiY = kDotsPerInch;
    m_szLastError[0] = '\0';
    m_bCacheValid = false;
    m_nCachedColour = 0;
    m_nCachedIndex = 0;
}

void CRasterImage::FreeBuffers() {
    FreeAlphaPlane();
    // Swapping with an empty vector gives the memory back, which clear() would not.
    std::vector<uint8_t>().swap(m_block);
    m_pRows = nullptr;
}

void CRasterImage::SetLastError(const char* text) {
    std::strncpy(m_szLastError, text, kMaxErrorChars);
    // strncpy writes no terminator when the text fills all 255 characters.
    m_szLastError[kMaxErrorChars] = '\0';
}

// The old buffers go before the size is checked, so a refused call still loses the image. m_header
// is updated only once the allocation has succeeded; after a failure it keeps the former size, and
// bIsEmpty is the test to use.
uint8_t* CRasterImage::Create(int32_t width, int32_t height, int32_t bitsPerPixel) {
    FreeBuffers();
    InvalidateCache();
    const int32_t depth = nRoundedDepth(bitsPerPixel);
    const uint32_t entries = depth <= 8 ? 1u << depth : 0;
    if (width <= 0 || height <= 0 || int64_t{width} * height > kMaxPixels) {
        SetLastError(kCreateFailed);
        return nullptr;
    }
    // Both fit 32 bits below the pixel limit, and the header's fields are 32-bit.
    const uint64_t rowBytes = (uint64_t(width) * uint64_t(depth) + 31) / 32 * 4;
    // A row is a whole number of 32-bit words: 5 pixels at 24 bits are 120 bits, and (120 + 31) /
    // 32 * 4 = 16 bytes.
    const uint64_t imageBytes = rowBytes * uint64_t(height);
    const uint64_t paletteBytes = uint64_t{entries} * sizeof(RGBQUAD);
    try {
        m_block.assign(sizeof(BITMAPINFOHEADER) + paletteBytes + imageBytes, 0);
    } catch (const std::bad_alloc&) {
        SetLastError(kCreateFailed);
        return nullptr;
    }
    m_header.biSize = sizeof(BITMAPINFOHEADER);
    m_header.biWidth = width;
    m_header.biHeight = height;
    m_header.biPlanes = 1;
    m_header.biBitCount = static_cast<WORD>(depth);
    m_header.biCompression = BI_RGB;
    m_header.biSizeImage = static_cast<DWORD>(imageBytes);
    m_header.biClrUsed = entries;
    m_header.biClrImportant = 0;
    m_nRowBytes = static_cast<uint32_t>(rowBytes);
    // m_header still carries the density set before the call, and this copy takes it into the
    // block.
    std::memcpy(m_block.data(), &m_header, sizeof m_header);
    m_pRows = m_block.data() + sizeof(BITMAPINFOHEADER) + paletteBytes;
    return m_block.data();
}

// The density is copied before Create, which writes it into the new block, and the alpha plane
// after it, because Create drops the plane. An empty source passes on its settings, empties this
// image and answers false.
bool CRasterImage::CopyFrom(const CRasterImage& source, bool copyPixels) {
    if (&source == this) return true;
    m_nDpiX = source.m_nDpiX;
    m_nDpiY = source.m_nDpiY;
    m_header.biXPelsPerMeter = source.m_header.biXPelsPerMeter;
    m_header.biYPelsPerMeter = source.m_header.biYPelsPerMeter;
    std::memcpy(m_szLastError, source.m_szLastError, sizeof m_szLastError);
    if (source.bIsEmpty()) {
        FreeBuffers();
        return false;
    }
    if (Create(source.nWidth(), source.nHeight(), source.nBitsPerPixel()) == nullptr) return false;
    if (copyPixels) {
        // Equal size and depth give blocks of equal length. m_header is then read back from the
        // block so the two stay the same.
        std::memcpy(m_block.data(), source.m_block.data(), m_block.size());
        std::memcpy(&m_header, m_block.data(), sizeof m_header);
    } else {
        SetPaletteEntries(source.pPaletteEntries(), source.nPaletteCount());
    }
    if (source.bHasAlphaPlane()) m_alpha = source.m_alpha;
    return true;
}

void CRasterImage::CopySettingsIfEmpty(const CRasterImage& source) {
    if (!bIsEmpty() || &source == this) return;
    m_nDpiX = source.m_nDpiX;
    m_nDpiY = source.m_nDpiY;
    m_header.biXPelsPerMeter = source.m_header.biXPelsPerMeter;
    m_header.biYPelsPerMeter = source.m_header.biYPelsPerMeter;
    std::memcpy(m_szLastError, source.m_szLastError, sizeof m_szLastError);
    m_nCachedColour = source.m_nCachedColour;
    m_nCachedIndex = source.m_nCachedIndex;
    m_bCacheValid = source.m_bCacheValid;
}

void CRasterImage::MoveFrom(CRasterImage& source) {
    if (&source == this) return;
    FreeBuffers();
    m_header = source.m_header;
    m_nRowBytes = source.m_nRowBytes;
    m_block = std::move(source.m_block);
    // Moving the vector hands over its storage, so the row pointer taken from the source still
    // points into the block.
    m_pRows = source.m_pRows;
    m_alpha = std::move(source.m_alpha);
    m_nDpiX = source.m_nDpiX;
    m_nDpiY = source.m_nDpiY;
    std::memcpy(m_szLastError, source.m_szLastError, sizeof m_szLastError);
    m_nCachedColour = source.m_nCachedColour;
    m_nCachedIndex = source.m_nCachedIndex;
    m_bCacheValid = source.m_bCacheValid;
    source.FreeBuffers();
    source.InitMembers();
}

// ---- Palette

RGBQUAD* CRasterImage::pPaletteEntries() {
    // biClrUsed is 0 at 24 bits, where no palette lies between header and rows. bApplyLookupTable
    // relies on the null to pick its 24-bit path.
    if (bIsEmpty() || m_header.biClrUsed == 0) return nullptr;
    return reinterpret_cast<RGBQUAD*>(m_block.data() + sizeof(BITMAPINFOHEADER));
}

const RGBQUAD* CRasterImage::pPaletteEntries() const {
    return const_cast<CRasterImage*>(this)->pPaletteEntries();
}

RGBQUAD CRasterImage::GetPaletteEntry(uint32_t index) const {
    const RGBQUAD* entries = pPaletteEntries();
    return entries != nullptr && index < m_header.biClrUsed ? entries[index] : RGBQUAD{};
}

void CRasterImage::SetPaletteEntry(uint32_t index, RGBQUAD colour) {
    RGBQUAD* entries = pPaletteEntries();
    if (entries == nullptr || index >= m_header.biClrUsed) return;
    entries[index] = colour;
    InvalidateCache();
}

void CRasterImage::SetPaletteEntryRgb(uint32_t index, uint8_t red, uint8_t green, uint8_t blue) {
    SetPaletteEntry(index, RGBQUAD{blue, green, red, 0});
}

void CRasterImage::SetPaletteEntries(const RGBQUAD* colours, uint32_t count) {
    RGBQUAD* entries = pPaletteEntries();
    if (entries == nullptr || colours == nullptr) return;
    std::memcpy(entries, colours, std::min(count, m_header.biClrUsed) * sizeof(RGBQUAD));
    InvalidateCache();
}

void CRasterImage::SetGreyPalette() {
    const uint32_t count = m_header.biClrUsed;
    if (pPaletteEntries() == nullptr || count < 2) return;
    // The division is exact for the three palette sizes: steps of 255, 17 and 1 for 2, 16 and 256
    // entries.
    const uint32_t step = 255 / (count - 1);
    for (uint32_t i = 0; i < count; ++i) {
        const auto level = static_cast<uint8_t>(i * step);
        SetPaletteEntryRgb(i, level, level, level);
    }
}

void CRasterImage::SetStandardPalette() {
    const uint32_t* table = nullptr;
    if (nBitsPerPixel() == 4) table = kRasterStandardColours16;
    if (nBitsPerPixel() == 8) table = kRasterStandardColours256;
    if (table == nullptr || pPaletteEntries() == nullptr) return;
    for (uint32_t i = 0; i < m_header.biClrUsed; ++i)
        SetPaletteEntry(i, QuadOfRgb(table[i]));
}

// Remembers one colour and its index, which saves the search for runs of equal pixels. Being const
// yet writing the cache, it must not run on one image from two threads at once.
uint32_t CRasterImage::nNearestPaletteIndex(RGBQUAD colour) const {
    const RGBQUAD* entries = pPaletteEntries();
    if (entries == nullptr) return 0;
    // The key includes the fourth byte, though the distance leaves it out: the same RGB with
    // another alpha is searched again.
    const uint32_t key = nColourBits(colour);
    if (m_bCacheValid && m_nCachedColour == key) return m_nCachedIndex;
    m_nCachedColour = key;
    m_bCacheValid = true;
    // Above the largest distance, 3 * 255 * 255 = 195075, so the first entry replaces it. The
    // strict comparison below keeps the earlier of equally near entries.
    int32_t best = 200000;
    uint32_t bestIndex = 0;
    for (uint32_t i = 0; i < m_header.biClrUsed; ++i) {
        const int32_t red = int32_t{entries[i].rgbRed} - colour.rgbRed;
        const int32_t green = int32_t{entries[i].rgbGreen} - colour.rgbGreen;
        const int32_t blue = int32_t{entries[i].rgbBlue} - colour.rgbBlue;
        const int32_t distance = red * red + green * green + blue * blue;
        if (distance == 0) {
            bestIndex = i;
            break;
        }
        if (distance < best) {
            best = distance;
            bestIndex = i;
        }
    }
    m_nCachedIndex = bestIndex;
    return bestIndex;
}

// ---- Pixels

bool CRasterImage::bContainsPoint(int32_t x, int32_t y) const {
    return x >= 0 && x < nWidth() && y >= 0 && y < nHeight();
}

uint32_t CRasterImage::nIndexAtUnchecked(int32_t x, int32_t y) const {
    const uint8_t* row = pRow(y);
    switch (nBitsPerPixel()) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1;
        case 4:
            return (x & 1) != 0 ? row[x >> 1] & 0x0F : row[x >> 1] >> 4;
        case 8:
            return row[x];
        default:
            return 0;
    }
}

uint32_t CRasterImage::nIndexAt(int32_t x, int32_t y) const {
    if (bIsEmpty() || m_header.biClrUsed == 0) return 0;
    // Outside: the index of pixel (0, 0), as GetColourAt answers its colour.
    if (!bContainsPoint(x, y)) return nIndexAtUnchecked(0, 0);
    return nIndexAtUnchecked(x, y);
}

void CRasterImage::SetIndexAt(int32_t x, int32_t y, uint32_t index) {
    if (bIsEmpty() || !bContainsPoint(x, y)) return;
    uint8_t* row = pRow(y);
    switch (nBitsPerPixel()) {
        case 1: {
            // Bit 7 is the leftmost pixel: x = 10 selects mask 0x20 of byte 1.
            const auto mask = static_cast<uint8_t>(0x80 >> (x & 7));
            row[x >> 3] =
                static_cast<uint8_t>((index & 1) != 0 ? row[x >> 3] | mask : row[x >> 3] & ~mask);
            break;
        }
        case 4: {
            // Two pixels share the byte, so the other nibble is kept: writing 9 at an even x turns
            // 0x35 into 0x95.
            uint8_t& byte = row[x >> 1];
            byte = (x & 1) != 0 ? static_cast<uint8_t>((byte & 0xF0) | (index & 0x0F))
                                : static_cast<uint8_t>((byte & 0x0F) | ((index & 0x0F) << 4));
            break;
        }
        case 8:
            row[x] = static_cast<uint8_t>(index);
            break;
        default:
            break;
    }
}

RGBQUAD CRasterImage::GetColourAtUnchecked(int32_t x, int32_t y) const {
    RGBQUAD colour{};
    if (nBitsPerPixel() == 24) {
        const uint8_t* pixel = pRow(y) + size_t(x) * 3;
        colour = RGBQUAD{pixel[0], pixel[1], pixel[2], 0};
    } else {
        colour = GetPaletteEntry(nIndexAtUnchecked(x, y));
    }
    if (bHasAlphaPlane()) colour.rgbReserved = m_alpha[nAlphaOffset(x, y)];
    return colour;
}

RGBQUAD CRasterImage::GetColourAt(int32_t x, int32_t y) const {
    if (bIsEmpty()) return RGBQUAD{};
    if (!bContainsPoint(x, y)) return GetColourAtUnchecked(0, 0);
    return GetColourAtUnchecked(x, y);
}

void CRasterImage::SetColourAt(int32_t x, int32_t y, RGBQUAD colour, bool setAlpha) {
    if (bIsEmpty() || !bContainsPoint(x, y)) return;
    if (nBitsPerPixel() == 24) {
        uint8_t* pixel = pRow(y) + size_t(x) * 3;
        pixel[0] = colour.rgbBlue;
        pixel[1] = colour.rgbGreen;
        pixel[2] = colour.rgbRed;
    } else {
        SetIndexAt(x, y, nNearestPaletteIndex(colour));
    }
    if (setAlpha && bHasAlphaPlane()) m_alpha[nAlphaOffset(x, y)] = colour.rgbReserved;
}

// A COLORREF keeps red in its low byte, so the channels are reordered; the alpha plane is left
// alone.
void CRasterImage::SetColourRefAt(int32_t x, int32_t y, COLORREF colour) {
    SetColourAt(x, y, RGBQUAD{uint8_t(colour >> 16), uint8_t(colour >> 8), uint8_t(colour), 0},
                false);
}

// Weights run from 0 (old colour) to 1 (new colour); outside that range the mix can leave the byte
// and wrap. The fourth byte is taken from the given colour, not mixed.
void CRasterImage::BlendColourAt(int32_t x, int32_t y, RGBQUAD colour, float weight,
                                 bool setAlpha) {
    if (bIsEmpty() || !bContainsPoint(x, y)) return;
    // Fixed point in 256ths: weight 0.25 gives d = 64, and mixing 100 with 200 gives (100 * 192 +
    // 200 * 64) >> 8 = 125.
    const auto d = static_cast<int32_t>(weight * 256);
    const RGBQUAD old = GetColourAtUnchecked(x, y);
    const auto mix = [d](uint8_t from, uint8_t to) {
        return static_cast<uint8_t>((from * (256 - d) + to * d) >> 8);
    };
    RGBQUAD blended{mix(old.rgbBlue, colour.rgbBlue), mix(old.rgbGreen, colour.rgbGreen),
                    mix(old.rgbRed, colour.rgbRed), colour.rgbReserved};
    SetColourAt(x, y, blended, setAlpha);
}

// Checks the depth but not the point, which the caller must keep inside the image.
uint8_t* CRasterImage::pPixelAddress(int32_t x, int32_t y) {
    if (bIsEmpty() || nBitsPerPixel() != 24) return nullptr;
    return pRow(y) + size_t(x) * 3;
}

const uint8_t* CRasterImage::pPixelAddress(int32_t x, int32_t y) const {
    return const_cast<CRasterImage*>(this)->pPixelAddress(x, y);
}

// ---- Alpha plane

uint8_t* CRasterImage::pCreateAlphaPlane() {
    FreeAlphaPlane();
    if (bIsEmpty()) return nullptr;
    try {
        m_alpha.assign(size_t(nWidth()) * size_t(nHeight()), 0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return m_alpha.data();
}

// Needs equal widths, as the planes are copied as one run of bytes. Heights may differ: the rows
// both have are copied from the bottom up, and those above them stay 0 in a new plane or keep
// their old values in an existing one.
bool CRasterImage::bCopyAlphaPlane(const CRasterImage& source) {
    if (!source.bHasAlphaPlane() || source.nWidth() != nWidth() || bIsEmpty()) return false;
    if (!bHasAlphaPlane() && pCreateAlphaPlane() == nullptr) return false;
    const size_t bytes = std::min(m_alpha.size(), source.m_alpha.size());
    std::memcpy(m_alpha.data(), source.m_alpha.data(), bytes);
    return true;
}

void CRasterImage::SetAlphaAt(int32_t x, int32_t y, uint8_t value) {
    if (uint8_t* at = pAlphaAddress(x, y)) *at = value;
}

uint8_t CRasterImage::nAlphaAt(int32_t x, int32_t y) const {
    const uint8_t* at = const_cast<CRasterImage*>(this)->pAlphaAddress(x, y);
    return at != nullptr ? *at : 0;
}

uint8_t* CRasterImage::pAlphaAddress(int32_t x, int32_t y) {
    if (!bHasAlphaPlane() || !bContainsPoint(x, y)) return nullptr;
    return &m_alpha[nAlphaOffset(x, y)];
}

bool CRasterImage::bPaletteHasAlpha() const {
    const RGBQUAD* entries = pPaletteEntries();
    if (entries == nullptr) return false;
    return std::any_of(entries, entries + m_header.biClrUsed,
                       [](const RGBQUAD& entry) { return entry.rgbReserved != 0; });
}

// Reverses the row order of the alpha plane alone; the pixel rows are not touched.
bool CRasterImage::bFlipAlphaPlane() {
    if (!bHasAlphaPlane()) return false;
    const auto width = size_t(nWidth());
    std::vector<uint8_t> flipped(m_alpha.size());
    for (int32_t y = 0; y < nHeight(); ++y) {
        std::memcpy(&flipped[nAlphaOffset(0, nHeight() - 1 - y)], &m_alpha[nAlphaOffset(0, y)],
                    width);
    }
    m_alpha.swap(flipped);
    return true;
}

bool CRasterImage::bMirrorAlphaPlane() {
    if (!bHasAlphaPlane()) return false;
    const auto width = size_t(nWidth());
    for (size_t at = 0; at < m_alpha.size(); at += width)
        std::reverse(m_alpha.begin() + at, m_alpha.begin() + at + width);
    return true;
}

// ---- Conversions

bool CRasterImage::bApplyLookupTable(const uint8_t* table) {
    if (bIsEmpty() || table == nullptr) return false;
    if (RGBQUAD* entries = pPaletteEntries()) {
        for (uint32_t i = 0; i < m_header.biClrUsed; ++i) {
            entries[i].rgbBlue = table[entries[i].rgbBlue];
            entries[i].rgbGreen = table[entries[i].rgbGreen];
            entries[i].rgbRed = table[entries[i].rgbRed];
        }
        // The entries were written through the pointer, bypassing SetPaletteEntry, so the cache is
        // dropped here.
        InvalidateCache();
        return true;
    }
    for (uint8_t* byte = m_pRows; byte != m_pRows + nImageSize(); ++byte)
        *byte = table[*byte];
    return true;
}

// Source row 0 becomes the bottom row. Arguments refused before Create leave the current image
// alone, but from Create on a failure leaves it empty. The pixels must not lie in this image's own
// buffers, which Create frees before they are read.
bool CRasterImage::bCreateFromPixels(const void* pixels, int32_t width, int32_t height,
                                     int32_t bitsPerPixel, int32_t bytesPerSourceRow) {
    if (pixels == nullptr) return false;
    if (bitsPerPixel != 1 && bitsPerPixel != 4 && bitsPerPixel != 8 && bitsPerPixel != 24 &&
        bitsPerPixel != 32)
        return false;
    const int64_t sourceRowBytes = bytesPerSourceRow;
    // 32-bit rows are read whole: a shorter row would be read past its end.
    if (sourceRowBytes < 0 || (bitsPerPixel == 32 && sourceRowBytes < int64_t{width} * 4))
        return false;
    if (Create(width, height, bitsPerPixel) == nullptr) return false;
    if (bitsPerPixel < 24) SetGreyPalette();
    // Create has made this a 24-bit image, so the fourth byte of each source pixel needs the
    // plane.
    if (bitsPerPixel == 32 && pCreateAlphaPlane() == nullptr) {
        FreeBuffers();
        return false;
    }
    const auto* source = static_cast<const uint8_t*>(pixels);
    for (int32_t y = 0; y < height; ++y, source += sourceRowBytes) {
        uint8_t* row = pRow(y);
        if (bitsPerPixel == 32) {
            uint8_t* alpha = &m_alpha[nAlphaOffset(0, y)];
            for (int32_t x = 0; x < width; ++x) {
                std::memcpy(row + size_t(x) * 3, source + size_t(x) * 4, 3);
                alpha[x] = source[size_t(x) * 4 + 3];
            }
        } else {
            // A shorter source row leaves the rest of the zeroed row at 0; the excess of a longer
            // one is skipped by the pointer step.
            std::memcpy(row, source, std::min<size_t>(m_nRowBytes, size_t(sourceRowBytes)));
        }
    }
    return true;
}
