// Reading the first bytes of a stream for a signature test: from the start, and back to the
// start afterwards (also when the read fails).
#pragma once

#include <cstdint>

class CStreamHolder;
class CXError;

// Up to `bytes` bytes from offset 0 into `buffer`; the count read, or -1 when the stream
// cannot be sought or read.
int32_t nReadStreamHead(CStreamHolder* stream, void* buffer, uint32_t bytes);

// Hands a stream's error to the caller's error object (when that is another object).
void CopyStreamError(CStreamHolder* stream, CXError* error);

// Little-endian words of a byte buffer.
inline uint16_t nLe16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t nLe32(const uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t{p[3]} << 24);
}
