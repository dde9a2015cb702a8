/*
 * Remembers one path-to-region result and hands out copies, so callers and the cache never own the
 * same region handle. Store records the device context's state and the path's commands and
 * coordinates; hFind reads the state again and answers only when everything compares equal.
 * Storing drops the previous entry, even when the new one cannot be kept.
 */
#include "draw/gdi/path_region_cache.h"

#include <cstring>

#include "draw/model/draw_path.h"

namespace {

// CombineRgn needs an existing region as its destination, hence the empty one; when the copy fails
// it is deleted, so no handle leaks.
HRGN hCopyRegion(HRGN region) {
    HRGN copy = CreateRectRgn(0, 0, 0, 0);
    if (copy != nullptr && CombineRgn(copy, region, nullptr, RGN_COPY) == ERROR) {
        DeleteObject(copy);
        return nullptr;
    }
    return copy;
}

}  // namespace

CPathRegionCache::~CPathRegionCache() {
    Clear();
}

void CPathRegionCache::Clear() {
    if (m_hRegion != nullptr) DeleteObject(m_hRegion);
    m_hRegion = nullptr;
    m_commands.clear();
    m_coordinates.clear();
}

bool CPathRegionCache::bReadState(HDC dc, STState* out) {
    STState state;
    state.dc = dc;
    const DWORD layout = GetLayout(dc);
    if (layout == GDI_ERROR || (layout & LAYOUT_RTL) != 0) return false;
    state.graphicsMode = GetGraphicsMode(dc);
    state.mapMode = GetMapMode(dc);
    state.fillMode = GetPolyFillMode(dc);
    // Each of these three getters returns 0 on failure, and a failed read must not become part of
    // the key.
    if (state.graphicsMode == 0 || state.mapMode == 0 || state.fillMode == 0) return false;
    POINT windowOrigin{}, viewportOrigin{};
    SIZE windowExtent{}, viewportExtent{};
    if (!GetWindowOrgEx(dc, &windowOrigin) || !GetViewportOrgEx(dc, &viewportOrigin) ||
        !GetWindowExtEx(dc, &windowExtent) || !GetViewportExtEx(dc, &viewportExtent)) {
        return false;
    }
    const int64_t mapping[8] = {windowOrigin.x,    windowOrigin.y,   viewportOrigin.x,
                                viewportOrigin.y,  windowExtent.cx,  windowExtent.cy,
                                viewportExtent.cx, viewportExtent.cy};
    std::memcpy(state.mapping, mapping, sizeof(mapping));
    *out = state;
    return true;
}

// Compares raw bytes, so 0.0 and -0.0 count as different; that costs only a fresh rasterization,
// never a wrong region.
bool CPathRegionCache::bSamePath(const CDrawPath* path) const {
    const auto commands = static_cast<size_t>(path->nGetCommandCount());
    const auto coordinates = static_cast<size_t>(path->nGetCoordinateCount());
    if (commands != m_commands.size() || coordinates != m_coordinates.size()) return false;
    if (commands > 0 && std::memcmp(path->commands.pAt<int32_t>(0), m_commands.data(),
                                    commands * sizeof(int32_t)) != 0) {
        return false;
    }
    return coordinates == 0 || std::memcmp(path->pGetCoordinates(), m_coordinates.data(),
                                           coordinates * sizeof(double)) == 0;
}

HRGN CPathRegionCache::hFind(HDC dc, const CDrawPath* path) {
    // The handle comparison rejects other device contexts before the several GDI calls of a full
    // state read.
    if (m_hRegion == nullptr || dc == nullptr || path == nullptr || dc != m_state.dc) {
        return nullptr;
    }
    STState state;
    if (!bReadState(dc, &state) || !(state == m_state) || !bSamePath(path)) return nullptr;
    return hCopyRegion(m_hRegion);
}

void CPathRegionCache::Store(HDC dc, const CDrawPath* path, HRGN region) {
    // Emptying first means that a failure below leaves no region, rather than an old one beside
    // new state.
    Clear();
    if (dc == nullptr || path == nullptr || region == nullptr) return;
    if (!bReadState(dc, &m_state)) return;
    m_hRegion = hCopyRegion(region);
    if (m_hRegion == nullptr) return;
    const auto* commands = path->commands.pAt<int32_t>(0);
    const double* coordinates = path->pGetCoordinates();
    if (commands != nullptr) m_commands.assign(commands, commands + path->nGetCommandCount());
    if (coordinates != nullptr) {
        m_coordinates.assign(coordinates, coordinates + path->nGetCoordinateCount());
    }
}
