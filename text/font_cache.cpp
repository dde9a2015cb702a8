#include "text/font_cache.h"

#include <cmath>
#include <memory>
#include <mutex>

namespace {

// The entries are constructed when the module loads and destroyed when it unloads, at the
// points the module's load sequence chooses, not by the C++ runtime's static initialisation.
union FontCacheStorage {
    FontCacheStorage() {}
    ~FontCacheStorage() {}
    STFontCacheEntry entries[kFontCacheSize];
} gStorage;

bool gbConstructed = false;

std::mutex& CacheLock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

CFontCache gFontCache;

STFontCacheEntry* CFontCache::Entries() {
    return gStorage.entries;
}

void ConstructFontCache() {
    if (gbConstructed) return;
    for (STFontCacheEntry& entry : gStorage.entries)
        std::construct_at(&entry);
    gbConstructed = true;
}

IFontCacheHolder* FontCacheLookup(int32_t targetDpi, int32_t kind, double size,
                                  const CFontDesc& desc, int32_t effectiveDpi) {
    std::lock_guard lock(CacheLock());
    if (!gbConstructed) return nullptr;
    for (STFontCacheEntry& entry : gStorage.entries) {
        if (entry.nUseStamp == 0 || !entry.desc.bEquals(desc)) continue;
        if (!(std::fabs(entry.dSize - size) <= 1e-5)) continue;
        if (entry.nEffectiveDpi != effectiveDpi || entry.nTargetDpi != targetDpi) continue;
        if (entry.nKind != kind) continue;
        entry.nUseStamp = ++gFontCache.nUseCounter;
        return entry.pHolder;
    }
    return nullptr;
}

void FontCacheInsert(const CFontDesc& desc, IFontCacheHolder* holder, double size,
                     int32_t effectiveDpi, int32_t targetDpi, int32_t kind) {
    std::lock_guard lock(CacheLock());
    if (!gbConstructed) return;
    STFontCacheEntry* taken = nullptr;
    for (STFontCacheEntry& entry : gStorage.entries) {
        if (entry.nUseStamp == 0) {
            taken = &entry;
            break;
        }
        if (taken == nullptr || entry.nUseStamp < taken->nUseStamp) taken = &entry;
    }
    taken->desc.Assign(desc);
    taken->dSize = size;
    taken->nEffectiveDpi = effectiveDpi;
    taken->nTargetDpi = targetDpi;
    taken->nKind = kind;
    taken->nUseStamp = ++gFontCache.nUseCounter;
    if (holder != nullptr) holder->AddRef();
    if (taken->pHolder != nullptr) taken->pHolder->Release();
    taken->pHolder = holder;
}

void ClearFontCacheEntries() {
    std::lock_guard lock(CacheLock());
    if (!gbConstructed) return;
    for (STFontCacheEntry& entry : gStorage.entries) {
        if (entry.pHolder != nullptr) entry.pHolder->Release();
        // Zero every field; the names are released rather than overwritten so their buffers
        // go back to the allocator.
        entry.desc.sFaceName.Empty();
        entry.desc.sAltFaceNames.Empty();
        CFontDesc& d = entry.desc;
        d.dSize = 0.0;
        d.nSizeUnit = 0;
        d.nWeight = d.nCharSet = d.nQuality = d.nFamily = d.nPitch = 0;
        d.nItalic = d.nUnderline = d.nStrikeOut = d.nReserved = 0;
        d.dLetterSpacing = d.dScale = d.dAngle = d.dWidthFactor = 0.0;
        entry.nUseStamp = 0;
        entry.dSize = 0.0;
        entry.nEffectiveDpi = entry.nTargetDpi = entry.nKind = 0;
        entry.pHolder = nullptr;
    }
}

// The holders were released at the final stop; an entry still holding one at unload belongs
// to a VM that never stopped the module, and is left alone.
void DestroyFontCache() {
    if (!gbConstructed) return;
    for (STFontCacheEntry& entry : gStorage.entries)
        std::destroy_at(&entry);
    gbConstructed = false;
}
