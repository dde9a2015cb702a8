// A rendered bitmap of a vector picture: what was rendered (the picture's identity, the draw
// parameters, the size and the part) and the bitmap context it went into. Kept privately by
// one picture or shared through the process-wide render cache.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>

#include "draw/draw_context.h"
#include "draw/model/draw_params.h"
#include "draw/model/rects.h"

class CVectorPicture;

// The viewport ratios a rendering was made for, when the target DC scales its viewport.
struct STViewportScale {
    double dX = 1.0;
    double dY = 1.0;
};

class CVectorRendering {
    // The entry's own copy of the draw parameters (final: destroyed as what it is).
    class CStoredParams final : public CDrawParams {
    public:
        explicit CStoredParams(const CDrawParams& params) : CDrawParams(params) {}
    };

public:
    CVectorRendering() = default;
    CVectorRendering(const CVectorRendering&) = delete;
    CVectorRendering& operator=(const CVectorRendering&) = delete;
    ~CVectorRendering();

    // Same identity, same draw parameters but for the current frame, sizes within 1e-6 and
    // the same part (or none on both sides).
    bool bMatches(CVectorPicture* picture, const CDrawParams& params, double width, double height,
                  const CIntRect* part) const;
    // Renders the picture into a new bitmap unless the one held already matches. A size
    // below one pixel leaves the entry without a bitmap.
    void Render(CVectorPicture* picture, const CDrawParams& params, double width, double height,
                const CIntRect* part, const STViewportScale* scale);
    // The bitmap context, or null when none could be made.
    IDrawContext* pGetContext() const { return m_pContext; }

private:
    void DropBitmap();

    IDrawContext* m_pContext = nullptr;
    double m_dWidth = 0.0;
    double m_dHeight = 0.0;
    bool m_bHasPart = false;
    CIntRect m_part;
    std::optional<CStoredParams> m_params;
    uint64_t m_nIdentity = 0;
};

// The process-wide cache of renderings shared by the pictures that ask for mode 2. It has a
// lock of its own: pictures on different threads (tiled rendering) use it at once.
namespace vector_render_cache {
// The first matching entry with one more use, or a new one rendered and entered with one use.
CVectorRendering* pFindOrMake(CVectorPicture* picture, const CDrawParams& params, double width,
                              double height, const CIntRect* part, const STViewportScale* scale);
// One use less; the entry is freed at none.
void Release(CVectorRendering* entry);
// Entries in the cache (tests).
size_t nGetCount();
}  // namespace vector_render_cache
