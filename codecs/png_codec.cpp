/*
 * Recognises PNG data by its signature and decodes it in two guarded libpng phases. The first
 * reads the header and yields the row layout; the pixel block and row table are then allocated
 * from that layout, and the second phase fills them.
 */
#include "codecs/png_codec.h"

#include <cstring>
#include <new>
#include <vector>

#include "codecs/png/png_error_jump.h"
#include "codecs/png/png_memory_source.h"
#include "codecs/png/png_read_setup.h"
#include "codecs/png/png_structs.h"
#include "foundation/stream_holder.h"
#include "image/dib_data.h"

namespace {
constexpr uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
}

// Reads 8 bytes unchecked; both callers make sure of them first.
bool CCodecPng::bIsSignature(const uint8_t* bytes) {
    return std::memcmp(bytes, kPngSignature, sizeof(kPngSignature)) == 0;
}

bool CCodecPng::bMatchBuffer(const STMemoryRange& range) {
    return range.pData && range.nSize >= 8 &&
           bIsSignature(static_cast<const uint8_t*>(range.pData));
}

bool CCodecPng::bMatchStream(CStreamHolder* stream) {
    IXStream* inner = stream ? stream->pGetStream() : nullptr;
    if (!inner || !inner->bSeek(0, kSeekBegin)) return false;
    uint8_t head[8] = {};
    uint32_t read = 0;
    const bool ok = inner->bRead(head, sizeof(head), &read) && read == sizeof(head);
    // Rewinds after a short or failed read as well, so the next test starts at the beginning.
    inner->bSeek(0, kSeekBegin);
    return ok && bIsSignature(head);
}

bool CCodecPng::bDecodeBuffer(const STMemoryRange& range, CDibData* data, CXError* error) {
    if (data == nullptr || range.pData == nullptr) return false;
    STPngErrorState state{};
    CPngReadStructs structs(&state);
    if (!structs.bValid()) return false;
    png_structp png = structs.pPng();
    png_infop info = structs.pInfo();

    STPngMemorySource source{static_cast<const uint8_t*>(range.pData), range.nSize, 0};
    STPngReadLayout layout{};
    if (!bRunPngGuarded(png, [&] { ReadPngHeader(png, info, &source, &layout); })) {
        ReportPngError(state.szMessage, error);
        return false;
    }

    // Rows padded to 4 bytes; the first PNG row is the top one, the last in memory.
    const int64_t rowBytes = (static_cast<int64_t>(layout.nRowBytes) + 3) & ~int64_t{3};
    // Lives outside the guarded bodies, since a jump out of libpng would skip its destructor.
    std::vector<png_bytep> rows;
    bool allocated =
        bAllocDibData(*this, data, layout.nWidth, layout.nHeight, rowBytes, layout.bAlpha);
    if (allocated) {
        // The exception is turned into the same out-of-memory report as a failed pixel allocation.
        try {
            rows.resize(static_cast<size_t>(layout.nHeight));
        } catch (const std::bad_alloc&) {
            allocated = false;
        }
    }
    if (!allocated) {
        ReportPngError(kPngOutOfMemoryText, error);
        return false;
    }
    uint8_t* bits = data->pGetBits();
    for (int32_t i = 0; i < layout.nHeight; ++i) {
        // Fills the table from the far end: with 3 rows of 8 bytes, picture row 0 goes to offset
        // 16 and row 2 to offset 0.
        rows[static_cast<size_t>(i)] = bits + (int64_t{layout.nHeight} - 1 - i) * rowBytes;
    }

    png_bytepp table = rows.data();
    if (!bRunPngGuarded(png, [&] {
            png_read_image(png, table);
            // Reads on to the end of the PNG, so an error raised after the last row also fails the
            // decoding.
            png_read_end(png, nullptr);
        })) {
        // The block allocated in `data` is not released here; it stays with the caller's object.
        ReportPngError(state.szMessage, error);
        return false;
    }
    return true;
}
