#include "codecs/bmp_codec.h"

#include <algorithm>
#include <cstring>

#include "codecs/bmp_rle.h"
#include "codecs/stream_probe.h"
#include "foundation/stream_holder.h"
#include "foundation/xstring.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "image/image_info_text.h"
#include "image/image_types.h"

namespace {

constexpr uint16_t kFileMagic = 0x4D42;  // "BM"
constexpr uint32_t kFileHeaderBytes = 14;
// Bytes a file may hold beyond the largest decodable pixel rows (headers, tables, profiles).
constexpr uint64_t kMaxFileSlack = 0x100000;
// Rows above this size must come with at least 1/kMaxExpansion of their bytes in the file
// (RLE runs expand at most 127 times, plain rows not at all).
constexpr uint64_t kMinRowsForDataCheck = 0x1000000;  // 16 MB
constexpr uint64_t kMaxExpansion = 256;

bool bIsKnownHeaderSize(uint32_t size) {
    return size == 12 || size == 36 || size == 40 || size == 108 || size == 124;
}

// The first "BM" in `bytes` at a position p with p + 14 <= count, or -1.
int64_t nFindFileHeader(const uint8_t* bytes, int64_t count) {
    for (int64_t p = 0; p + kFileHeaderBytes <= count; ++p) {
        if (bytes[p] == 'B' && bytes[p + 1] == 'M') return p;
    }
    return -1;
}

// The fields of an info header of any version that decoding depends on.
struct STInfoFields {
    uint32_t nHeaderSize = 0;
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    uint16_t nPlanes = 0;
    uint16_t nBitCount = 0;
    uint32_t nCompression = 0;
    uint32_t nUsedColours = 0;
};

// False when the header is not one the decoder knows how to place in memory.
bool bReadInfoFields(const uint8_t* bytes, uint64_t size, STInfoFields& fields) {
    if (size < 4) return false;
    fields.nHeaderSize = nLe32(bytes);
    if (!bIsKnownHeaderSize(fields.nHeaderSize) || size < fields.nHeaderSize) return false;
    if (fields.nHeaderSize == 12) {
        fields.nWidth = nLe16(bytes + 4);
        fields.nHeight = nLe16(bytes + 6);
        fields.nPlanes = nLe16(bytes + 8);
        fields.nBitCount = nLe16(bytes + 10);
        return true;
    }
    fields.nWidth = static_cast<int32_t>(nLe32(bytes + 4));
    fields.nHeight = static_cast<int32_t>(nLe32(bytes + 8));
    fields.nPlanes = nLe16(bytes + 12);
    fields.nBitCount = nLe16(bytes + 14);
    fields.nCompression = nLe32(bytes + 16);
    fields.nUsedColours = nLe32(bytes + 32);
    return true;
}

// Geometry and coding the decoder can turn into plain DIB rows; everything else is refused.
bool bIsDecodable(const STInfoFields& f) {
    if (f.nWidth <= 0 || f.nHeight == 0 || f.nHeight == INT32_MIN || f.nPlanes != 1) return false;
    switch (f.nBitCount) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return false;
    }
    switch (f.nCompression) {
        case BI_RGB:
            break;
        case BI_RLE8:
            if (f.nBitCount != 8 || f.nHeight < 0) return false;
            break;
        case BI_RLE4:
            if (f.nBitCount != 4 || f.nHeight < 0) return false;
            break;
        case BI_BITFIELDS:
            // In the 36-byte OS/2 header, 3 is Huffman coding, not colour masks.
            if (f.nHeaderSize == 36 || (f.nBitCount != 16 && f.nBitCount != 32)) return false;
            break;
        default:
            return false;  // JPEG, PNG and the rest are not rows of pixels
    }
    const uint64_t height = f.nHeight < 0 ? -int64_t{f.nHeight} : f.nHeight;
    if (uint64_t(f.nWidth) * height > kMaxDibPixels) return false;
    const uint64_t rows = uint64_t(nDibStride(f.nWidth, f.nBitCount, 1)) * height;
    return rows <= kMaxDibBytes;
}

// Bytes of the colour table stored after a header, as a packed DIB lays them out.
uint64_t nStoredTableBytes(const STInfoFields& f) {
    const uint64_t entries = f.nUsedColours != 0 ? f.nUsedColours
                             : f.nBitCount <= 8  ? (uint64_t{1} << f.nBitCount)
                                                 : 0;
    return entries * (f.nHeaderSize == 12 ? 3 : 4);
}

}  // namespace

