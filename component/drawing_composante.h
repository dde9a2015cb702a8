// CDrawingComposante: the instance of the drawing component (61) on which every drawing
// function runs. It carries the calls' error object, the current drawing destination (set by
// beginning to draw, one reference held) and the instance-wide drawing mode. Every live
// instance is listed in the registry (drawing_composante_registry.h).
#pragma once

#include <cstdint>

#include "component/draw_mode_state.h"
#include "foundation/composante.h"
#include "vm/protocol/vm_geometry.h"
#include "vm/zep_image.h"

class CVMValue;
class CXBlob;
class CZEPCouleur;
class CZEPFond;
class IDrawAttributes;
class IDrawContext;
class IVMObject;
struct PackedColour;
struct STCadre;
struct STGradientRequest;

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
    // Colours are ColourValue integers (0xFBADC0DE: not given) unless a PackedColour pointer
    // (null: not given). Bodies report failures into the instance's error object.

    // ---- Image files, new images, copies and mixes (functions 1, 2, 6, 44).
    void ImageFileToArray(LPCWSTR fileName, void* array, int32_t flags);
    void ImageBufferToArray(const CXBlob& buffer, void* array, int32_t flags);
    // A new Image (its IVMObject with one reference for the caller), or null.
    IVMObject* pNewImage(CVMValue* value, int32_t option, int32_t a, int32_t b);
    void MixImage(IZEPImage* target, IZEPImage* source, double opacityPercent);
    bool bCopyImage(IZEPImage* source, IZEPImage* target, int32_t sx, int32_t sy, int32_t sw,
                    int32_t sh, int32_t dx, int32_t dy, int32_t dw, int32_t dh);

    // ---- Flood fill, polygons and polylines (functions 19, 21, 51).
    void FillArea(IZEPImage* destination, int32_t x, int32_t y, uint32_t fill, uint32_t border);
    // The coordinates (from 1-based argument firstArgument) and the colours after them are
    // read from the call in progress.
    void PaintPolygonFromArgs(IZEPImage* destination, int32_t count, int32_t firstArgument,
                              bool polyline);
    void PaintPolygonFromArray(IZEPImage* destination, void* array, const PackedColour* fill,
                               const PackedColour* line, bool polyline);
    void PaintPolygonFromPolygone(IZEPImage* destination, void* polygone, const PackedColour* fill,
                                  const PackedColour* line, bool polyline);
    // The drawing routine the polygon forms share: filled and outlined, or a polyline.
    void PaintPolygonPoints(IZEPImage* destination, int32_t count, const POINT* points,
                            const PackedColour* fill, const PackedColour* line, bool polyline);
    // Reads count (x, y) pairs from the call's arguments firstArgument onwards (1-based).
    bool bReadPointArgs(int32_t count, POINT* points, int32_t firstArgument);

    // ---- Text and fonts (functions 20, 22, 47).
    void PaintText(IZEPImage* destination, int32_t x, int32_t y, LPCWSTR text, uint32_t colour,
                   bool atPoint);
    void PaintMarkupText(IZEPImage* destination, int32_t x, int32_t y, LPCWSTR text, int32_t width,
                         int32_t height);
    void SetFont(IZEPImage* destination, LPCWSTR faceName, int32_t size, int32_t style,
                 int32_t angle);
    void SetFontFromValue(IZEPImage* destination, const void* fontValue);

    // ---- Raster mode, gradients, pixels and colour shifts (functions 23, 24, 29, 35-39).
    void SetRasterMode(IZEPImage* destination, int32_t mode, bool current);
    void PaintGradientRectangle(const STGradientRequest& request);
    int32_t nGetPixelColour(IZEPImage* destination, int32_t x, int32_t y);
    int32_t nGetPixelOpacity(IZEPImage* destination, int32_t x, int32_t y);
    bool bShiftImageHsl(IZEPImage* destination, int32_t hue, int32_t saturation, int32_t lightness);
    bool bShiftImageHslInto(IZEPImage* destination, int32_t hue, int32_t saturation,
                            int32_t lightness, IZEPImage* target);
    bool bShiftImageHue(IZEPImage* destination, int32_t hue);
    bool bShiftImageHueInto(IZEPImage* destination, int32_t hue, IZEPImage* target);
    bool bShiftImageSaturation(IZEPImage* destination, int32_t saturation);
    bool bShiftImageSaturationInto(IZEPImage* destination, int32_t saturation, IZEPImage* target);
    bool bShiftImageLightness(IZEPImage* destination, int32_t lightness);
    bool bShiftImageLightnessInto(IZEPImage* destination, int32_t lightness, IZEPImage* target);

    // ---- Resize, rotation, pixel effects and blur (functions 30-34, 43, 50, 55).
    bool bResizeImage(IZEPImage* destination, int32_t width, int32_t height, int32_t mode);
    bool bRotateImage(IZEPImage* destination, double angle, int32_t mode, double centreX,
                      double centreY);
    // kind 1 vertical, 2 horizontal. False without an effects object.
    bool bMirrorImage(IZEPImage* destination, int32_t kind);
    bool bInvertImage(IZEPImage* destination);
    void MultiplyImageOpacity(IZEPImage* destination, double percentage);
    // 0xFBADC0DE without an effects object.
    uint32_t nGetDominantColour(IZEPImage* destination);
    void BlurImage(IZEPImage* destination, int32_t radius);
    void BlurRectangleArea(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                           int32_t radius);
    void BlurPolygonArea(IZEPImage* destination, void* polygone, int32_t radius);

    // ---- Capture (functions 40, 41): a new Image, or null.
    IVMObject* pCaptureScreen(int32_t x, int32_t y, int32_t width, int32_t height);
    IVMObject* pCaptureWindow(void* window, int32_t mode);

    // ---- Saving (functions 25-28, 45, 46): result receives a boolean, or the file's bytes
    // when the name is "*EN MEMOIRE*".
    void SaveAsBmp(CVMValue* result, IZEPImage* destination, LPCWSTR name, int32_t colourCount);
    void SaveAsJpeg(CVMValue* result, IZEPImage* destination, LPCWSTR name, int32_t quality,
                    int32_t flags);
    void SaveAsGif(CVMValue* result, IZEPImage* destination, LPCWSTR name, int32_t colourCount);
    void SaveAsPng(CVMValue* result, IZEPImage* destination, LPCWSTR name, uint32_t transparent);
    void SaveIcone(CVMValue* result, void* icone, LPCWSTR name);
    void SaveImageArrayAsTiff(CVMValue* result, void* images, LPCWSTR name);
    void SaveTiff(CVMValue* result, void* tiff, LPCWSTR name);

    // ---- Framed rectangle (function 49): the rectangle as {left, top, right, bottom}.
    void PaintFramedRectangle(IZEPImage* destination, int32_t x1, int32_t y1, int32_t x2,
                              int32_t y2, const STCadre* frame, CZEPFond* fond);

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
