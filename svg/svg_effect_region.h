// The offscreen region of a mask or filter pass: its rectangle in the user space of the
// element's parent, the resolution of its bitmap and the matrix that maps user space onto it.
#pragma once

#include <cstdint>

#include "draw/model/matrix.h"
#include "platform/win32/gdi_types.h"

class CPicture;
class CSvgRenderer;
class IDrawContext;
class IXmlNode;
struct CIntRect;

struct CSvgEffectRegion {
    CSvgRenderer* pRenderer = nullptr;
    IXmlNode* pElement = nullptr;  // the element being masked or filtered
    double x = 0, y = 0, width = 0, height = 0;
    double boundsX = 0, boundsY = 0;  // the bounds origin with bounding-box units, else 0
    double scaleX = 1, scaleY = 1;    // bitmap pixels per user unit
    IXmlNode* pMaskElement = nullptr;
    CMatrix contentMatrix;  // applied to a mask's content
};

// Fills the region for a "mask" (isMask) or "filter" element; the element's bounds go to
// `bounds` when given. False when the region cannot be computed.
bool bComputeEffectRegion(CSvgEffectRegion* region, IDrawContext* context, IXmlNode* unitsElement,
                          bool isMask, CIntRect* bounds);
SIZE GetRegionPixelSize(const CSvgEffectRegion& region);
CMatrix GetRegionMatrix(const CSvgEffectRegion& region);
// The element rendered into a new bitmap of the region's pixel size under `matrix`; a new
// reference, or null.
CPicture* RenderOffscreen(const CSvgEffectRegion& region, IXmlNode* element, const CMatrix& matrix,
                          int32_t passFlags);
// A new bitmap context of the region's pixel size with `matrix` on its transformation (one
// reference), or null without a picture, its drawing services or a pixel size.
IDrawContext* pNewRegionContext(const CSvgEffectRegion& region, const CMatrix& matrix);
// The snapshot picture of the context's surface (a new reference), or null.
CPicture* pSnapshotRegionContext(IDrawContext* context);
