// Function 23: the raster operation and the smoothing flags of a destination or of the
// instance.
#include "component/draw_mode_state.h"
#include "component/drawing_composante.h"
#include "component/functions/draw_attributes.h"
#include "platform/win32/gdi.h"

namespace {

constexpr int32_t kSmoothLinesBit = 0x100;
constexpr int32_t kSmoothTextBit = 0x200;
constexpr int32_t kCopyPen = 13;  // R2_COPYPEN

}  // namespace

void CDrawingComposante::SetRasterMode(IZEPImage* destination, int32_t mode, bool current) {
    if (destination == nullptr) return;
    IDrawAttributes* attributes = pGetDrawAttributes(destination);
    if (attributes == nullptr) return;
    CDrawModeState* state = current ? &m_drawMode : attributes->pGetDrawingState();
    if (state == nullptr) return;
    state->nSmoothLines = (mode & kSmoothLinesBit) != 0 ? 1 : 0;
    state->nSmoothText = (mode & kSmoothTextBit) != 0 ? 1 : 0;

    int32_t operation = mode & ~kSmoothLinesBit;
    if (operation == 0) operation = kCopyPen;
    if (!current) attributes->SetOption(1);
    operation &= ~kSmoothTextBit;
    if (operation == 0) operation = kCopyPen;

    if (operation == state->nRasterOperation) return;
    // Copy-pen is put back at once; any other operation is applied by each drawing call.
    if (operation == kCopyPen) {
        if (HDC dc = destination->hGetDC(attributes->nGetFlags(), 32)) SetROP2(dc, kCopyPen);
    }
    state->nRasterOperation = operation;
}
