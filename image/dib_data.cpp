/*
 * Keeps the header, rows, mask plane and palette of one raster picture, and compares and copies
 * such blocks. Each block is taken over together with its byte count, and comparing and copying
 * clip to those counts, because header fields can describe more than is stored. Setting the rows
 * forgets the mask plane, so the mask offset has to be set after them. A duplicate gets a rebuilt
 * 40-byte header and its own identity.
 */
#include "image/dib_data.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "image/dib_geometry.h"
#include "platform/win32/gdi.h"
#include "platform/win32/kernel.h"

namespace {

bool bIsUncompressed(const BITMAPINFOHEADER& header) {
    return header.biCompression == BI_RGB || header.biCompression == BI_BITFIELDS;
}

// Bytes of pixel rows a block holds for its header: from the geometry for uncompressed rows,
// else the header's image size; never more than the block holds.
uint64_t nHeldPixelBytes(const BITMAPINFOHEADER& header, uint64_t bitsBytes) {
    const uint64_t rows = bIsUncompressed(header) ? nDibPixelBytes(header) : header.biSizeImage;
    return std::min(rows, bitsBytes);
}

}  // namespace

uint64_t nNewDibDataId() {
    const uint64_t seconds = static_cast<uint32_t>(std::time(nullptr));
    // The shift keeps the low 16 bits of the random number and the tick count fills the other
    // half, so blocks made within one second still tend to differ.
    const uint32_t low = (static_cast<uint32_t>(std::rand()) << 16) | (GetTickCount() & 0xFFFF);
    return (seconds << 32) | low;
}

const uint8_t* pDibTableBytes(const BITMAPINFO* header, uint64_t headerBytes, uint64_t* bytes) {
    *bytes = 0;
    if (!header || headerBytes < sizeof(BITMAPINFOHEADER)) return nullptr;
    // A biSize below 40 is raised to 40, so the table never starts inside the basic header. A
    // 124-byte header in a block of 1148 bytes gives start 124 and 1024 table bytes.
    const uint64_t start = std::max<uint64_t>(header->bmiHeader.biSize, sizeof(BITMAPINFOHEADER));
    if (start >= headerBytes) return nullptr;
    *bytes = headerBytes - start;
    return reinterpret_cast<const uint8_t*>(header) + start;
}

CDibData::CDibData() : m_nId(nNewDibDataId()) {}

CDibData::~CDibData() {
    if (m_hPalette) DeleteObject(m_hPalette);
}

void CDibData::SetHeader(CByteBlock header, uint64_t bytes) {
    // A non-null pGetHeader therefore means that 40 header bytes can be read, which its users rely
    // on without asking for the count.
    if (!header || bytes < sizeof(BITMAPINFOHEADER)) {
        m_header.reset();
        m_nHeaderBytes = 0;
        return;
    }
    m_header = std::move(header);
    m_nHeaderBytes = bytes;
}

void CDibData::SetBits(CByteBlock bits, uint64_t bytes) {
    m_bits = std::move(bits);
    m_nBitsBytes = m_bits ? bytes : 0;
    m_nMaskOffset = kNoMask;
    m_bMaskUsesMainHeader = false;
}

void CDibData::SetMaskPlane(uint64_t offset, bool usesMainHeader) {
    // The offset is checked against the rows held now, so SetBits must come first; with no rows,
    // no offset is accepted.
    m_nMaskOffset = offset < m_nBitsBytes ? offset : kNoMask;
    m_bMaskUsesMainHeader = usesMainHeader;
}

uint8_t* CDibData::pGetMaskPlane() const {
    return bHasMaskPlane() ? m_bits.get() + m_nMaskOffset : nullptr;
}

uint8_t* CDibData::pGetMaskBits() const {
    // The offset is checked on reading, not when SetMaskHeader stores it; one outside the block
    // gives null.
    return m_maskHeader && m_nMaskBitsOffset < m_nMaskHeaderBytes
               ? m_maskHeader.get() + m_nMaskBitsOffset
               : nullptr;
}

void CDibData::SetMaskHeader(CByteBlock block, uint64_t bytes, uint64_t bitsOffset) {
    m_maskHeader = std::move(block);
    m_nMaskHeaderBytes = m_maskHeader ? bytes : 0;
    m_nMaskBitsOffset = bitsOffset;
}

void CDibData::SetPalette(HPALETTE palette) {
    // Setting the palette already held must not delete it, since the handle stays in use.
    if (m_hPalette && m_hPalette != palette) DeleteObject(m_hPalette);
    m_hPalette = palette;
}

