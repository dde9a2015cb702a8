// The opaque blocks of the two descriptors. The VM owns their format and the module hands
// them out unread; this module's VM keeps nothing in them, so each is the frame alone: a
// 24-byte head {format tag, format version, length of what follows the head, three zero
// words}, a zero body, an 8-byte end marker and the whole block's size.
#include <array>
#include <cstddef>
#include <cstdint>

#include "component/descriptors/descriptor_tables.h"

namespace qx::vm::desc {
namespace {

constexpr size_t kHeadSize = 24;
constexpr uint32_t kFormatTag = 0x424F5851;  // "QXOB"
constexpr uint32_t kFormatVersion = 1;
constexpr std::array<uint8_t, 8> kEndMarker = {'Q', 'X', 'O', 'B', 'E', 'N', 'D', 0};

template <size_t kSize>
constexpr void PutWord(std::array<uint8_t, kSize>& block, size_t offset, uint32_t word) {
    for (size_t k = 0; k < 4; ++k)
        block[offset + k] = static_cast<uint8_t>(word >> (8 * k));
}

template <size_t kSize>
constexpr std::array<uint8_t, kSize> MakeBlock() {
    static_assert(kSize >= kHeadSize + kEndMarker.size() + 4);
    std::array<uint8_t, kSize> block{};
    PutWord(block, 0, kFormatTag);
    PutWord(block, 4, kFormatVersion);
    PutWord(block, 8, static_cast<uint32_t>(kSize - kHeadSize));
    const size_t end = kSize - 4 - kEndMarker.size();
    for (size_t k = 0; k < kEndMarker.size(); ++k)
        block[end + k] = kEndMarker[k];
    PutWord(block, kSize - 4, static_cast<uint32_t>(kSize));
    return block;
}

}  // namespace

constexpr std::array<uint8_t, kOpaqueBlockSize61> gOpaqueBlock61 = MakeBlock<kOpaqueBlockSize61>();
constexpr std::array<uint8_t, kOpaqueBlockSize25> gOpaqueBlock25 = MakeBlock<kOpaqueBlockSize25>();

}  // namespace qx::vm::desc
