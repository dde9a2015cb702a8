// Global memory blocks on the C heap, found through one table so that a freed or foreign
// handle is refused rather than followed.
#include "platform/win32/global_memory.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/win32/kernel.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
// Under AddressSanitizer a poisoned byte is reported as soon as it is read or written, so an
// overrun into the spare tail of a shrunk block shows up although the heap still owns that memory.
#define QX_POISON(address, size) ASAN_POISON_MEMORY_REGION(address, size)
#define QX_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION(address, size)
#else
// The operands are still evaluated, so a variable passed only for poisoning does not become unused
// in a plain build.
#define QX_POISON(address, size) ((void)(address), (void)(size))
#define QX_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace {

// The module was a 32-bit program: none of its blocks came near this.
constexpr SIZE_T kLargestBlock = 0x7FFFFFFF;

// The buffers come from malloc or calloc, so they must go back through free, not delete.
struct FreeDeleter {
    void operator()(uint8_t* data) const { std::free(data); }
};
using Buffer = std::unique_ptr<uint8_t, FreeDeleter>;

// When `data` is null, `size` and `capacity` are both 0. A fixed block in the table has a buffer
// of at least 1 byte, because that buffer's address is its handle.
struct STBlock {
    Buffer data;          // null for a discarded movable block
    SIZE_T size = 0;      // what the caller asked for
    SIZE_T capacity = 0;  // bytes allocated; the tail past `size` is poisoned
    bool movable = false;
    // Counted for movable blocks only; a fixed block stays at 0 however often it is locked.
    UINT lockCount = 0;
};

// The exported calls hold `lock` for all their work on the table. The helpers take the table or a
// block by reference and rely on the caller holding it; the mutex is not recursive, so they must
// not lock it again.
struct STBlockTable {
    std::mutex lock;
    std::unordered_map<HGLOBAL, std::unique_ptr<STBlock>> blocks;
    // Only ever goes up, so the handle of a freed movable block is not given out again.
    uintptr_t nextMovable = 0;
    UINT failures = 0;  // QxFailNextGlobalAllocations
};

STBlockTable& rTable() {
    static STBlockTable* table = new STBlockTable;  // outlives every static destructor
    return *table;
}

// Movable handles are 4 bytes past a 16-byte boundary in an address range the heap does not
// use: never a heap address, and following one as a pointer faults.
HGLOBAL hNewMovableHandle(STBlockTable& table) {
    // The first handle is 0x10000000004, the second 0x10000000014.
    const uintptr_t value = (uintptr_t{1} << 40) + table.nextMovable++ * 16 + 4;
    return reinterpret_cast<HGLOBAL>(value);
}

// A new buffer of `bytes` (at least 1 byte), or null with the last error set.
Buffer NewBuffer(STBlockTable& table, SIZE_T bytes, bool zero) {
    // A request that is too large also uses up one of the pending test failures.
    if (bytes > kLargestBlock || table.failures > 0) {
        if (table.failures > 0) --table.failures;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // malloc(0) may answer null, which would look like exhausted memory here.
    const SIZE_T size = bytes == 0 ? 1 : bytes;
    void* data = zero ? std::calloc(1, size) : std::malloc(size);
    if (data == nullptr) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return Buffer(static_cast<uint8_t*>(data));
}

// The pointer is good only under the table lock and until the entry is erased. Rehashing does not
// move the block, as the map holds it through a unique_ptr.
STBlock* pFind(STBlockTable& table, HGLOBAL memory) {
    const auto found = table.blocks.find(memory);
    return found != table.blocks.end() ? found->second.get() : nullptr;
}

// Needs `size` <= `capacity`, or the tail length wraps around. The whole buffer is opened first so
// that growing works too: with a capacity of 100, size 40 closes the last 60 bytes, and a later
// size of 80 closes only the last 20.
void SetSize(STBlock& block, SIZE_T size) {
    if (block.data == nullptr) return;
    QX_UNPOISON(block.data.get(), block.capacity);
    block.size = size;
    QX_POISON(block.data.get() + size, block.capacity - size);
}

// The marks are lifted before the memory returns to the heap. The table entry, `movable` and
// `lockCount` are left alone, which is how a discarded block keeps a valid handle.
void Release(STBlock& block) {
    if (block.data != nullptr) QX_UNPOISON(block.data.get(), block.capacity);
    block.data.reset();
    block.size = 0;
    block.capacity = 0;
}

}  // namespace

