/*
 * Supplies the parts of a stream that need nothing but its own virtual calls: formatted output,
 * built whole in memory and passed to bWrite, and line reading on top of bRead, nGetPosition and
 * bSeek. The line reader reads ahead in blocks and then seeks back to just behind the line, so the
 * stream position is all that carries over from one call to the next, and the stream must be able
 * to seek.
 */
#include "foundation/xstream.h"

#include <string>

#include "foundation/narrow_format.h"
#include "foundation/wide_format.h"
#include "foundation/xerror.h"

// The stream holds one reference to its error object, which the destructor gives back.
IXStream::IXStream() : m_pError(new _CXErrorModule61()) {
    m_pError->AddRef();
}

IXStream::~IXStream() {
    m_pError->Release();
}

// No reference is added for the caller, who needs one of their own to keep the object beyond the
// stream's life.
CXError* IXStream::pGetError() {
    return m_pError;
}

CXError* IXStream::pGetLastError() {
    return m_pError;
}

bool IXStream::nFormatWriteW(LPCWSTR format, va_list args) {
    // Formatted at the length the result needs: a long text is never cut.
    std::u16string text;
    if (nFormatWideV(text, format, args) != 0) return false;
    // The byte count must fit in 32 bits, which allows at most 2147483647 two-byte units; a larger
    // text fails here before anything is written.
    if (text.size() > UINT32_MAX / sizeof(WCHAR)) return false;
    return bWrite(text.data(), static_cast<uint32_t>(text.size() * sizeof(WCHAR)), nullptr);
}

bool IXStream::nFormatWriteA(LPCSTR format, va_list args) {
    std::string text;
    if (nFormatNarrowV(text, format, args) != 0) return false;
    if (text.size() > UINT32_MAX) return false;
    return bWrite(text.data(), static_cast<uint32_t>(text.size()), nullptr);
}

bool IXStream::nPrintfW(LPCWSTR format, ...) {
    va_list args;
    va_start(args, format);
    const bool written = nFormatWriteW(format, args);
    va_end(args);
    return written;
}

bool IXStream::nPrintfA(LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    const bool written = nFormatWriteA(format, args);
    va_end(args);
    return written;
}

bool IXStream::nVPrintfW(LPCWSTR format, va_list args) {
    return nFormatWriteW(format, args);
}

bool IXStream::nVPrintfA(LPCSTR format, va_list args) {
    return nFormatWriteA(format, args);
}

