// CDibData: the shared data block of a raster image: a BITMAPINFO header with its colour
// table, the pixel rows (bottom-up as in a DIB, or top-down for a negative height) and, for
// icons, an AND mask plane after the rows in the same block. Clones of an image share one
// block; its identity tells decodings apart.
#pragma once

#include <cstdint>

#include "image/byte_block.h"
#include "image/image_data.h"
#include "platform/win32/gdi_types.h"

class CDibData final : public CImageData {
public:
    CDibData();

    // True when both blocks show the same picture: width, height, planes, bit count and
    // compression, colour table and pixel rows equal, compared within what both blocks hold.
    bool bEquals(const CImageData* other) const override;
    int32_t nGetKind() const override { return kImageDataDib; }
    uint64_t nGetId() const override { return m_nId; }
    // A new block (new identity) with a 40-byte header, its colour table or masks, and a copy
    // of the rows and the mask plane; null without a header or rows.
    CImageData* pDuplicate() const override;

    // ---- Geometry.
    int32_t nGetWidth() const { return m_nWidth; }
    int32_t nGetHeight() const { return m_nHeight; }
    void SetSize(int32_t width, int32_t height) {
        m_nWidth = width;
        m_nHeight = height;
    }

    // ---- Header: a BITMAPINFOHEADER and what follows it in the same block.
    BITMAPINFO* pGetHeader() const { return reinterpret_cast<BITMAPINFO*>(m_header.get()); }
    uint64_t nGetHeaderBytes() const { return m_nHeaderBytes; }
    // Takes the block (at least 40 bytes, else it is dropped and the header cleared).
    void SetHeader(CByteBlock header, uint64_t bytes);

    // ---- Pixel rows (and the mask plane after them).
    uint8_t* pGetBits() const { return m_bits.get(); }
    uint64_t nGetBitsBytes() const { return m_nBitsBytes; }
    // Takes the block; the mask plane is forgotten.
    void SetBits(CByteBlock bits, uint64_t bytes);
    // The mask plane at `offset` bytes into the rows block (from the block's end: none).
    void SetMaskPlane(uint64_t offset, bool usesMainHeader);
    uint8_t* pGetMaskPlane() const;
    bool bHasMaskPlane() const { return m_nMaskOffset != kNoMask; }
    bool bMaskUsesMainHeader() const { return m_bMaskUsesMainHeader; }

    // ---- Captured 1-bit mask: header and bits in one block.
    BITMAPINFO* pGetMaskHeader() const { return reinterpret_cast<BITMAPINFO*>(m_maskHeader.get()); }
    uint8_t* pGetMaskBits() const;
    void SetMaskHeader(CByteBlock block, uint64_t bytes, uint64_t bitsOffset);

    HPALETTE hGetPalette() const { return m_hPalette; }
    // Takes the palette; the previous one is deleted.
    void SetPalette(HPALETTE palette);

    // ---- Alpha: whether 32-bit rows hold colours premultiplied by their alpha (what the
    // decoders and GDI's alpha bitmaps give) or straight ones (what files and pixel edits use).
    bool bIsPremultiplied() const { return m_bPremultiplied; }
    void SetPremultiplied(bool premultiplied) { m_bPremultiplied = premultiplied; }

private:
    ~CDibData() override;

    static constexpr uint64_t kNoMask = UINT64_MAX;

    HPALETTE m_hPalette = nullptr;
    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    CByteBlock m_header;
    uint64_t m_nHeaderBytes = 0;
    CByteBlock m_bits;
    uint64_t m_nBitsBytes = 0;
    uint64_t m_nMaskOffset = kNoMask;
    bool m_bMaskUsesMainHeader = false;
    bool m_bPremultiplied = false;
    CByteBlock m_maskHeader;
    uint64_t m_nMaskHeaderBytes = 0;
    uint64_t m_nMaskBitsOffset = 0;
    uint64_t m_nId;
};

// A new identity: the time in seconds in the high word, a random number and the tick count
// in the low word.
uint64_t nNewDibDataId();

// The colour table (or the three BI_BITFIELDS masks) of a header block: the bytes after the
// header as stored, clipped to the block. Null when there are none.
const uint8_t* pDibTableBytes(const BITMAPINFO* header, uint64_t headerBytes, uint64_t* bytes);
