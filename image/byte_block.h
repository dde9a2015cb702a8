// CByteBlock: an owned heap byte block for headers and pixel rows. pAllocBytes refuses sizes
// above the decoded-image limit and answers null instead of throwing.
#pragma once

#include <cstdint>
#include <memory>

// Gives the block back; the last large one is kept for the next large request (see
// byte_block.cpp).
struct CByteBlockFree {
    void operator()(uint8_t* bytes) const;
};
using CByteBlock = std::unique_ptr<uint8_t[], CByteBlockFree>;

// `bytes` bytes (at least one, so that an empty block still has an address), zeroed when asked;
// null when above kMaxDibBytes or out of memory.
CByteBlock pAllocBytes(uint64_t bytes, bool zeroed);

// Frees the kept large block (module unload: nothing may outlive the module's memory).
void ReleaseSpareByteBlock();
