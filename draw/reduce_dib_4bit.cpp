#include "draw/reduce_dib_4bit.h"

#include <array>
#include <cstring>
#include <new>
#include <vector>

#include "draw/dib_colour_table.h"
#include "draw/standard_palette16.h"
#include "platform/win32/gdi_types.h"
#include "platform/win32/global_memory.h"

namespace {

constexpr uint64_t kHeaderBytes = sizeof(BITMAPINFOHEADER);
constexpr uint64_t kMaskBytes = 3 * sizeof(DWORD);
constexpr uint64_t kPaletteBytes = sizeof(kStandardPalette16);

// Unlocks the block on every way out.
class CBlockLock {
public:
    explicit CBlockLock(HGLOBAL block)
        : m_hBlock(block), m_pData(static_cast<uint8_t*>(GlobalLock(block))) {}
    ~CBlockLock() { Unlock(); }
    CBlockLock(const CBlockLock&) = delete;
    CBlockLock& operator=(const CBlockLock&) = delete;

    uint8_t* pData() const { return m_pData; }
    void Unlock() {
        if (m_pData != nullptr) GlobalUnlock(m_hBlock);
        m_pData = nullptr;
    }

private:
    HGLOBAL m_hBlock;
    uint8_t* m_pData;
};

// Where the parts of the source lie, every size checked against the block.
struct STSourceLayout {
    BITMAPINFOHEADER header;
    uint64_t width;
    uint64_t height;
    uint64_t tableEntries;  // colour-table entries present in the block
    uint64_t masksOffset;
    uint64_t rowsOffset;
    uint64_t rowBytes;
    bool bitfields;
};

bool bReadLayout(const uint8_t* block, uint64_t blockBytes, STSourceLayout* layout) {
    if (blockBytes < kHeaderBytes) return false;
    BITMAPINFOHEADER header;
    std::memcpy(&header, block, sizeof(header));
    if (header.biSize != kHeaderBytes) return false;
    if (header.biBitCount != 8 && header.biBitCount != 24) return false;
    if (header.biCompression != BI_RGB && header.biCompression != BI_BITFIELDS) return false;
    if (header.biWidth <= 0 || header.biHeight == 0) return false;
    layout->header = header;
    layout->width = static_cast<uint64_t>(header.biWidth);
    layout->height = header.biHeight < 0 ? static_cast<uint64_t>(-int64_t{header.biHeight})
                                         : static_cast<uint64_t>(header.biHeight);
    layout->bitfields = header.biCompression == BI_BITFIELDS;
    const uint64_t tableBytes = nDibColourTableSize(&header);
    layout->tableEntries = tableBytes / sizeof(RGBQUAD);
    layout->masksOffset = kHeaderBytes + tableBytes;
    layout->rowsOffset = layout->masksOffset + (layout->bitfields ? kMaskBytes : 0);
    const uint64_t pixelBytes = header.biBitCount == 8 ? layout->width : layout->width * 3;
    layout->rowBytes = (pixelBytes + 3) & ~uint64_t{3};
    // rowBytes < 2^33 and height <= 2^31: the product cannot wrap.
    if (layout->rowsOffset > blockBytes) return false;
    return layout->rowBytes * layout->height <= blockBytes - layout->rowsOffset;
}

// Builds the whole 4-bit DIB; false when the memory for it cannot be had.
bool bBuildReduced(const uint8_t* block, const STSourceLayout& source,
                   std::vector<uint8_t>* reduced) {
    const uint64_t rowBytes = ((source.width * 4 + 7) / 8 + 3) & ~uint64_t{3};
    const uint64_t rowsOffset = kHeaderBytes + kPaletteBytes + (source.bitfields ? kMaskBytes : 0);
    const uint64_t imageBytes = rowBytes * source.height;
    if (imageBytes > 0xFFFFFFFFu) return false;  // biSizeImage would not hold it
    try {
        reduced->assign(rowsOffset + imageBytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    uint8_t* out = reduced->data();

    BITMAPINFOHEADER header = source.header;
    header.biBitCount = 4;
    header.biClrUsed = 0;
    header.biSizeImage = static_cast<DWORD>(imageBytes);
    std::memcpy(out, &header, sizeof(header));
    std::memcpy(out + kHeaderBytes, kStandardPalette16, kPaletteBytes);
    if (source.bitfields) {
        std::memcpy(out + kHeaderBytes + kPaletteBytes, block + source.masksOffset, kMaskBytes);
    }

    // An 8-bit source maps through its own table once per index; an index past the table the
    // block holds reads as black.
    std::array<uint8_t, 256> indexMap{};
    if (source.header.biBitCount == 8) {
        const uint8_t* table = block + kHeaderBytes;
        for (uint64_t i = 0; i < 256 && i < source.tableEntries; ++i) {
            const uint8_t* entry = table + i * sizeof(RGBQUAD);  // blue, green, red, 0
            indexMap[i] =
                static_cast<uint8_t>(nNearestStandardColour16(entry[2], entry[1], entry[0]));
        }
    }

    for (uint64_t row = 0; row < source.height; ++row) {
        const uint8_t* in = block + source.rowsOffset + row * source.rowBytes;
        uint8_t* packed = out + rowsOffset + row * rowBytes;
        for (uint64_t x = 0; x < source.width; ++x) {
            uint8_t index;
            if (source.header.biBitCount == 8) {
                index = indexMap[in[x]];
            } else {
                const uint8_t* pixel = in + x * 3;  // blue, green, red
                index =
                    static_cast<uint8_t>(nNearestStandardColour16(pixel[2], pixel[1], pixel[0]));
            }
            // The first pixel of a pair in the high nibble; an odd last pixel leaves 0 low.
            packed[x / 2] |= (x % 2 == 0) ? static_cast<uint8_t>(index << 4) : index;
        }
    }
    return true;
}

}  // namespace

HGLOBAL ReduceGlobalDibTo4Bit(HGLOBAL dib, int targetBitsPerPixel) {
    if (targetBitsPerPixel != 4) return dib;
    // The reduced DIB is built apart, then written while the block is at least as large as
    // both: a block that shrinks afterwards already holds it, and one that must grow is grown
    // first. Whatever step fails, the block holds one whole DIB, old or new.
    std::vector<uint8_t> reduced;
    SIZE_T blockBytes = 0;
    {
        CBlockLock lock(dib);
        if (lock.pData() == nullptr) return dib;
        blockBytes = GlobalSize(dib);
        STSourceLayout layout{};
        if (!bReadLayout(lock.pData(), blockBytes, &layout)) return dib;
        if (!bBuildReduced(lock.pData(), layout, &reduced)) return dib;
        if (reduced.size() <= blockBytes) {
            std::memcpy(lock.pData(), reduced.data(), reduced.size());
            lock.Unlock();
            const HGLOBAL shrunk = GlobalReAlloc(dib, reduced.size(), GMEM_MOVEABLE);
            // Not shrunk: the whole reduced DIB is there, with spare bytes after it.
            return shrunk != nullptr ? shrunk : dib;
        }
    }
    const HGLOBAL grown = GlobalReAlloc(dib, reduced.size(), GMEM_MOVEABLE);
    if (grown == nullptr) return dib;
    CBlockLock lock(grown);
    // Not locked: the source DIB is still whole, with spare bytes after it.
    if (lock.pData() != nullptr) std::memcpy(lock.pData(), reduced.data(), reduced.size());
    return grown;
}
