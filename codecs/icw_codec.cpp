/*
 * Recognises and loads an icon stored as two bitmaps, where the leading "IBM" is the prefix byte
 * followed by the usual "BM". The first file header, info header and colour table are read one
 * after another from the running stream position, so the order of those reads matters. The load
 * then seeks to the mask rows and to the second bitmap behind them. In memory the order is
 * reversed: colour rows first, mask rows after. The new DIB data is filled only at the end, once
 * the checks have passed.
 */
#include "codecs/icw_codec.h"

#include <cstring>

#include "codecs/stream_probe.h"
#include "foundation/stream_holder.h"
#include "image/byte_block.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"

bool CCodecIcw::bMatchStream(CStreamHolder* stream) {
    // 19 bytes are the prefix, the 14-byte file header and the 4-byte size of the info header,
    // which therefore lies at offset 15. The loader is stricter about that size and takes only 12,
    // 36 or 40.
    uint8_t head[19] = {};
    const int32_t read = nReadStreamHead(stream, head, sizeof(head));
    if (read < 19) return false;
    return std::memcmp(head, "IBM", 3) == 0 && nLe32(head + 15) < 2048;
}

namespace {

constexpr uint32_t kIcwPrefix = 1;  // the 'I' before the bitmap file

// Reads exactly `size` bytes.
bool bReadAll(CStreamHolder* stream, void* buffer, uint32_t size) {
    uint32_t read = 0;
    return stream->bRead(buffer, size, &read) && read == size;
}

// Reads what comes (at most `size`); the rest of the buffer stays zero.
void ReadUpTo(CStreamHolder* stream, uint8_t* buffer, uint32_t size) {
    // A failed or short read is not reported; the missing rows keep the zeros of the caller's
    // buffer.
    uint32_t read = 0;
    stream->bRead(buffer, size, &read);
}

}  // namespace

