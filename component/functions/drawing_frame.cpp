/*
 * Sets up what one drawing call needs: the destination's attributes, a drawing context and the
 * drawing mode in force. The frame's constructor delegates to the component, which creates missing
 * attributes, obtains the context with their flags and applies the raster operation when asked.
 * The frame then owns the context reference and gives it back in its destructor.
 */
#include "component/functions/drawing_frame.h"

#include "component/drawing_composante.h"
#include "component/functions/draw_attributes.h"
#include "draw/draw_context.h"
#include "platform/win32/gdi.h"

namespace {

constexpr int32_t kContextBitsPerPixel = 32;

}  // namespace

bool CDrawingComposante::bPrepareDestination(IZEPImage* destination, IDrawContext** context,
                                             IDrawAttributes** attributes, bool applyRaster) {
    if (destination == nullptr || context == nullptr) return false;
    IDrawAttributes* own = pGetDrawAttributes(destination);
    if (attributes != nullptr) *attributes = own;
    if (own == nullptr) return false;

    IDrawContext* made =
        destination->pGetDrawContext(own->nGetFlags(), kContextBitsPerPixel, pGetError());
    // The slot is in-out: a context already in it is released, so callers must pass either null or
    // a reference they own.
    if (*context != nullptr) (*context)->Release();
    *context = made;

    const CDrawModeState* state = pGetDrawState(own);
    if (applyRaster && state->nRasterOperation != CDrawModeState::kRasterCopyPen) {
        HDC dc = destination->hGetDC(own->nGetFlags(), kContextBitsPerPixel);
        // Failing to get a device context does not fail the preparation; the result depends on the
        // drawing context alone.
        if (dc != nullptr) SetROP2(dc, state->nRasterOperation);
    }
    return made != nullptr;
}

CDrawModeState* CDrawingComposante::pGetDrawState(IDrawAttributes* attributes) {
    if (attributes == nullptr) return &m_drawMode;
    // The current destination shares the instance's mode until a mode is set for it alone.
    const bool current = m_pTarget != nullptr && m_pTarget->pGetDrawAttributes() == attributes;
    // An option of 0 means the destination has no mode of its own yet. Destinations other than the
    // current target use their own state even then.
    if (current && attributes->nGetOption() == 0) return &m_drawMode;
    return attributes->pGetDrawingState();
}

CDrawFrame::CDrawFrame(CDrawingComposante& instance, IZEPImage* destination, bool applyRaster)
    : m_pDestination(destination) {
    // On failure the state stays null, while the attributes may already be set, which lets the pen
    // and brush setters work without a context.
    if (!instance.bPrepareDestination(destination, &m_pContext, &m_pAttributes, applyRaster))
        return;
    m_pState = instance.pGetDrawState(m_pAttributes);
}

CDrawFrame::~CDrawFrame() {
    if (m_pContext != nullptr) m_pContext->Release();
}

void CDrawFrame::Invalidate(const RECT* box) const {
    if (m_pDestination != nullptr) m_pDestination->Invalidate(box, TRUE);
}
