// The registry of open files: share modes and byte-range locks between handles.
#include <condition_variable>
#include <map>
#include <utility>
#include <vector>

#include "platform/win32/file_object.h"
#include "platform/win32/files.h"

namespace qx::platform {
namespace {

// Tracks which handles of this process have a file open and settles share-mode and byte-range
// conflicts among them. A handle joins its file's entry through nRegisterOpenFile, and
// UnregisterOpenFile takes it out together with its locks. In between, nLockRange and nUnlockRange
// edit the lock list, which nCheckTransfer consults for a read or write. One mutex guards the
// whole map, and a condition variable wakes blocked lockers whenever locks may have gone.
struct STRangeLock {
    const CFileObject* owner;
    uint64_t offset;
    uint64_t end;  // one past the last byte, saturated at 2^64 - 1
    bool exclusive;
};

struct STOpenFile {
    // Borrowed pointers: an object must unregister before it is destroyed, or later checks would
    // read freed memory.
    std::vector<CFileObject*> handles;
    std::vector<STRangeLock> locks;
};

struct STRegistry {
    std::mutex lock;
    std::condition_variable unlocked;
    // Keyed by device and inode, so two paths or hard links to one file meet in the same entry.
    std::map<std::pair<dev_t, ino_t>, STOpenFile> files;
};

STRegistry& rRegistry() {
    static STRegistry* registry = new STRegistry;  // outlives every static destructor
    return *registry;
}

constexpr DWORD kReadRights = GENERIC_READ | GENERIC_ALL | GENERIC_EXECUTE | FILE_READ_DATA;
constexpr DWORD kWriteRights = GENERIC_WRITE | GENERIC_ALL | FILE_WRITE_DATA | FILE_APPEND_DATA;
constexpr DWORD kDeleteRights = GENERIC_ALL | DELETE;

// Tests one direction only, so nRegisterOpenFile calls it twice with the roles swapped.
// GENERIC_ALL is in all three masks and therefore needs all three share bits.
bool bSharesWith(DWORD access, DWORD otherShare) {
    if ((access & kReadRights) && !(otherShare & FILE_SHARE_READ)) return false;
    if ((access & kWriteRights) && !(otherShare & FILE_SHARE_WRITE)) return false;
    if ((access & kDeleteRights) && !(otherShare & FILE_SHARE_DELETE)) return false;
    return true;
}

// Saturates instead of wrapping: offset 100 with length 50 ends at 150, while offset UINT64_MAX -
// 10 with length 20 ends at UINT64_MAX.
uint64_t nRangeEnd(uint64_t offset, uint64_t length) {
    return length > UINT64_MAX - offset ? UINT64_MAX : offset + length;
}

// Half-open ranges: 0 to 10 and 10 to 20 only touch and do not overlap. The first two tests make
// an empty range overlap nothing.
bool bOverlaps(const STRangeLock& lock, uint64_t offset, uint64_t end) {
    return offset < end && lock.offset < lock.end && offset < lock.end && lock.offset < end;
}

bool bLockConflicts(const STOpenFile& file, const CFileObject* owner, uint64_t offset, uint64_t end,
                    bool exclusive) {
    for (const STRangeLock& lock : file.locks) {
        if (!bOverlaps(lock, offset, end)) continue;
        // An exclusive request is refused by any overlapping lock, even one of the same owner. A
        // shared request is refused only by another owner's exclusive lock.
        if (exclusive || (lock.exclusive && lock.owner != owner)) return true;
    }
    return false;
}

}  // namespace

bool bAccessReads(DWORD access) {
    return (access & kReadRights) != 0;
}
bool bAccessWrites(DWORD access) {
    return (access & kWriteRights) != 0;
}

DWORD nRegisterOpenFile(CFileObject& file) {
    STRegistry& registry = rRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    STOpenFile& entry = registry.files[{file.m_device, file.m_inode}];
    // A handle with none of these rights, such as one for attributes only, neither suffers nor
    // causes a sharing violation, but it is still listed so that it can be unregistered.
    const bool takesPart = (file.m_access & (kReadRights | kWriteRights | kDeleteRights)) != 0;
    if (takesPart) {
        for (const CFileObject* other : entry.handles) {
            if ((other->m_access & (kReadRights | kWriteRights | kDeleteRights)) == 0) continue;
            if (!bSharesWith(file.m_access, other->m_share) ||
                !bSharesWith(other->m_access, file.m_share))
                return ERROR_SHARING_VIOLATION;
        }
    }
    entry.handles.push_back(&file);
    file.m_bRegistered = true;
    return 0;
}

void UnregisterOpenFile(CFileObject& file) {
    if (!file.m_bRegistered) return;
    STRegistry& registry = rRegistry();
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        auto it = registry.files.find({file.m_device, file.m_inode});
        if (it != registry.files.end()) {
            auto& handles = it->second.handles;
            std::erase(handles, &file);
            std::erase_if(it->second.locks,
                          [&file](const STRangeLock& lock) { return lock.owner == &file; });
            // Inode numbers are reused after a file is gone, so an empty entry is not kept.
            if (handles.empty()) registry.files.erase(it);
        }
        file.m_bRegistered = false;
    }
    // Also wakes a thread waiting in nLockRange on this very handle, which then finds
    // m_bRegistered false and gives up with ERROR_INVALID_HANDLE.
    registry.unlocked.notify_all();
}

