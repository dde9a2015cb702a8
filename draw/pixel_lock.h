// IPixelLock: a lock on the pixels of a picture, made by the picture's pixel-lock operation.
// The rows run bottom-up from the lowest address, |stride| bytes apart. Pixels asked for
// writing are written back into the picture when the lock ends.
#pragma once

#include <cstdint>

class IPixelLock {
public:
    virtual void Unlock() = 0;                // slot 0: ends the lock and deletes it
    virtual uint8_t* pGetBits() = 0;          // slot 1: the lowest-addressed row
    virtual uint8_t* pGetBitsForWrite() = 0;  // slot 2: the same, and marks the lock written
    virtual int32_t nGetStride() = 0;         // slot 3: bytes from one row to the next, positive
    virtual int32_t nGetWidth() = 0;          // slot 4
    virtual int32_t nGetHeight() = 0;         // slot 5
    virtual int32_t nGetBitsPerPixel() = 0;   // slot 6
    virtual bool bHasAlpha() = 0;             // slot 7: the fourth byte of a pixel is its alpha

protected:
    virtual ~IPixelLock() = default;  // slot 8: deleting destructor, reached through Unlock
};