HGLOBAL WINAPI GlobalAlloc(UINT flags, SIZE_T bytes) {
    // GMEM_NODISCARD (0x0020) lies inside the mask 0x7F72 and passes without effect; 0x0004 lies
    // outside and is refused.
    if ((flags & ~static_cast<UINT>(GMEM_VALID_FLAGS)) != 0 || (flags & GMEM_MODIFY) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    STBlockTable& table = rTable();
    std::lock_guard<std::mutex> guard(table.lock);
    auto block = std::make_unique<STBlock>();
    block->movable = (flags & GMEM_MOVEABLE) != 0;
    // A fixed block of 0 bytes still needs a buffer, since its address becomes the handle.
    if (!block->movable || bytes != 0) {
        block->data = NewBuffer(table, bytes, (flags & GMEM_ZEROINIT) != 0);
        if (block->data == nullptr) return nullptr;
        // Must match the rounding in NewBuffer, or the poisoning would cover the wrong range.
        block->capacity = bytes == 0 ? 1 : bytes;
        SetSize(*block, bytes);
    }
    // Taken before the move below, which leaves `block` empty.
    const HGLOBAL handle = block->movable ? hNewMovableHandle(table) : block->data.get();
    table.blocks.emplace(handle, std::move(block));
    return handle;
}

LPVOID WINAPI GlobalLock(HGLOBAL memory) {
    STBlockTable& table = rTable();
    std::lock_guard<std::mutex> guard(table.lock);
    STBlock* block = pFind(table, memory);
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    // The last error is not touched, which tells this null from the one for an invalid handle.
    if (block->data == nullptr) return nullptr;  // discarded
    if (block->movable) ++block->lockCount;
    return block->data.get();
}

BOOL WINAPI GlobalUnlock(HGLOBAL memory) {
    STBlockTable& table = rTable();
    std::lock_guard<std::mutex> guard(table.lock);
    STBlock* block = pFind(table, memory);
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!block->movable) return TRUE;
    if (block->lockCount == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // After two locks the first unlock answers TRUE, the second FALSE with NO_ERROR, and a third
    // FALSE with ERROR_NOT_LOCKED.
    if (--block->lockCount > 0) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

SIZE_T WINAPI GlobalSize(HGLOBAL memory) {
    STBlockTable& table = rTable();
    std::lock_guard<std::mutex> guard(table.lock);
    const STBlock* block = pFind(table, memory);
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return 0;
    }
    // A valid block can also answer 0, and the last error is then left as it was.
    return block->size;
}

HGLOBAL WINAPI GlobalReAlloc(HGLOBAL memory, SIZE_T bytes, UINT flags) {
    if ((flags & ~static_cast<UINT>(GMEM_VALID_FLAGS)) != 0 || (flags & GMEM_MODIFY) != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    STBlockTable& table = rTable();
    std::lock_guard<std::mutex> guard(table.lock);
    STBlock* block = pFind(table, memory);
    if (block == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    const bool zero = (flags & GMEM_ZEROINIT) != 0;
    if (block->movable && bytes == 0) {
        // Discarding: only an unlocked block.
        if (block->lockCount != 0) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        // The entry stays in the table, so a later call with a non-zero size can give the same
        // handle memory again.
        Release(*block);
        return memory;
    }
    // GMEM_MOVEABLE moves even a locked block, and addresses obtained from GlobalLock then go
    // stale. A discarded block has no buffer to resize in place, so it takes this path as well.
    const bool mayMove = (flags & GMEM_MOVEABLE) != 0 || block->data == nullptr ||
                         (block->movable && block->lockCount == 0);
    if (!mayMove) {
        const SIZE_T wanted = bytes == 0 ? 1 : bytes;
        // Measured against the capacity, not the current size: a block of 100 bytes shrunk to 40
        // can grow to 90 in place but not to 120.
        if (wanted > block->capacity) {
            SetLastError(ERROR_NOT_ENOUGH_MEMORY);
            return nullptr;
        }
        // Read before SetSize overwrites it; the zeroing below starts from here.
        const SIZE_T old = block->size;
        SetSize(*block, bytes);
        // Has to follow SetSize, which opens the added bytes. They may hold old contents: going
        // from 100 to 40 and then to 80 clears bytes 40 to 79.
        if (zero && bytes > old) std::memset(block->data.get() + old, 0, bytes - old);
        return memory;
    }
    // Allocated before the old buffer is touched, so a failure leaves the block as it was. With
    // `zero` the whole buffer starts cleared and the copy below covers the part that is kept.
    Buffer moved = NewBuffer(table, bytes, zero);
    if (moved == nullptr) return nullptr;
    if (block->data != nullptr) {
        // The smaller of the two sizes keeps the copy inside the new buffer and out of the old
        // one's poisoned tail.
        std::memcpy(moved.get(), block->data.get(), bytes < block->size ? bytes : block->size);
    }
    Release(*block);
    block->data = std::move(moved);
    block->capacity = bytes == 0 ? 1 : bytes;
    SetSize(*block, bytes);
    if (block->movable) return memory;
    // A fixed block's handle is its address: it moves with the data.
    auto entry = table.blocks.extract(memory);
    // The extracted node still owns the same STBlock, so `block` remains valid while the key
    // changes.
    const HGLOBAL handle = block->data.get();
    entry.key() = handle;
    table.blocks.insert(std::move(entry));
    return handle;
}

HGLOBAL WINAPI GlobalFree(HGLOBAL memory) {
    STBlockTable& table = rTable();
    std::lock_guard<std::mutex> guard(table.lock);
    const auto found = table.blocks.find(memory);
    if (found == table.blocks.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return memory;
    }
    // Done before the erase, because destroying the STBlock alone would free the buffer with its
    // tail still poisoned.
    Release(*found->second);
    table.blocks.erase(found);
    return nullptr;
}

void QxFailNextGlobalAllocations(UINT count) {
    STBlockTable& table = rTable();
    std::lock_guard<std::mutex> guard(table.lock);
    // Replaces a count still pending rather than adding to it.
    table.failures = count;
}
