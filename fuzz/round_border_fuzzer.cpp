// Border records from arbitrary bytes: read one record after another from a plain buffer (each
// read must consume its block or fail without moving back), write back what was read and read
// it again, then load the bytes as a stored, encoded memory block.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "draw/border/round_border.h"
#include "foundation/counted_ref.h"
#include "foundation/mem_block.h"
#include "foundation/serial_buffer.h"

namespace {

CXCountedRef<IRoundBorder> NewBorder() {
    return CXCountedRef<IRoundBorder>::Adopt(new CRoundBorder());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > 1 << 16) return 0;
    const auto count = static_cast<uint32_t>(size);
    CXCountedRef<IRoundBorder> border = NewBorder();
    {
        CXSerialBuffer buffer;
        buffer.Write(data, count);
        buffer.Seek(0, CXSerialBuffer::kSeekFromStart);
        uint32_t before = buffer.nGetCursorOffset();
        while (border->bRead(buffer)) {
            if (buffer.nGetCursorOffset() <= before) std::abort();  // no progress
            before = buffer.nGetCursorOffset();
            CXSerialBuffer copy;
            border->bWriteWithFlags(copy);
            copy.Seek(0, CXSerialBuffer::kSeekFromStart);
            CXCountedRef<IRoundBorder> again = NewBorder();
            if (!again->bRead(copy)) std::abort();  // what was read writes a readable record
        }
        if (buffer.nGetCursorOffset() != before) std::abort();  // a failed read moves nothing
    }
    CMemBlock block;
    if (block.Assign(data, static_cast<int32_t>(count))) border->bLoadFromBlock(&block);
    return 0;
}
