/*
 * Stores bitmaps in a hash table that handles keys and values as plain addresses. The overrides
 * read the key behind an address, so a lookup can pass the caller's own key while a stored address
 * must point into a living heap entry. Entries and their bitmaps are freed in Clear, which the
 * destructor also runs.
 */
#include "image/rendered_bitmap_cache.h"

#include <cstring>
#include <memory>
#include <new>

#include "platform/win32/gdi.h"

uint32_t CRenderedBitmapCache::nHash(uintptr_t key) const {
    uint32_t words[10];
    std::memcpy(words, reinterpret_cast<const void*>(key), sizeof(words));
    uint32_t sum = 0;
    for (uint32_t word : words)
        sum += word;
    // The sum wraps and ignores word order, so different keys can collide; bEqual decides.
    return sum;
}

bool CRenderedBitmapCache::bEqual(uintptr_t storedKey, uintptr_t key) const {
    return std::memcmp(reinterpret_cast<const void*>(storedKey), reinterpret_cast<const void*>(key),
                       sizeof(STRenderedKey)) == 0;
}

bool CRenderedBitmapCache::bAdd(const STRenderedKey& key, const STRenderedBitmaps& bitmaps) {
    std::unique_ptr<Entry> entry(new (std::nothrow) Entry{key, bitmaps});
    if (!entry) return false;
    // The entry's key is the first member: one pointer names both.
    const auto address = reinterpret_cast<uintptr_t>(entry.get());
    if (!Insert(address, address)) return false;
    entry.release();
    return true;
}

bool CRenderedBitmapCache::bFind(const STRenderedKey& key, STRenderedBitmaps* bitmaps) {
    uintptr_t value = 0;
    if (!CXHashTable::bFind(reinterpret_cast<uintptr_t>(&key), &value)) return false;
    // The handles are copied but stay the cache's; the caller must not delete them.
    if (bitmaps) *bitmaps = reinterpret_cast<const Entry*>(value)->bitmaps;
    return true;
}

void CRenderedBitmapCache::Clear() {
    int32_t position = 0;
    uintptr_t value = 0;
    uintptr_t key = 0;
    while (PopNext(position, &value, &key)) {
        std::unique_ptr<Entry> entry(reinterpret_cast<Entry*>(value));
        if (entry->bitmaps.hBitmap) DeleteObject(entry->bitmaps.hBitmap);
        if (entry->bitmaps.hMask) DeleteObject(entry->bitmaps.hMask);
    }
}