bool CCodecBmp::bMatchStream(CStreamHolder* stream, int32_t kind) {
    if (kind == kSourcePackedDib) return false;
    uint8_t head[218] = {};
    const int32_t read = nReadStreamHead(stream, head, sizeof(head));
    if (read < static_cast<int32_t>(kFileHeaderBytes)) return false;
    for (int32_t p = 0; p + 1 < read; ++p) {
        if (head[p] != 'B' || head[p + 1] != 'M') continue;
        return p + 18 <= read && bIsKnownHeaderSize(nLe32(head + p + 14));
    }
    return false;
}

bool CCodecBmp::bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) {
    if (!stream) return false;
    return kind == kSourcePackedDib ? bLoadPackedDib(stream, error)
                                    : bLoadFile(stream, error, true, false);
}

bool CCodecBmp::bLoadFile(CStreamHolder* stream, CXError* error, bool searchHeader,
                          bool arrayBase) {
    pNewDibData();
    const uint64_t start = stream->nGetPosition();
    uint8_t fileHeader[kFileHeaderBytes];
    uint32_t read = 0;
    if (!stream->bRead(fileHeader, kFileHeaderBytes, &read)) {
        CopyStreamError(stream, error);
        return false;
    }
    if (read < kFileHeaderBytes) return false;
    uint64_t headerPosition = start;
    if (nLe16(fileHeader) != kFileMagic) {
        // Junk before the header: the first "BM" in the first 214 bytes.
        uint8_t head[214];
        if (!searchHeader || !stream->bSeek(0, kSeekBegin)) return false;
        if (!stream->bRead(head, sizeof(head), &read)) {
            CopyStreamError(stream, error);
            return false;
        }
        const int64_t found = nFindFileHeader(head, read);
        if (found < 0 || !stream->bSeek(found, kSeekBegin)) return false;
        if (!stream->bRead(fileHeader, kFileHeaderBytes, &read)) {
            CopyStreamError(stream, error);
            return false;
        }
        if (read < kFileHeaderBytes) return false;
        headerPosition = static_cast<uint64_t>(found);
        // The "junk" may be the header of a bitmap array, whose offsets count from its start.
        if (found == kFileHeaderBytes && head[0] == 'B' && head[1] == 'A' &&
            nLe16(head + 2) == 40) {
            arrayBase = true;
        }
    }

    // Sizes count what the stream really has after the file header, whatever the file claims
    // its size is.
    const int64_t streamSize = stream->nGetSize();
    const uint64_t infoPosition = headerPosition + kFileHeaderBytes;
    if (streamSize < 0 || uint64_t(streamSize) <= infoPosition) return false;
    const uint64_t available = uint64_t(streamSize) - infoPosition;
    if (available > kMaxDibBytes + kMaxFileSlack) return false;
    // The pixel offset counts from the file header, or in a bitmap array from the array's
    // start (the stream's start).
    const uint64_t base = arrayBase ? 0 : headerPosition;
    const int64_t pixelStart = int64_t{nLe32(fileHeader + 10)} - int64_t(infoPosition - base);
    if (pixelStart < 0 || uint64_t(pixelStart) > available) return false;

    // Headers and tables first; the pixels are then read once, into their rows.
    CByteBlock head = pAllocBytes(uint64_t(pixelStart), false);
    if (!head) return false;
    if (!stream->bRead(head.get(), static_cast<uint32_t>(pixelStart), &read)) {
        CopyStreamError(stream, error);
        return false;
    }
    STPixelSource pixels;
    pixels.pStream = stream;
    pixels.pError = error;
    pixels.nBytes = available - uint64_t(pixelStart);
    return bDecode(head.get(), read, static_cast<uint64_t>(pixelStart), pixels);
}

bool CCodecBmp::bLoadPackedDib(CStreamHolder* stream, CXError* error) {
    pNewDibData();
    const int64_t size = stream->nGetSize();
    if (size <= 0 || uint64_t(size) > kMaxDibBytes + kMaxFileSlack) return false;
    CByteBlock buffer = pAllocBytes(uint64_t(size), false);
    if (!buffer) return false;
    uint32_t read = 0;
    if (!stream->bRead(buffer.get(), static_cast<uint32_t>(size), &read)) {
        CopyStreamError(stream, error);
        return false;
    }
    if (read != uint64_t(size)) return false;
    STInfoFields fields;
    if (!bReadInfoFields(buffer.get(), read, fields)) return false;
    const uint64_t masks = fields.nHeaderSize == 40 && fields.nCompression == BI_BITFIELDS ? 12 : 0;
    const uint64_t pixelStart = fields.nHeaderSize + masks + nStoredTableBytes(fields);
    if (pixelStart > read) return false;
    STPixelSource pixels;
    pixels.pBytes = buffer.get() + pixelStart;
    pixels.nBytes = read - pixelStart;
    return bDecode(buffer.get(), read, pixelStart, pixels);
}