// Returns 0 when nobody has the file open. Otherwise one handle with read, write or delete rights
// that lacks FILE_SHARE_DELETE is enough to refuse.
DWORD nCheckDeleteSharing(dev_t device, ino_t inode) {
    STRegistry& registry = rRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto it = registry.files.find({device, inode});
    if (it == registry.files.end()) return 0;
    for (const CFileObject* other : it->second.handles)
        if ((other->m_access & (kReadRights | kWriteRights | kDeleteRights)) != 0 &&
            !(other->m_share & FILE_SHARE_DELETE))
            return ERROR_SHARING_VIOLATION;
    return 0;
}

DWORD nLockRange(CFileObject& file, uint64_t offset, uint64_t length, bool exclusive, bool wait) {
    STRegistry& registry = rRegistry();
    std::unique_lock<std::mutex> guard(registry.lock);
    const uint64_t end = nRangeEnd(offset, length);
    for (;;) {
        if (!file.m_bRegistered) return ERROR_INVALID_HANDLE;
        // Looked up again on each pass, because the wait releases the mutex and the map may change
        // meanwhile.
        STOpenFile& entry = registry.files[{file.m_device, file.m_inode}];
        if (!bLockConflicts(entry, &file, offset, end, exclusive)) {
            entry.locks.push_back({&file, offset, end, exclusive});
            return 0;
        }
        if (!wait) return ERROR_LOCK_VIOLATION;
        registry.unlocked.wait(guard);
    }
}

DWORD nUnlockRange(CFileObject& file, uint64_t offset, uint64_t length) {
    STRegistry& registry = rRegistry();
    {
        std::lock_guard<std::mutex> guard(registry.lock);
        auto it = registry.files.find({file.m_device, file.m_inode});
        if (it == registry.files.end()) return ERROR_NOT_LOCKED;
        auto& locks = it->second.locks;
        const uint64_t end = nRangeEnd(offset, length);
        // A range locked twice (shared and exclusive) needs two unlocks: the exclusive one
        // goes first.
        auto match = locks.end();
        for (auto lock = locks.begin(); lock != locks.end(); ++lock) {
            if (lock->owner != &file || lock->offset != offset || lock->end != end) continue;
            // With an exclusive and then a shared lock on bytes 0 to 10, the first unlock removes
            // the exclusive one and the second the shared one.
            if (match == locks.end() || lock->exclusive) match = lock;
            if (match->exclusive) break;
        }
        if (match == locks.end()) return ERROR_NOT_LOCKED;
        locks.erase(match);
    }
    registry.unlocked.notify_all();
    return 0;
}

DWORD nCheckTransfer(const CFileObject& file, uint64_t offset, uint64_t length, bool write) {
    if (length == 0) return 0;
    STRegistry& registry = rRegistry();
    std::lock_guard<std::mutex> guard(registry.lock);
    auto it = registry.files.find({file.m_device, file.m_inode});
    if (it == registry.files.end()) return 0;
    const uint64_t end = nRangeEnd(offset, length);
    for (const STRangeLock& lock : it->second.locks) {
        if (!bOverlaps(lock, offset, end)) continue;
        if (lock.exclusive && lock.owner != &file) return ERROR_LOCK_VIOLATION;
        // Shared-locked bytes refuse writes from every handle, the lock's owner included.
        if (write && !lock.exclusive) return ERROR_LOCK_VIOLATION;
    }
    return 0;
}

}  // namespace qx::platform
