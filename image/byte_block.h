// CByteBlock: an owned heap byte block for headers and pixel rows. pAllocBytes refuses sizes
// above the decoded-image limit and answers null instead of throwing.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>

struct CByteBlockFree {
    void operator()(uint8_t* bytes) const { std::free(bytes); }
};
// From malloc, or calloc when zeroed: large zeroed blocks come as fresh pages the system has
// cleared already, without a pass over them.
using CByteBlock = std::unique_ptr<uint8_t[], CByteBlockFree>;

// `bytes` bytes (at least one, so that an empty block still has an address), zeroed when asked;
// null when above kMaxDibBytes or out of memory.
CByteBlock pAllocBytes(uint64_t bytes, bool zeroed);
