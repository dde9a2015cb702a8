// CPathRegionCache: the region the last filled path became, kept with everything that decided
// its pixels (the path's commands and numbers, the device context, its coordinate mapping,
// layout and fill mode). A border fills its ring path once for every piece under that piece's
// clip; with the cache the ring is flattened and rasterized once.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/win32/gdi.h"

class CDrawPath;

class CPathRegionCache {
public:
    CPathRegionCache() = default;
    ~CPathRegionCache();
    CPathRegionCache(const CPathRegionCache&) = delete;
    CPathRegionCache& operator=(const CPathRegionCache&) = delete;

    // A copy (the caller deletes it) of the kept region when `path`, recorded on `dc` in device
    // pixels as it is set now, makes it; else null.
    HRGN hFind(HDC dc, const CDrawPath* path);
    // Keeps a copy of `region` as what `path` makes on `dc` now.
    void Store(HDC dc, const CDrawPath* path, HRGN region);
    void Clear();

private:
    struct STState {
        HDC dc = nullptr;
        int graphicsMode = 0;
        int mapMode = 0;
        int fillMode = 0;
        // Window origin, viewport origin, window extent, viewport extent (x, y each).
        int64_t mapping[8] = {};
        bool operator==(const STState&) const = default;
    };
    // False where the mapping cannot be read, or mirrors (it then depends on the bitmap's width).
    static bool bReadState(HDC dc, STState* out);
    bool bSamePath(const CDrawPath* path) const;

    HRGN m_hRegion = nullptr;
    STState m_state;
    std::vector<int32_t> m_commands;
    std::vector<double> m_coordinates;
};
