// Global memory blocks: the kernel's block allocator behind packed DIBs and clipboard-style
// hand-overs. A fixed block's handle is its address; a movable block has a handle of its own,
// is reached through GlobalLock and keeps a lock count. GlobalReAlloc with GMEM_MOVEABLE
// always moves the data here (the real call only may), so a stale address shows up at once.
#pragma once

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

#ifndef ERROR_NOT_LOCKED
#define ERROR_NOT_LOCKED 158L
#endif

#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GMEM_LOWER GMEM_NOT_BANKED
#define GMEM_VALID_FLAGS 0x7F72
#define GMEM_INVALID_HANDLE 0x8000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

// Flags outside GMEM_VALID_FLAGS fail with ERROR_INVALID_PARAMETER; the obsolete ones are
// accepted and ignored. A movable block of 0 bytes starts discarded (GlobalLock answers null).
// Blocks above 0x7FFFFFFF bytes fail with ERROR_NOT_ENOUGH_MEMORY.
QX_PLATFORM_API HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes);
// The block's address; a movable block's lock count goes up. Null for an invalid handle
// (ERROR_INVALID_HANDLE) or a discarded block.
QX_PLATFORM_API LPVOID WINAPI GlobalLock(HGLOBAL memory);
// Non-zero while a movable block stays locked; 0 with NO_ERROR once its count reaches 0, 0 with
// ERROR_NOT_LOCKED when it was not locked. Fixed blocks answer TRUE.
QX_PLATFORM_API BOOL WINAPI GlobalUnlock(HGLOBAL memory);
// The size asked for; 0 for an invalid handle (ERROR_INVALID_HANDLE) or a discarded block.
QX_PLATFORM_API SIZE_T WINAPI GlobalSize(HGLOBAL memory);
// Resizes the block. With GMEM_MOVEABLE the data moves to a new address (a fixed block gets a
// new handle, the old one is gone; a movable block keeps its handle). Without it a fixed or a
// locked movable block only changes in place: it can shrink, and grow back up to its first
// size. GMEM_ZEROINIT zeroes the bytes added. On failure the answer is null and the block is
// untouched. GMEM_MODIFY is not offered (ERROR_INVALID_PARAMETER).
QX_PLATFORM_API HGLOBAL WINAPI GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags);
// Null when freed (locked blocks too); the handle itself for an invalid handle
// (ERROR_INVALID_HANDLE).
QX_PLATFORM_API HGLOBAL WINAPI GlobalFree(HGLOBAL memory);

// Test hook: the next `count` requests for new memory (GlobalAlloc, or GlobalReAlloc needing a
// new buffer) fail with ERROR_NOT_ENOUGH_MEMORY. 0 ends the failures.
QX_PLATFORM_API void QxFailNextGlobalAllocations(UINT count);
