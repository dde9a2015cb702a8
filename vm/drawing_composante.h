// CDrawingComposante: the instance of the drawing component (61) on which every drawing
// function runs. It carries the calls' error object, the current drawing destination (set by
// beginning to draw, one reference held) and the instance-wide drawing mode. Every live
// instance is listed in the registry (drawing_composante_registry.h).
#pragma once

#include <cstdint>

#include "foundation/composante.h"
#include "vm/draw_mode_state.h"
#include "vm/protocol/vm_geometry.h"
#include "vm/zep_image.h"

class CZEPCouleur;
class CZEPFond;
class IDrawAttributes;
class IDrawContext;
struct PackedColour;
struct STCadre;

class CDrawingComposante final : public CXComposante {
public:
    // Registers the instance; a registry that cannot grow fails the construction
    // (std::bad_alloc) and leaves the registry as it was.
    CDrawingComposante();

    int32_t nGetProtocol() override { return qx::vm::kComposanteProtocol; }
    int32_t nGetVersion() override { return qx::vm::kComposanteProtocolVersion; }
    int32_t nGetComposante() override { return kModuleNumber; }

    IZEPImage* pGetTarget() const { return m_pTarget; }
    // The instance takes a reference to the new destination (or null) and releases the old.
    void SetTarget(IZEPImage* target);
    CDrawModeState& rGetDrawMode() { return m_drawMode; }

    // Reads argument `position` (from 1) of the call in progress as a colour: a Couleur object
    // gives *object (borrowed for the call) and leaves *colour not given (0xFBADC0DE); a
    // boolean or 32-bit integer gives *colour and a null *object; anything else, or a failed
    // read, leaves both not given.
    void GetColourArg(int32_t position, uint32_t* colour, CZEPCouleur** object);

    // ---- Destinations, pens and brushes (language functions 8, 9, 12 and 13). A null
    // destination does nothing. Colours are ColourValue integers; 0xFBADC0DE: not given.
    bool bBeginDrawing(IZEPImage* destination, uint32_t flags);
    // Function 9 without a destination: ends drawing on the current one and forgets it.
    void EndDrawing();
    void EndDrawingOn(IZEPImage* destination);
    void SetPen(IZEPImage* destination, uint32_t colour, int32_t style, int32_t width,
                int32_t alpha);
    void SetPenColour(IZEPImage* destination, uint32_t colour);
    void SetBrush(IZEPImage* destination, uint32_t colour, int32_t kind, int32_t hatch,
                  int32_t alpha);
    // The drawing frame: the destination's attributes and drawing context (the one the
    // holder held before is released); with applyRaster, the raster operation in force.
    bool bPrepareDestination(IZEPImage* destination, IDrawContext** context,
                             IDrawAttributes** attributes, bool applyRaster);
    // The drawing mode in force for these attributes (null: the instance's).
    CDrawModeState* pGetDrawState(IDrawAttributes* attributes);

    // ---- Lines and shapes (functions 10, 11, 14 to 18 and 48). Packed colours: null means
    // not given (the current pen or brush).
    void PaintLine(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                   const PackedColour* line, int32_t width);
    void PaintPoint(IZEPImage* destination, int32_t x, int32_t y, const PackedColour* colour,
                    int32_t alpha, const STVMPoint* point);
    void PaintRectangle(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                        const PackedColour* fill, const PackedColour* line, const STCadre* frame,
                        CZEPFond* fond, const STVMRect* rect);
    void PaintRoundRectangle(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                             int32_t corner, const PackedColour* fill, const PackedColour* line,
                             const STCadre* frame, CZEPFond* fond, const STVMRect* rect);
    void PaintEllipse(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                      const PackedColour* fill, const PackedColour* line);
    void PaintChord(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    int32_t xStart, int32_t yStart, int32_t xEnd, int32_t yEnd,
                    const PackedColour* fill, const PackedColour* line);
    void PaintPie(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  int32_t xStart, int32_t yStart, int32_t xEnd, int32_t yEnd,
                  const PackedColour* fill, const PackedColour* line);
    void PaintArc(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                  int32_t xStart, int32_t yStart, int32_t xEnd, int32_t yEnd,
                  const PackedColour* line, int32_t width);

    // ---- The other drawing and image functions (declared by the call stubs' step).
    // @@ further bodies @@

    // A destination goes away: its drawing is ended, then every registered instance that
    // draws on it forgets it and releases its reference.
    static void DetachTargetEverywhere(IZEPImage* target);

protected:
    // Leaves the registry, then releases the current destination.
    ~CDrawingComposante() override;

private:
    IZEPImage* m_pTarget = nullptr;
    CDrawModeState m_drawMode;
};

// The instance factory of component 61: a new instance, or std::bad_alloc once the memory is
// given back.
CXComposante* NewDrawingComposante();