bool CCodecIcw::bLoadFromStream(CStreamHolder* stream, int32_t, CXError* error) {
    if (stream == nullptr) return false;
    CDibData* data = static_cast<CDibData*>(pNewDibData());
    if (data == nullptr) return false;
    uint8_t head[19] = {};
    uint32_t read = 0;
    if (!stream->bSeek(0, kSeekBegin) || !stream->bRead(head, sizeof(head), &read)) {
        CopyStreamError(stream, error);
        return false;
    }
    if (read != sizeof(head) || std::memcmp(head, "IBM", 3) != 0) return false;
    uint8_t file[14] = {};
    // Reading again from byte 1 makes the field offsets those of a plain bitmap file. The pixel
    // offset found there counts from the 'B', so the prefix is added back for maskAt.
    if (!stream->bSeek(kIcwPrefix, kSeekBegin) || !stream->bRead(file, sizeof(file), &read)) {
        CopyStreamError(stream, error);
        return false;
    }
    if (read != sizeof(file) || file[0] != 'B' || file[1] != 'M') return false;
    const uint32_t pixelOffset = nLe32(file + 10);

    uint8_t sizeField[4] = {};
    if (!bReadAll(stream, sizeField, 4)) return false;
    const uint32_t infoSize = nLe32(sizeField);
    BITMAPINFOHEADER info{};
    info.biSize = sizeof(BITMAPINFOHEADER);
    if (infoSize == 12) {
        // The 12-byte header has 16-bit fields, and its colour table has 3 bytes an entry instead
        // of 4.
        uint8_t core[8] = {};
        if (!bReadAll(stream, core, sizeof(core))) return false;
        info.biWidth = nLe16(core);
        info.biHeight = nLe16(core + 2);
        info.biPlanes = nLe16(core + 4);
        info.biBitCount = nLe16(core + 6);
    } else if (infoSize == 36 || infoSize == 40) {
        // The size field is already consumed, so 32 or 36 bytes remain. With a 36-byte header the
        // last field, biClrImportant, stays zero.
        uint8_t rest[36] = {};
        if (!bReadAll(stream, rest, infoSize - 4)) return false;
        std::memcpy(reinterpret_cast<uint8_t*>(&info) + 4, rest, infoSize - 4);
        info.biSize = sizeof(BITMAPINFOHEADER);
        // Whatever compression the file names is replaced, so the rows are taken as plain pixels.
        info.biCompression = BI_RGB;
    } else {
        return false;
    }
    if (info.biWidth <= 0 || info.biHeight <= 0 || info.biPlanes == 0) return false;
    // Only 1- to 8-bit planes have a colour table.
    const uint32_t colours =
        info.biBitCount >= 1 && info.biBitCount <= 8 ? 1u << info.biBitCount : 0;
    const uint64_t headerBytes = sizeof(BITMAPINFOHEADER) + 4 * uint64_t{colours};
    CByteBlock header = pAllocBytes(headerBytes, true);
    if (!header) return false;
    auto* table = reinterpret_cast<RGBQUAD*>(header.get() + sizeof(BITMAPINFOHEADER));
    for (uint32_t i = 0; i < colours; ++i) {
        uint8_t entry[4] = {};
        // The full table is read even if biClrUsed is smaller, and the unused tail is blanked
        // afterwards.
        if (!bReadAll(stream, entry, infoSize == 12 ? 3 : 4)) return false;
        table[i] = {entry[0], entry[1], entry[2], 0};
    }
    if (infoSize != 12 && info.biClrUsed != 0 && info.biClrUsed < colours) {
        for (uint32_t i = info.biClrUsed; i < colours; ++i)
            table[i] = {};
    }
    const int64_t stride = nDibStride(info.biWidth, info.biBitCount, info.biPlanes);
    if (stride <= 0 || uint64_t(info.biWidth) * uint64_t(info.biHeight) > kMaxDibPixels)
        return false;
    const uint64_t d = uint64_t(stride) * uint64_t(info.biHeight);
    // Keeps 2 * d + 1 within 32 bits: the largest d allowed, 2147483646, gives 4294967293.
    if (d > UINT32_MAX / 2 - 1) return false;
    CByteBlock bits = pAllocBytes(2 * d + 1, true);
    if (!bits) return false;

    // The second file header follows the mask plane, found within the next 50 bytes.
    const int64_t maskAt = int64_t{pixelOffset} + kIcwPrefix;
    uint8_t probe[50] = {};
    if (!stream->bSeek(maskAt + int64_t(d), kSeekBegin) || !stream->bRead(probe, 50, &read))
        return false;
    int64_t found = -1;
    // Testing i + 1 against the bytes read keeps the pair inside what came from the stream.
    for (uint32_t i = 0; i + 1 < read && found < 0; ++i)
        if (probe[i] == 'B' && probe[i + 1] == 'M') found = i;
    if (found < 0) return false;
    // Skips the second file header (14) and info header (40) and a table of 4-byte entries. For 32
    // x 32 at 1 bit with a pixel offset of 62, the mask is at 63, d is 128, the second "BM" is at
    // 191 and the colour rows are at 191 + 54 + 8 = 253.
    const int64_t colourAt = maskAt + int64_t(d) + found + 54 + 4 * int64_t{colours};
    if (stream->bSeek(colourAt, kSeekBegin)) ReadUpTo(stream, bits.get(), static_cast<uint32_t>(d));
    if (stream->bSeek(maskAt, kSeekBegin))
        ReadUpTo(stream, bits.get() + d, static_cast<uint32_t>(d));

    info.biSizeImage = static_cast<DWORD>(d);
    std::memcpy(header.get(), &info, sizeof(info));
    data->SetHeader(std::move(header), headerBytes);
    data->SetBits(std::move(bits), 2 * d + 1);
    // The mask starts d bytes into the block, right behind the colour rows; biSizeImage covers the
    // colour rows alone.
    data->SetMaskPlane(d, true);
    data->SetSize(info.biWidth, info.biHeight);
    const RECT whole = {0, 0, info.biWidth, info.biHeight};
    SetSourceRect(&whole);
    return true;
}
