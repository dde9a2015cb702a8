// The process-wide cache of back-end font objects (GDI+ fonts, DirectWrite formats), shared by
// every font object: 64 entries stamped by last use. Lookups, insertions, stamps and the
// module-stop clearing run under one lock: render workers make fonts on their own threads.
#pragma once

#include <cstdint>

#include "draw/model/font_desc.h"

// A cached back-end font object; the cache holds one reference.
class IFontCacheHolder {
public:
    virtual void AddRef() = 0;   // slot 0
    virtual void Release() = 0;  // slot 1

protected:
    ~IFontCacheHolder() = default;
};

struct STFontCacheEntry {
    int64_t nUseStamp = 0;  // 0: empty; else the use counter at the last use
    CFontDesc desc;
    double dSize = 0.0;          // GDI+: points; DirectWrite: device-independent pixels
    int32_t nEffectiveDpi = -1;  // -1 for DirectWrite entries
    int32_t nTargetDpi = -1;     // -1 for DirectWrite entries
    int32_t nKind = 0;           // 1 GDI+ font holder, 2 DirectWrite format holder
    IFontCacheHolder* pHolder = nullptr;
};

inline constexpr int kFontCacheSize = 64;

inline constexpr int32_t kFontCacheGdiplus = 1;
inline constexpr int32_t kFontCacheDWrite = 2;

struct CFontCache {
    STFontCacheEntry* Entries();
    int64_t nUseCounter = 0;
};

extern CFontCache gFontCache;

// The holder of the first entry matching every key (sizes within 1e-5), stamped as used; null
// without one. No reference is added: the caller adds its own.
IFontCacheHolder* FontCacheLookup(int32_t targetDpi, int32_t kind, double size,
                                  const CFontDesc& desc, int32_t effectiveDpi);
// Into the first empty entry, else the least recently used one (the first of equal stamps),
// whose holder is released; the cache references the new holder.
void FontCacheInsert(const CFontDesc& desc, IFontCacheHolder* holder, double size,
                     int32_t effectiveDpi, int32_t targetDpi, int32_t kind);
// The module's life cycle: made at load, entries released at the final stop (each holder
// released, the entry zeroed), destroyed at unload.
void ConstructFontCache();
void ClearFontCacheEntries();
void DestroyFontCache();
