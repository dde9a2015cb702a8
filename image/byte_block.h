// CByteBlock: an owned heap byte block for headers and pixel rows. pAllocBytes refuses sizes
// above the decoded-image limit and answers null instead of throwing.
#pragma once

#include <cstdint>
#include <memory>

using CByteBlock = std::unique_ptr<uint8_t[]>;

// `bytes` bytes (at least one, so that an empty block still has an address), zeroed when asked;
// null when above kMaxDibBytes or out of memory.
CByteBlock pAllocBytes(uint64_t bytes, bool zeroed);
