/*
 * Draws a vector picture into a bitmap and keeps it with a record of the request, so that an equal
 * request can reuse it. Render draws only when the request differs from the record or no bitmap is
 * held. The cache shares renderings across the process: pFindOrMake counts a use and returns a
 * plain pointer, which goes back through Release; the last use frees the rendering.
 */
#include "image/pictures/vector_rendering.h"

#include <cmath>
#include <mutex>
#include <utility>
#include <vector>

#include "draw/draw_services_impl.h"
#include "image/pictures/vector_picture.h"

namespace {

constexpr double kSizeTolerance = 1e-6;

// A rendering side as a whole pixel count: 0 below one pixel and for what is not a number,
// capped well inside int (the services refuse such bitmaps anyway).
int32_t nPixelSide(double side) {
    // The negated test also catches NaN, which fails every comparison. 0.9 gives 0 and 120.7 gives
    // 120; the cap comes before the cast because converting a double beyond int32_t is undefined.
    if (!(side >= 1.0)) return 0;
    return side >= 1e9 ? 1'000'000'000 : static_cast<int32_t>(side);
}

}  // namespace

CVectorRendering::~CVectorRendering() {
    DropBitmap();
}

void CVectorRendering::DropBitmap() {
    if (m_pContext != nullptr) m_pContext->Release();
    m_pContext = nullptr;
}

bool CVectorRendering::bMatches(CVectorPicture* picture, const CDrawParams& params, double width,
                                double height, const CIntRect* part) const {
    if (!m_params || picture->nGetRenderIdentity() != m_nIdentity) return false;
    CDrawParams probe(params);
    // The copy takes its frame from the stored parameters, so the caller's frame plays no part in
    // the comparison.
    probe.nSetCurrentFrame(m_params->nGetCurrentFrame() + 1);
    if (!probe.bEquals(*m_params)) return false;
    if (!(std::fabs(width - m_dWidth) < kSizeTolerance) ||
        !(std::fabs(height - m_dHeight) < kSizeTolerance))
        return false;
    if ((part != nullptr) != m_bHasPart) return false;
    return part == nullptr || part->bEquals(m_part);
}

void CVectorRendering::Render(CVectorPicture* picture, const CDrawParams& params, double width,
                              double height, const CIntRect* part, const STViewportScale* scale) {
    if (m_pContext != nullptr && bMatches(picture, params, width, height, part)) return;
    DropBitmap();
    // The record is filled before the size check, so an entry left without a bitmap still matches
    // in the cache and is shared with a null context.
    m_nIdentity = picture->nGetRenderIdentity();
    m_params.reset();
    m_params.emplace(params);
    m_dWidth = width;
    m_dHeight = height;
    m_bHasPart = part != nullptr;
    m_part = part != nullptr ? *part : CIntRect();
    const SIZE size{nPixelSide(width), nPixelSide(height)};
    if (size.cx < 1 || size.cy < 1) return;
    CDrawServices services(picture->pGetOwner());
    m_pContext = services.pCreateBitmapContext(&size, draw_bitmap_types::kGdiPlusArgb32, 0);
    if (m_pContext == nullptr) return;
    // The bitmap has whole pixels but the drawing keeps the exact size: a width of 120.7 is drawn
    // as 120.7 into 120 pixels.
    const CDblRect whole{0, 0, width, height};
    if (scale != nullptr) {
        // The scale goes on a copy; m_params keeps the caller's own values, which later requests
        // are compared with.
        CDrawParams scaled(params);
        scaled.bSetScale(scale->dX, scale->dY);
        picture->RenderDirectly(&scaled, m_pContext, &whole, part, nullptr);
    } else {
        CDrawParams copy(params);
        picture->RenderDirectly(&copy, m_pContext, &whole, part, nullptr);
    }
}

namespace vector_render_cache {

namespace {

struct STCacheSlot {
    int32_t nUses = 0;
    std::unique_ptr<CVectorRendering> entry;
};

struct STCache {
    // Recursive: a rendering made under it may draw another vector picture.
    std::recursive_mutex lock;
    std::vector<STCacheSlot> slots;
};

STCache& rCache() {
    static STCache cache;
    return cache;
}

}  // namespace

CVectorRendering* pFindOrMake(CVectorPicture* picture, const CDrawParams& params, double width,
                              double height, const CIntRect* part, const STViewportScale* scale) {
    STCache& cache = rCache();
    std::lock_guard<std::recursive_mutex> hold(cache.lock);
    for (STCacheSlot& slot : cache.slots) {
        if (slot.entry->bMatches(picture, params, width, height, part)) {
            ++slot.nUses;
            return slot.entry.get();
        }
    }
    // The scan is over before rendering starts, so a nested call that adds a slot cannot upset its
    // iteration.
    auto entry = std::make_unique<CVectorRendering>();
    entry->Render(picture, params, width, height, part, scale);
    cache.slots.push_back(STCacheSlot{1, std::move(entry)});
    // Growth of the vector moves the unique_ptrs, not the renderings, so pointers handed out
    // earlier stay valid.
    return cache.slots.back().entry.get();
}

void Release(CVectorRendering* entry) {
    if (entry == nullptr) return;
    STCache& cache = rCache();
    // Declared outside the block so that the rendering is destroyed after this hold on the lock
    // has ended.
    std::unique_ptr<CVectorRendering> freed;
    {
        std::lock_guard<std::recursive_mutex> hold(cache.lock);
        for (auto slot = cache.slots.begin(); slot != cache.slots.end(); ++slot) {
            if (slot->entry.get() != entry) continue;
            if (--slot->nUses == 0) {
                freed = std::move(slot->entry);
                cache.slots.erase(slot);
            }
            break;
        }
    }
}

size_t nGetCount() {
    STCache& cache = rCache();
    std::lock_guard<std::recursive_mutex> hold(cache.lock);
    return cache.slots.size();
}

}  // namespace vector_render_cache