bool CCodecBmp::bReadRows(const STPixelSource& source, uint8_t* rows, uint64_t rowBytes) {
    uint64_t copied = std::min(source.nBytes, rowBytes);
    if (source.pBytes) {
        std::memcpy(rows, source.pBytes, copied);
    } else {
        uint32_t read = 0;
        if (!source.pStream->bRead(rows, static_cast<uint32_t>(copied), &read)) {
            CopyStreamError(source.pStream, source.pError);
            return false;
        }
        copied = std::min<uint64_t>(copied, read);
    }
    std::memset(rows + copied, 0, rowBytes - copied);
    return true;
}

bool CCodecBmp::bDecode(const uint8_t* bytes, uint64_t size, uint64_t pixelStart,
                        const STPixelSource& source) {
    STInfoFields f;
    if (!bReadInfoFields(bytes, size, f) || !bIsDecodable(f)) return false;
    // The pixels follow the header (an offset into the header is damage) and lie in the data.
    if (pixelStart < f.nHeaderSize || pixelStart > size) return false;
    const bool masksAfterHeader = f.nHeaderSize == 40 && f.nCompression == BI_BITFIELDS;
    if (masksAfterHeader && pixelStart < 52) return false;

    // Header block: the 12- and 36-byte headers become 40-byte ones; the others are copied
    // as stored, with their masks and colour table, up to the pixels.
    const uint64_t colours = f.nBitCount <= 8 ? (uint64_t{1} << f.nBitCount) : 0;
    const bool converted = f.nHeaderSize == 12 || f.nHeaderSize == 36;
    const uint64_t tableStart = converted ? 40 : f.nHeaderSize + (masksAfterHeader ? 12 : 0);
    const uint64_t headerBytes = tableStart + 4 * colours;
    CByteBlock header = pAllocBytes(headerBytes, true);
    if (!header) return false;
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(header.get());
    const uint64_t tableEnd = std::min(pixelStart, size);  // bytes that may hold the table
    if (f.nHeaderSize == 12) {
        info->biSize = 40;
        info->biWidth = f.nWidth;
        info->biHeight = f.nHeight;
        info->biPlanes = f.nPlanes;
        info->biBitCount = f.nBitCount;
        const uint64_t entries = std::min<uint64_t>(colours, (tableEnd - 12) / 3);
        RGBQUAD* table = reinterpret_cast<RGBQUAD*>(header.get() + 40);
        for (uint64_t i = 0; i < entries; ++i) {
            const uint8_t* entry = bytes + 12 + 3 * i;
            table[i] = {entry[0], entry[1], entry[2], 0};
        }
    } else if (f.nHeaderSize == 36) {
        std::memcpy(header.get(), bytes, 36);
        info->biSize = 40;
        const uint64_t tableBytes = std::min<uint64_t>(4 * colours, tableEnd - 36);
        std::memcpy(header.get() + 40, bytes + 36, tableBytes);
    } else {
        std::memcpy(header.get(), bytes, std::min(headerBytes, tableEnd));
    }
    // Used colours: entries past the count are cleared, and the count never claims more
    // entries than the block holds.
    if (info->biClrUsed != 0 && info->biClrUsed < colours) {
        std::memset(header.get() + tableStart + 4 * info->biClrUsed, 0,
                    4 * (colours - info->biClrUsed));
    } else if (info->biClrUsed > colours) {
        info->biClrUsed = static_cast<DWORD>(colours);
    }
    if (info->biClrImportant > colours) info->biClrImportant = 0;

    // Rows; pixels the data does not reach are black (index 0).
    const int64_t height = f.nHeight < 0 ? -int64_t{f.nHeight} : f.nHeight;
    const int64_t stride = nDibStride(f.nWidth, f.nBitCount, 1);
    const uint64_t rowBytes = uint64_t(stride) * uint64_t(height);
    uint64_t pixelBytes = source.nBytes;
    // A large picture from almost no data is a damaged header, not a truncated file.
    if (rowBytes > kMinRowsForDataCheck && rowBytes / kMaxExpansion > pixelBytes) return false;
    // Plain rows are read in, and only what the data does not reach is cleared; RLE data is
    // expanded into cleared rows.
    const bool rle = f.nCompression == BI_RLE8 || f.nCompression == BI_RLE4;
    CByteBlock rows = pAllocBytes(rowBytes, rle);
    if (!rows) return false;
    CByteBlock rleBytes;
    const uint8_t* pixels = source.pBytes;
    if (!rle) {
        if (!bReadRows(source, rows.get(), rowBytes)) return false;
    } else if (!pixels) {
        rleBytes = pAllocBytes(pixelBytes, false);
        if (!rleBytes) return false;
        uint32_t read = 0;
        if (!source.pStream->bRead(rleBytes.get(), static_cast<uint32_t>(pixelBytes), &read)) {
            CopyStreamError(source.pStream, source.pError);
            return false;
        }
        pixels = rleBytes.get();
        pixelBytes = std::min<uint64_t>(pixelBytes, read);
    }

    CDibData* data = pGetDibData();
    if (!data) return false;
    data->SetHeader(std::move(header), headerBytes);
    data->SetBits(std::move(rows), rowBytes);
    data->SetSize(f.nWidth, f.nHeight);
    if (rle) {
        // Damaged RLE data keeps what was expanded before the damage.
        if (f.nCompression == BI_RLE8) {
            bExpandRle8(pixels, pixelBytes);
        } else {
            bExpandRle4(pixels, pixelBytes);
        }
        info->biCompression = BI_RGB;
        info->biSizeImage = static_cast<DWORD>(rowBytes);
    }
    const RECT sourceRect = {0, 0, f.nWidth, f.nHeight};
    SetSourceRect(&sourceRect);
    return true;
}

