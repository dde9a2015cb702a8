// CDrawFrame: the frame of one drawing call on a destination. It prepares the destination (its
// attributes and drawing context, and with applyRaster the raster operation in force), gives
// the drawing mode in force, invalidates what was drawn and releases the context when the call
// ends, whatever happened in between.
#pragma once

#include "platform/win32/gdi_types.h"

class CDrawingComposante;
class CDrawModeState;
class IDrawAttributes;
class IDrawContext;
class IZEPImage;

class CDrawFrame {
public:
    CDrawFrame(CDrawingComposante& instance, IZEPImage* destination, bool applyRaster);
    ~CDrawFrame();
    CDrawFrame(const CDrawFrame&) = delete;
    CDrawFrame& operator=(const CDrawFrame&) = delete;

    // A context was obtained: something may be drawn.
    bool bReady() const { return m_pContext != nullptr; }
    IDrawContext* pContext() const { return m_pContext; }
    // The destination's attributes, also when no context could be had (null without them).
    IDrawAttributes* pAttributes() const { return m_pAttributes; }
    // The drawing mode in force for the destination.
    const CDrawModeState* pState() const { return m_pState; }

    // Marks {left, top, right, bottom} (null: everything) for repainting, with erase.
    void Invalidate(const RECT* box) const;

private:
    IZEPImage* m_pDestination;
    IDrawContext* m_pContext = nullptr;  // one reference held
    IDrawAttributes* m_pAttributes = nullptr;
    const CDrawModeState* m_pState = nullptr;
};
