// The cache of stretched renderings of one raster image: keyed by the draw parameters' mode
// word and transparency mode, the frame source rectangle and the last display rectangle; the
// values are GDI bitmaps that the cache deletes when it is emptied.
#pragma once

#include <cstdint>

#include "foundation/hash_table.h"
#include "platform/win32/gdi_types.h"

struct STRenderedKey {
    uint32_t nModeWord;
    int32_t nTransparencyMode;
    RECT frameSourceRect;
    RECT displayRect;
};
static_assert(sizeof(STRenderedKey) == 40);

struct STRenderedBitmaps {
    HBITMAP hBitmap;
    HBITMAP hMask;  // null when the rendering has no mask
};

class CRenderedBitmapCache final : private CXHashTable {
public:
    CRenderedBitmapCache() : CXHashTable(7) {}
    ~CRenderedBitmapCache() override { Clear(); }

    // Takes the bitmaps; false (they stay the caller's) when the entry cannot be stored.
    bool bAdd(const STRenderedKey& key, const STRenderedBitmaps& bitmaps);
    bool bFind(const STRenderedKey& key, STRenderedBitmaps* bitmaps);
    // Deletes every entry's bitmaps.
    void Clear();
    int32_t nGetCount() const { return CXHashTable::nGetCount(); }

private:
    struct Entry {
        STRenderedKey key;
        STRenderedBitmaps bitmaps;
    };
    uint32_t nHash(uintptr_t key) const override;
    bool bEqual(uintptr_t storedKey, uintptr_t key) const override;
};
