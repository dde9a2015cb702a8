// The serialization buffer on stored bytes: decoding (block coder and scrambling), then record
// headers, sized blocks, words and byte runs read from wherever the cursor ends.
#include <cstddef>
#include <cstdint>

#include "foundation/serial_buffer.h"

namespace {

void ReadEverything(CXSerialBuffer& buffer) {
    // Each step advances or the loop ends: at most one step per byte and then some.
    for (uint32_t steps = 0; steps <= buffer.nGetLength() + 4; ++steps) {
        const uint32_t at = buffer.nGetCursorOffset();
        uint32_t value = 0;
        if (buffer.nReadRecordHeader(&value) != 0)
            buffer.SeekClamped(at, CXSerialBuffer::kSeekFromStart);
        const int64_t end = buffer.nReadSizedBlockEnd();
        uint8_t bytes[16];
        buffer.Read(bytes, static_cast<uint32_t>(end & 15));
        buffer.ReadDword(&value);
        if (buffer.nGetCursorOffset() <= at) break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > CXSerialBuffer::kMaxLength) return 0;
    const auto count = static_cast<uint32_t>(size);
    // As stored: encoded bytes to decode.
    CXSerialBuffer stored;
    if (stored.bLoadFrom(data, count)) ReadEverything(stored);
    // As plain data already in a buffer.
    CXSerialBuffer plain;
    if (plain.Write(data, count) && plain.Seek(0, CXSerialBuffer::kSeekFromStart))
        ReadEverything(plain);
    return 0;
}
