// Packed DIBs handed to the module (a caller's global block): saved as BMP of every kind and
// as PNG to memory, and converted to 24 bits, or refused; nothing is made at the size a header
// claims without the pixels behind it.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codecs/dib/global_block.h"
#include "draw/codec_save_options.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "foundation/xerror.h"
#include "image/library/image_packed_dib.h"
#include "image/library/image_saving.h"
#include "platform/win32/files.h"

namespace {

// A memory stream to write into, dropped at the end of the scope.
class CMemoryTarget {
public:
    CMemoryTarget() {
        m_holder.Attach(pNewStream<CXMemoryStream>());
        m_holder.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr);
    }
    CStreamHolder* pGet() { return &m_holder; }

private:
    CStreamHolder m_holder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    CGlobalBlock block(GlobalAlloc(GMEM_MOVEABLE, size));
    {
        CGlobalLock lock(block.hGet());
        if (lock.pData() == nullptr) return 0;
        std::memcpy(lock.pData(), data, size);
    }
    const struct {
        int32_t codec;
        intptr_t kind;
    } saves[] = {{kSaveCodecBmp, 0}, {kSaveCodecBmp, 4}, {kSaveCodecBmp, 8}, {kSaveCodecPng, 0}};
    for (const auto& save : saves) {
        CMemoryTarget target;
        _CXErrorModule61 error;
        bSaveDibToStream(nullptr, block.hGet(), target.pGet(), save.codec, save.kind, &error);
    }
    CGlobalBlock converted(hPackedDibAt24Bits(block.hGet()));
    return 0;
}