bool CCodecBmp::bExpandRle8(const uint8_t* data, uint64_t length) {
    CDibData* block = pGetDibData();
    if (!block || !block->pGetHeader() || !block->pGetBits()) return false;
    const BITMAPINFOHEADER& header = block->pGetHeader()->bmiHeader;
    const STRleTarget target = {block->pGetBits(), nDibStride(header.biWidth, 8, 1), header.biWidth,
                                header.biHeight < 0 ? -header.biHeight : header.biHeight};
    return bExpandRle8Into(target, data, length);
}

bool CCodecBmp::bExpandRle4(const uint8_t* data, uint64_t length) {
    CDibData* block = pGetDibData();
    if (!block || !block->pGetHeader() || !block->pGetBits()) return false;
    const BITMAPINFOHEADER& header = block->pGetHeader()->bmiHeader;
    const STRleTarget target = {block->pGetBits(), nDibStride(header.biWidth, 4, 1), header.biWidth,
                                header.biHeight < 0 ? -header.biHeight : header.biHeight};
    return bExpandRle4Into(target, data, length);
}

bool CCodecBmp::bGetInfo(CStreamHolder* stream, int32_t kind, CXError* error, SIZE* size,
                         int32_t* bits, CXString* text) {
    if (!stream) return false;
    uint32_t read = 0;
    if (kind != kSourcePackedDib) {
        uint8_t fileHeader[kFileHeaderBytes];
        if (!stream->bRead(fileHeader, kFileHeaderBytes, &read)) {
            CopyStreamError(stream, error);
            return false;
        }
        if (read < kFileHeaderBytes) return false;
        if (nLe16(fileHeader) != kFileMagic) {
            uint8_t head[214];
            if (!stream->bSeek(0, kSeekBegin)) return false;
            if (!stream->bRead(head, sizeof(head), &read)) {
                CopyStreamError(stream, error);
                return false;
            }
            const int64_t found = nFindFileHeader(head, read);
            if (found < 0 || !stream->bSeek(found + kFileHeaderBytes, kSeekBegin)) return false;
        }
    }
    uint8_t infoHeader[16] = {};
    if (!stream->bRead(infoHeader, sizeof(infoHeader), &read)) {
        CopyStreamError(stream, error);
        return false;
    }
    const uint32_t headerSize = read >= 4 ? nLe32(infoHeader) : 0;
    if (!bIsKnownHeaderSize(headerSize) || read < (headerSize == 12 ? 12u : 16u)) return false;
    int32_t width = 0;
    int32_t height = 0;
    int32_t bitCount = 0;
    if (headerSize == 12) {
        width = nLe16(infoHeader + 4);
        height = nLe16(infoHeader + 6);
        bitCount = nLe16(infoHeader + 10);
    } else {
        width = static_cast<int32_t>(nLe32(infoHeader + 4));
        height = static_cast<int32_t>(nLe32(infoHeader + 8));
        bitCount = nLe16(infoHeader + 14);
    }
    if (size) *size = {width, height};
    if (bits) *bits = bitCount;
    if (text) FormatImageInfoText(*text, 1086, width, height, bitCount);
    stream->bSeek(0, kSeekBegin);
    return true;
}
