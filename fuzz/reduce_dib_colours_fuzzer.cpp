// libFuzzer target: any bytes as a packed DIB in a movable block, reduced to 256 and to 8
// colours; damaged headers, tables and rows must fail cleanly.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "codecs/dib/global_block.h"
#include "codecs/dib/reduce_dib_colours.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0 || size > (1u << 20)) return 0;
    CGlobalBlock dib(GlobalAlloc(GMEM_MOVEABLE, size));
    {
        CGlobalLock lock(dib.hGet());
        if (lock.pData() == nullptr) return 0;
        std::memcpy(lock.pData(), data, size);
    }
    for (int32_t colours : {256, 8})
        CGlobalBlock reduced(hReduceDibColors(dib.hGet(), colours, 0xADC0DE));
    return 0;
}
