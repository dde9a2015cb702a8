// The buffer format shared by the module's strings and the VM's string and buffer values.
// A string object is one pointer to the first content byte; the header lies right before it.
// Every buffer has room for two bytes past its capacity (the terminator of a text).
#pragma once

#include <cstdint>

#include "vm/protocol/vm_services.h"

struct STStringHeader {
    uint32_t flags;    // bit 0: end marker; the other bits are the VM's and carried along
    int32_t refCount;  // atomic; holders of the buffer, module and VM alike
    int32_t capacity;  // content bytes, not counting the two spare bytes
    int32_t length;    // content bytes (UTF-16 texts: twice the units)
};
static_assert(sizeof(STStringHeader) == 16);

// Result codes of the string operations; any other non-zero code comes from the allocator.
inline constexpr int32_t kStringOk = 0;
inline constexpr int32_t kStringNoConversion = 105;
inline constexpr int32_t kStringTooLarge = 108;

// Largest capacity, in units of the string (characters or bytes).
inline constexpr int32_t kStringMaxUnits = 0x7FFFFEFF;
inline constexpr uint32_t kStringEndMarkerFlag = 0x1;

inline STStringHeader* pGetStringHeader(const void* data) {
    return reinterpret_cast<STStringHeader*>(
               const_cast<unsigned char*>(static_cast<const unsigned char*>(data))) -
           1;
}

// The allocator new buffers come from: the VM's once linked, the module's fallback before.
IVMStringAllocator& rGetStringAllocator();

// Drops one reference; the last one hands the buffer back to the allocator that made it.
// Null does nothing.
void ReleaseStringBuffer(void* data);

// Makes *ppData hold `other` (one more reference) after releasing what it held; the same
// buffer given back to itself changes nothing, a null `other` leaves *ppData null.
void ShareStringBuffer(void** ppData, const void* other);

// Adds a reference to a buffer (not null).
void AddStringBufferRef(const void* data);

// True when more than one holder has the buffer (read atomically); false for null.
bool bIsStringBufferShared(const void* data);

// Slot 4 of the current allocator: a new buffer (count 1, flags 0, length 0) into *ppData,
// which is overwritten, not released. 0 or the allocator's code (*ppData then unchanged).
int32_t nAllocateStringBuffer(void** ppData, int32_t capacityBytes);

// Slot 5 of the allocator that made the private buffer *ppData: at least capacityBytes,
// content, length and flags kept; *ppData may move. 0 or the allocator's code.
int32_t nReallocateStringBuffer(void** ppData, int32_t capacityBytes);
