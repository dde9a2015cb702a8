// Function 24: a rectangle shaded by a gradient of two to four colours, drawn by the
// destination's own context (a transparent image's context shades with alpha).
#include "component/drawing_composante.h"
#include "component/functions/drawing_frame.h"
#include "component/functions/gradient_stops.h"
#include "component/gradient_request.h"
#include "draw/draw_context.h"
#include "draw/model/gradient_desc.h"
#include "draw/model/rects.h"
#include "vm/fond_type.h"
#include "vm/protocol/vm_geometry.h"

namespace {

// Two values mean "no colour": kColourNotGiven and -1 as an unsigned word. Black (0) is therefore
// a given colour and gets its stop.
bool bGiven(uint32_t colour) {
    return colour != kColourNotGiven && colour != 0xFFFFFFFFu;
}

// The gradient of a Fond's Dégradé in place of the request's colours, positions and angle.
void ReadDegrade(CZEPFond& fond, STGradientRequest* request) {
    // Colours are numbered from 1 here. C and D, with their positions, are overwritten only when
    // the count reaches 3 and 4; below that, the request's own values go on to AddGradientStops.
    CZEPDegrade& degrade = fond.rGetDegrade();
    const int32_t count = degrade.nGetColourCount();
    request->nStartColour = degrade.rColour(1).nColourWord();
    request->nEndColour = degrade.rColour(2).nColourWord();
    if (count >= 3) {
        request->nColourC = degrade.rColour(3).nColourWord();
        request->nPositionC = degrade.nGetPosition3(nullptr, nullptr);
    }
    if (count >= 4) {
        request->nColourD = degrade.rColour(4).nColourWord();
        request->nPositionD = degrade.nGetPosition4(nullptr, nullptr);
    }
    request->dAngle = degrade.nGetAngle(nullptr, nullptr);
}

}  // namespace

void AddGradientStops(CGradientDesc* gradient, uint32_t colourC, int32_t positionC,
                      uint32_t colourD, int32_t positionD, uint8_t startAlpha, uint8_t endAlpha,
                      double angle) {
    gradient->nColourCount = 2;
    gradient->dAngle = angle;
    const bool hasC = bGiven(colourC);
    const bool hasD = bGiven(colourD);
    // A position of -1 asks for the default, which for C depends on whether D is given too: 33
    // with D, 50 alone.
    if (hasC)
        gradient->SetExtraStop(0, ColourValue{colourC},
                               positionC != -1 ? positionC
                               : hasD          ? 33
                                               : 50);
    if (hasD) {
        // The default for D looks at positionC, not at hasC. With positionC 40, D lands on 40 + 60
        // / 2 = 70; with 35 the integer division gives 35 + 32 = 67. Only a positionC of -1 leads
        // to 66.
        const int32_t position = positionD != -1   ? positionD
                                 : positionC == -1 ? 66
                                                   : positionC + (100 - positionC) / 2;
        // Without C, D is the only extra stop: a stop 0 left unset would be drawn as black.
        gradient->SetExtraStop(hasC ? 1 : 0, ColourValue{colourD}, position);
    }
    gradient->nFirstAlpha = startAlpha;
    gradient->nSecondAlpha = endAlpha;
}

void CDrawingComposante::PaintGradientRectangle(const STGradientRequest& given) {
    if (given.pDestination == nullptr) return;
    CDrawFrame frame(*this, given.pDestination, false);
    if (!frame.bReady()) return;
    // ReadDegrade writes into the request, so it works on a copy and the caller's stays unchanged.
    // It has to run before start and end are built below, because they take their colours from the
    // request.
    STGradientRequest request = given;
    if (request.pFond != nullptr) ReadDegrade(*request.pFond, &request);
    const ColourValue start{request.nStartColour};
    const ColourValue end{request.nEndColour};
    CGradientDesc gradient(&start, &end);
    AddGradientStops(&gradient, request.nColourC, request.nPositionC, request.nColourD,
                     request.nPositionD, 255, 255, request.dAngle);
    CIntRect rect;
    // A rectangle passed by pointer wins over the four separate coordinates, which are then
    // ignored.
    if (request.pRect != nullptr) {
        rect.SetFromCorners(request.pRect->x1, request.pRect->y1, request.pRect->x2,
                            request.pRect->y2);
    } else {
        rect.SetFromCorners(request.x1, request.y1, request.x2, request.y2);
    }
    frame.pContext()->FillRectGradient(&gradient, &rect);
    frame.Invalidate(nullptr);
}
