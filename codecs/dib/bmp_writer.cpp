#include "codecs/dib/bmp_writer.h"

#include <cstring>

#include "codecs/dib/global_block.h"
#include "codecs/dib/packed_dib_layout.h"
#include "codecs/dib/reduce_dib_colours.h"
#include "draw/reduce_dib_4bit.h"
#include "foundation/image_library_errors.h"
#include "foundation/module_def.h"
#include "foundation/stream_holder.h"
#include "foundation/xerror.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi_types.h"

namespace {

constexpr uint32_t kFileHeaderBytes = 14;
constexpr int32_t kOpenErrorLevel = 2;
// Kept exact through the reduction to 256 colours.
constexpr COLORREF kProtectedColour = 0xADC0DE;

// As the PNG writer reports a failed write.
void ReportWriteError(CXError* error) {
    if (error != nullptr) error->SetError(gModuleDef, kImageErrorCodec, u"bmp", u"Write error");
}

// A copy of the block that the writer may change and frees itself.
HGLOBAL hCopyBlock(HGLOBAL dib) {
    CGlobalLock source(dib);
    const uint64_t bytes = source.nSize();
    if (source.pData() == nullptr || bytes == 0) return nullptr;
    CGlobalBlock copy(GlobalAlloc(GMEM_MOVEABLE, bytes));
    CGlobalLock target(copy.hGet());
    if (target.pData() == nullptr) return nullptr;
    std::memcpy(target.pData(), source.pData(), bytes);
    target.Unlock();
    return copy.hRelease();
}

bool bIsWritableDepth(WORD bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

// The file header and the DIB's bytes, header to last pixel byte.
bool bWriteDib(HGLOBAL dib, CStreamHolder* stream) {
    CGlobalLock lock(dib);
    STPackedDibLayout layout{};
    if (!bReadPackedDibLayout(lock.pData(), lock.nSize(), &layout) ||
        !bIsWritableDepth(layout.pHeader->biBitCount)) {
        return false;
    }
    const uint64_t dibBytes = layout.nPixelOffset + layout.nImageBytes;
    const uint64_t fileBytes = kFileHeaderBytes + dibBytes;
    if (fileBytes > UINT32_MAX) return false;
    uint8_t header[kFileHeaderBytes] = {'B', 'M'};
    const auto put32 = [&header](size_t at, uint64_t value) {
        for (size_t i = 0; i < 4; ++i)
            header[at + i] = static_cast<uint8_t>(value >> (8 * i));
    };
    put32(2, fileBytes);
    put32(10, kFileHeaderBytes + layout.nPixelOffset);
    return stream->bWrite(header, kFileHeaderBytes, nullptr) &&
           stream->bWrite(lock.pData(), static_cast<uint32_t>(dibBytes), nullptr);
}

// The DIB to write for the kind: the caller's, or a reduced copy owned by `owned`. Null when
// the kind refuses the DIB.
HGLOBAL hDibForKind(HGLOBAL dib, int32_t kind, CGlobalBlock* owned) {
    if (kind == kBmpKindFourBits) {
        owned->Reset(hCopyBlock(dib));
        if (owned->hGet() == nullptr) return nullptr;
        // The answer is the block, perhaps moved (the old handle then gone); it is never
        // freed on failure.
        owned->Reset(ReduceGlobalDibTo4Bit(owned->hRelease(), 4));
        return owned->hGet();
    }
    if (kind == kBmpKindEightBits) {
        WORD bits = 0;
        {
            CGlobalLock lock(dib);
            if (lock.nSize() < sizeof(BITMAPINFOHEADER)) return nullptr;
            bits = reinterpret_cast<const BITMAPINFOHEADER*>(lock.pData())->biBitCount;
        }
        if (bits <= 8) return dib;
        if (bits != 24) return nullptr;
        owned->Reset(hReduceDibColors(dib, 256, kProtectedColour));
        return owned->hGet();
    }
    return dib;
}

// Whether the writer can write the DIB: depth and layout checked against its block.
bool bIsWritable(HGLOBAL dib) {
    CGlobalLock lock(dib);
    STPackedDibLayout layout{};
    return bReadPackedDibLayout(lock.pData(), lock.nSize(), &layout) &&
           bIsWritableDepth(layout.pHeader->biBitCount);
}

// The DIB to write, checked; null when the kind or the DIB is refused.
HGLOBAL hPrepare(HGLOBAL dib, int32_t kind, CGlobalBlock* owned) {
    const HGLOBAL chosen = hDibForKind(dib, kind, owned);
    return chosen != nullptr && bIsWritable(chosen) ? chosen : nullptr;
}

// A DIB the layout refuses was refused before; what fails here is the stream.
bool bWriteAndFlush(HGLOBAL dib, CStreamHolder* stream, CXError* error) {
    const bool written = bWriteDib(dib, stream);
    if (stream->bFlush() && written) return true;
    ReportWriteError(error);
    return false;
}

}  // namespace

bool bSavePackedDibToBmpFile(HGLOBAL dib, LPCWSTR fileName, int32_t kind, CXError* error) {
    // Checked before the file is opened: a refused DIB leaves an existing file as it was.
    CGlobalBlock owned;
    const HGLOBAL chosen = hPrepare(dib, kind, &owned);
    if (chosen == nullptr) return false;
    CStreamHolder file;
    if (!file.bOpen(fileName, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS,
                    FILE_FLAG_RANDOM_ACCESS, nullptr)) {
        CXError* cause = file.pGetError();
        if (error != nullptr && cause != nullptr && cause != error) {
            error->CopyAll(*cause);
            error->SetLevel(kOpenErrorLevel);
        }
        return false;
    }
    const bool written = bWriteAndFlush(chosen, &file, error);
    file.Close();
    return written;
}

bool bWritePackedDibToBmpStream(HGLOBAL dib, CStreamHolder* stream, int32_t kind, CXError* error) {
    if (stream == nullptr) return false;
    CGlobalBlock owned;
    const HGLOBAL chosen = hPrepare(dib, kind, &owned);
    return chosen != nullptr && bWriteAndFlush(chosen, stream, error);
}
