#include "text/font_cache.h"

#include <memory>

namespace {

// The entries are constructed when the module loads and destroyed when it unloads, at the
// points the module's load sequence chooses, not by the C++ runtime's static initialisation.
union FontCacheStorage {
    FontCacheStorage() {}
    ~FontCacheStorage() {}
    STFontCacheEntry entries[kFontCacheSize];
} gStorage;

bool gbConstructed = false;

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

void ClearFontCacheEntries() {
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