namespace {

constexpr int32_t kLineBlockUnits = 80;

// Reads lines in blocks of 80 units through the stream's own partial reads and moves the
// stream back by what it read too far, so that no buffer is kept between calls.
template <typename TUnit>
bool bReadLine(IXStream& stream, TUnit* buffer, int32_t size, bool* truncated, uint32_t flags) {
    constexpr TUnit kCr = 13;
    constexpr TUnit kLf = 10;
    // Turns the byte counts of the stream into units: 2 bytes for WCHAR, 1 for char.
    constexpr uint32_t kUnit = sizeof(TUnit);
    if (truncated) *truncated = false;
    if (buffer == nullptr || size <= 0) return false;
    buffer[0] = 0;
    const int32_t capacity = size - 1;
    int32_t used = 0;
    const bool crLfOnly = (flags & kReadLineCrLfOnly) != 0;
    auto moveTo = [&stream](uint64_t position) {
        return stream.nGetPosition() == position ||
               stream.bSeek(static_cast<int64_t>(position), kSeekBegin);
    };
    for (;;) {
        // Later moves are counted from this position, so it does not matter how far the reads
        // below have gone.
        const uint64_t start = stream.nGetPosition();
        TUnit block[kLineBlockUnits + 1];
        uint32_t got = 0;
        if (!stream.bRead(block, kLineBlockUnits * kUnit, &got)) return false;
        int32_t units = static_cast<int32_t>(got / kUnit);
        // A last line that fills whole blocks still counts as a line.
        if (units == 0) return used > 0;
        const bool fullBlock = units == kLineBlockUnits;
        int32_t lineLength = units;  // units of the block that belong to the line
        int32_t endLength = 0;       // units of the line end
        bool foundEnd = false;
        if (!crLfOnly) {
            for (int32_t i = 0; i < units; ++i) {
                if (block[i] == kLf) {
                    lineLength = i;
                    endLength = 1;
                    foundEnd = true;
                    break;
                }
                if (block[i] == kCr) {
                    // A CR in the last place of a full block may have its LF in the next one. With
                    // the CR at index 79, 79 units are kept and the next block starts at the CR,
                    // where both units are seen together. In a shorter block the stream has ended,
                    // so the CR stands alone.
                    if (i == units - 1 && fullBlock) {
                        lineLength = i;  // the next block begins with the CR
                    } else {
                        lineLength = i;
                        endLength = i + 1 < units && block[i + 1] == kLf ? 2 : 1;
                        foundEnd = true;
                    }
                    break;
                }
            }
        } else {
            for (int32_t i = 0; i < units; ++i) {
                if (block[i] != kCr) continue;
                if (i + 1 < units) {
                    if (block[i + 1] == kLf) {
                        lineLength = i;
                        endLength = 2;
                        foundEnd = true;
                        break;
                    }
                    continue;
                }
                // A CR at the block's end: one more unit tells whether an LF follows.
                TUnit next = 0;
                uint32_t nextGot = 0;
                if (!stream.bRead(&next, kUnit, &nextGot)) return false;
                // With the CR at index 79 and an LF behind it, the line has 79 units and the
                // stream goes on at unit 81. Without the LF the CR is ordinary text, and all 80
                // units belong to the line.
                if (nextGot == kUnit && next == kLf) {
                    lineLength = i;
                    endLength = 2;
                    foundEnd = true;
                }
                break;
            }
        }
        // With size 5 there is room for 4 units: the line "abcdefg" gives "abcd", and the stream
        // is put back to unit 4 so that the next call starts at "e". A line of exactly 4 units is
        // not truncated, and its line end is consumed as usual.
        if (lineLength > capacity - used) {
            const int32_t taken = capacity - used;
            for (int32_t i = 0; i < taken; ++i)
                buffer[used + i] = block[i];
            used += taken;
            buffer[used] = 0;
            if (truncated) *truncated = true;
            return moveTo(start + static_cast<uint64_t>(taken) * kUnit);
        }
        for (int32_t i = 0; i < lineLength; ++i)
            buffer[used + i] = block[i];
        used += lineLength;
        buffer[used] = 0;
        if (foundEnd) return moveTo(start + static_cast<uint64_t>(lineLength + endLength) * kUnit);
        if (!fullBlock) {
            // The end of the stream: an odd byte of a wide stream is left where it is.
            return moveTo(start + static_cast<uint64_t>(units) * kUnit);
        }
        // The line goes on in the next block. The stream moves by the units kept, 80 as a rule and
        // 79 when a CR was held back.
        if (!moveTo(start + static_cast<uint64_t>(lineLength) * kUnit)) return false;
    }
}

}  // namespace

bool IXStream::bReadTextLineW(WCHAR* buffer, int32_t size, bool* truncated, uint32_t flags) {
    return bReadLine<WCHAR>(*this, buffer, size, truncated, flags);
}

bool IXStream::bReadTextLineA(char* buffer, int32_t size, bool* truncated, uint32_t flags) {
    return bReadLine<char>(*this, buffer, size, truncated, flags);
}

// The shared reader is a separate, non-virtual method, so a derived class that overrides this one
// can still call it.
bool IXStream::bReadLineW(WCHAR* buffer, int32_t size, bool* truncated, uint32_t flags) {
    return bReadTextLineW(buffer, size, truncated, flags);
}

bool IXStream::bReadLineA(char* buffer, int32_t size, bool* truncated, uint32_t flags) {
    return bReadTextLineA(buffer, size, truncated, flags);
}
