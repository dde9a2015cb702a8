#include "image/byte_block.h"

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "image/dib_geometry.h"

namespace {

// Pictures of one size are often made and dropped in turn (effects results, decoded files).
// Blocks this large come from the system as fresh pages on every allocation, each faulted in
// and cleared again; the last one given back is kept instead and serves the next request it
// fits (at most twice the size asked), so its pages are reused.
constexpr size_t kSpareMin = size_t{1} << 20;
constexpr size_t kSpareMax = size_t{128} << 20;
// A plain atomic slot: nothing to destroy at exit, when blocks may still be given back.
std::atomic<void*> gSpare{nullptr};

void* pTakeSpare(size_t size) {
    void* spare = gSpare.exchange(nullptr);
    if (spare == nullptr) return nullptr;
    const size_t capacity = malloc_usable_size(spare);
    if (capacity >= size && capacity / 2 <= size) return spare;
    void* expected = nullptr;
    if (!gSpare.compare_exchange_strong(expected, spare)) std::free(spare);
    return nullptr;
}

}  // namespace

void CByteBlockFree::operator()(uint8_t* bytes) const {
    if (bytes == nullptr) return;
    const size_t size = malloc_usable_size(bytes);
    if (size < kSpareMin || size > kSpareMax) {
        std::free(bytes);
        return;
    }
    std::free(gSpare.exchange(bytes));
}

void ReleaseSpareByteBlock() {
    std::free(gSpare.exchange(nullptr));
}

CByteBlock pAllocBytes(uint64_t bytes, bool zeroed) {
    if (bytes > kMaxDibBytes) return nullptr;
    const size_t size = bytes == 0 ? 1 : static_cast<size_t>(bytes);
    if (size >= kSpareMin && size <= kSpareMax) {
        if (void* spare = pTakeSpare(size)) {
            if (zeroed) std::memset(spare, 0, size);
            return CByteBlock(static_cast<uint8_t*>(spare));
        }
    }
    // Zeroed blocks from calloc: fresh pages come cleared, without a pass over them.
    return CByteBlock(static_cast<uint8_t*>(zeroed ? std::calloc(size, 1) : std::malloc(size)));
}
