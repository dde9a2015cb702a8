// Functions 40 and 41: an area of the screen, or a window, copied into a new Image.
#include "component/drawing_composante.h"
#include "component/image_type/counted_ref.h"
#include "component/image_type/zep_image_type.h"
#include "draw/draw_services_impl.h"
#include "draw/model/rects.h"
#include "draw/picture.h"
#include "foundation/windows_version.h"
#include "image/library/main_image_library.h"
#include "platform/win32/dwmapi.h"
#include "platform/win32/user.h"
#include "vm/protocol/vm_context.h"
#include "vm/protocol/vm_window.h"

namespace {

constexpr int32_t kInvisibleBorder = 7;
constexpr int32_t kModeWithoutBorder = 1;

// A new Image of the call's context holding the capture of the area; without pixels when
// there is no area, it is empty or the capture failed.
IVMObject* pCaptureArea(STCallContext* call, CIntRect* area, bool screenCoordinates) {
    CZEPImage* const image = CZEPImage::pCreate(call != nullptr ? call->pContext : nullptr);
    if (image == nullptr) return nullptr;
    image->nHandleCall2();
    if (area != nullptr) {
        CDrawServices services(pMainImageLibrary());
        TCountedRef<CPicture> picture(services.pCaptureScreenArea(area, screenCoordinates));
        if (picture && area->width > 0 && area->height > 0) image->SetPicture(picture.Get());
    }
    return image->pGetVMObject();
}

}  // namespace

IVMObject* CDrawingComposante::pCaptureScreen(int32_t x, int32_t y, int32_t width, int32_t height) {
    CIntRect area{x, y, width, height};
    return pCaptureArea(pGetCallContext(), &area, width > 0 && height > 0);
}

IVMObject* CDrawingComposante::pCaptureWindow(void* windowValue, int32_t mode) {
    if (windowValue == nullptr) return nullptr;
    IVMWindow* const window = static_cast<IVMWindow*>(windowValue);
    window->AddRef();
    const HWND handle = window->hGetWindow();
    RECT rect{};
    // A window that is gone gives an Image without pixels, as a failed capture does.
    const bool placed = handle != nullptr && GetWindowRect(handle, &rect) != FALSE;
    if (placed && mode == kModeWithoutBorder && bIsWindows10OrLater()) {
        RECT frame{};
        if (DwmGetWindowAttribute(handle, DWMWA_EXTENDED_FRAME_BOUNDS, &frame, sizeof(frame)) ==
            S_OK) {
            rect = frame;
        } else {
            rect.left += kInvisibleBorder;
            rect.right -= kInvisibleBorder;
            rect.bottom -= kInvisibleBorder;
        }
    }
    CIntRect area{rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    IVMObject* const result = pCaptureArea(
        pGetCallContext(), placed && area.width > 0 && area.height > 0 ? &area : nullptr, true);
    window->Release();
    return result;
}