bool CDibData::bEquals(const CImageData* other) const {
    if (!other || other->nGetKind() != nGetKind()) return false;
    const auto& that = static_cast<const CDibData&>(*other);
    const BITMAPINFO* mine = pGetHeader();
    const BITMAPINFO* theirs = that.pGetHeader();
    // A block without a header or rows equals nothing, not even itself.
    if (!mine || !theirs || !m_bits || !that.m_bits) return false;
    const BITMAPINFOHEADER& a = mine->bmiHeader;
    const BITMAPINFOHEADER& b = theirs->bmiHeader;
    if (a.biWidth != b.biWidth || a.biHeight != b.biHeight || a.biPlanes != b.biPlanes ||
        a.biBitCount != b.biBitCount || a.biCompression != b.biCompression) {
        return false;
    }
    uint64_t tableA = 0;
    uint64_t tableB = 0;
    const uint8_t* colorsA = pDibTableBytes(mine, m_nHeaderBytes, &tableA);
    const uint8_t* colorsB = pDibTableBytes(theirs, that.m_nHeaderBytes, &tableB);
    // The 12 extra bytes take in the three BI_BITFIELDS masks, and the minimum keeps the
    // comparison inside both blocks: a full 8-bit table asks for 1024 + 12 bytes and is clipped to
    // 1024 when no more is stored. A missing table counts 0 bytes, so memcmp never gets its null
    // pointer.
    const uint64_t table = std::min({tableA, tableB, nDibColorTableBytes(&a) + 12});
    if (table != 0 && std::memcmp(colorsA, colorsB, table) != 0) return false;
    const uint64_t bytesA = nHeldPixelBytes(a, m_nBitsBytes);
    const uint64_t bytesB = nHeldPixelBytes(b, that.m_nBitsBytes);
    // Equal, non-zero lengths are required, so the comparison below stays within both row blocks.
    if (bytesA == 0 || bytesA != bytesB) return false;
    return std::memcmp(m_bits.get(), that.m_bits.get(), bytesA) == 0;
}

CImageData* CDibData::pDuplicate() const {
    const BITMAPINFO* source = pGetHeader();
    if (!source || !m_bits) return nullptr;
    const BITMAPINFOHEADER& info = source->bmiHeader;
    const uint64_t pixelBytes = nHeldPixelBytes(info, m_nBitsBytes);
    if (pixelBytes == 0) return nullptr;

    // Header: 40 bytes and the 2^bits colour entries of a palette image, the three masks of
    // BI_BITFIELDS (kept at offset 40 by every header version), or one zeroed entry.
    const uint16_t bits = info.biBitCount;
    const bool palette = bits >= 1 && bits <= 8;
    const bool masks = info.biCompression == BI_BITFIELDS && !palette;
    // For 4 bits, 4 << 4 gives 64 bytes, which is 16 entries of 4 bytes.
    const uint64_t tableBytes = palette ? (uint64_t{4} << bits) : (masks ? 12 : 4);
    const uint64_t headerBytes = sizeof(BITMAPINFOHEADER) + tableBytes;
    CByteBlock header = pAllocBytes(headerBytes, true);
    if (!header) return nullptr;
    std::memcpy(header.get(), &info, sizeof(BITMAPINFOHEADER));
    // Whatever a longer header held after its first 40 bytes is dropped, so biSize must say 40, or
    // readers would look for the table too far into the block.
    reinterpret_cast<BITMAPINFOHEADER*>(header.get())->biSize = sizeof(BITMAPINFOHEADER);
    if (palette) {
        uint64_t held = 0;
        const uint8_t* table = pDibTableBytes(source, m_nHeaderBytes, &held);
        // A short table is copied as far as it goes; the remaining entries stay zero from the
        // allocation.
        if (table) std::memcpy(header.get() + 40, table, std::min(held, tableBytes));
    } else if (masks && m_nHeaderBytes >= 52) {
        std::memcpy(header.get() + 40, m_header.get() + 40, 12);
    }

    // Rows, then the mask plane when there is one, copied in one block.
    uint64_t copyBytes = pixelBytes;
    if (bHasMaskPlane()) {
        const BITMAPINFO* maskHeader = pGetMaskHeader();
        const uint16_t maskBits = maskHeader ? maskHeader->bmiHeader.biBitCount : 1;
        const uint16_t maskPlanes = maskHeader ? maskHeader->bmiHeader.biPlanes : 1;
        const uint64_t height = m_nHeight < 0 ? -int64_t{m_nHeight} : m_nHeight;
        const uint64_t maskBytes =
            height * static_cast<uint64_t>(nDibStride(m_nWidth, maskBits, maskPlanes));
        // The copy ends with the rows or with the mask, whichever is later, but never past the
        // source block. A 32 x 32 picture of 24 bits has 3072 row bytes; a 1-bit mask at offset
        // 3072 adds 4 x 32, so 3200 bytes are copied.
        copyBytes = std::min(m_nBitsBytes, std::max(copyBytes, m_nMaskOffset + maskBytes));
    }
    CByteBlock rows = pAllocBytes(copyBytes, false);
    if (!rows) return nullptr;
    std::memcpy(rows.get(), m_bits.get(), copyBytes);

    CDibData* copy = new (std::nothrow) CDibData();
    if (!copy) return nullptr;
    copy->SetSize(m_nWidth, m_nHeight);
    copy->SetHeader(std::move(header), headerBytes);
    copy->SetBits(std::move(rows), copyBytes);
    // This must follow SetBits, which forgets the mask and sets the byte count that the offset is
    // checked against.
    if (bHasMaskPlane()) copy->SetMaskPlane(m_nMaskOffset, m_bMaskUsesMainHeader);
    copy->SetPremultiplied(m_bPremultiplied);
    return copy;
}
