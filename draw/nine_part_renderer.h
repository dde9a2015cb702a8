// CNinePartRenderer: draws a picture, or the current frame of an image strip, as nine parts
// (CNinePartDesc) through the context's part drawing. Made on the stack for one call.
#pragma once

#include <cstdint>

#include "draw/model/draw_params.h"
#include "draw/model/rects.h"
#include "draw/nine_part_desc.h"
#include "platform/win32/gdi_types.h"

class CPicture;
class IDrawContext;

class CNinePartRenderer {
public:
    CNinePartRenderer();
    ~CNinePartRenderer();
    CNinePartRenderer(const CNinePartRenderer&) = delete;
    CNinePartRenderer& operator=(const CNinePartRenderer&) = delete;

    // {left, top, right - left, bottom - top}: the part of the picture used instead of the
    // current frame.
    void SetSourceRect(const RECT* source);
    // Keeps a reference to the picture and a copy of the parameters.
    void SetPicture(CPicture* picture, const CDrawParams* params);
    void SetDescriptor(const CNinePartDesc* desc);
    void DrawAt(IDrawContext* context, int32_t x, int32_t y, int32_t width, int32_t height);
    void Draw(IDrawContext* context, int32_t width, int32_t height);

private:
    void DrawPart(IDrawContext* context, int32_t part, RECT source, RECT destination,
                  uint32_t mode);

    CPicture* m_pPicture = nullptr;
    CDrawParams m_params;
    int32_t m_nLeft0 = 30, m_nRight0 = 30, m_nTop0 = 20, m_nBottom0 = 50;
    int32_t m_bTileTopBottom = 1, m_bTileLeftRight = 1, m_bTileCentre = 1;
    int32_t m_abParts[9] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
    int32_t m_nLeft = 0, m_nRight = 0, m_nTop = 0, m_nBottom = 0;
    uint32_t m_nCornerMode = 1;
    POINT m_offset{0, 0};
    CIntRect m_source;
};
