// CVectorPicture: the base of pictures drawn by rendering a document rather than by copying
// pixels. It places the document in the target by display mode, maps its view box, mirrors
// and tiles, and either renders straight into the target or paints a rendered bitmap kept
// privately or in the process-wide render cache.
#pragma once

#include <cstdint>
#include <mutex>

#include "draw/picture.h"

class CVectorRendering;
struct STViewportScale;

class CVectorPicture : public CPicture {
public:
    // How the picture is drawn (nGetRenderCacheMode).
    static constexpr int32_t kRenderDirect = 0;
    static constexpr int32_t kRenderPrivate = 1;
    static constexpr int32_t kRenderShared = 2;

    explicit CVectorPicture(CImageLibrary* owner) : CPicture(owner) {}

    int32_t Draw(IDrawContext* context, CDrawParams* params, const CDblRect* target,
                 const CIntRect* part, const CDblRect* clip) override;
    void DrawInRect(IDrawContext* context, const CDblRect* rect, int32_t stretch) override;

    // ---- Supplied by the derived picture, in slot order.
    // The document's identity for the shared cache; pictures that use it answer distinct ones.
    virtual uint64_t nGetRenderIdentity() { return 0; }
    // Renders the document with the context's current transformation; the scales are the
    // device scales of the target.
    virtual int32_t RenderAt(IDrawContext* context, double scaleX, double scaleY,
                             const CDblRect* clip) = 0;
    virtual int32_t nGetRenderCacheMode(IDrawContext* context, CDrawParams* params) = 0;
    // {width, height}.
    virtual void GetDocumentSize(double* size) = 0;
    // {x, y, width, height}; false without one.
    virtual bool bGetViewBox(double* box) = 0;

    // Gives the current rendering back (to the cache when shared) and forgets it.
    void ReleaseRendering();
    // Renders the document placed by the draw parameters into the target rectangle.
    int32_t RenderDirectly(CDrawParams* params, IDrawContext* context, const CDblRect* target,
                           const CIntRect* part, const CDblRect* clip);

protected:
    ~CVectorPicture() override;

    // Serialises loading, rendering and drawing of the picture.
    std::recursive_mutex& rGetLock() { return m_lock; }

private:
    int32_t DrawCached(IDrawContext* context, CDrawParams* params, const CDblRect* target,
                       const CIntRect* part, const CDblRect* clip);
    // Makes the rendering of `kind` ready for a target of that size; true when it was made
    // for a DC that scales its viewport.
    bool bPrepareRendering(IDrawContext* context, int32_t kind, CDrawParams* params, double width,
                           double height, const CIntRect* part);
    int32_t RenderTiled(IDrawContext* context, const CDblRect& target, const CDblRect* clip,
                        const double* naturalSize, const double* documentSize,
                        const double* viewBox);

    std::recursive_mutex m_lock;
    CVectorRendering* m_pRendering = nullptr;
    int32_t m_nRenderingKind = 0;
};
