/*
 * Answers a window's frame without its invisible border, checking the window before the other
 * arguments.
 */
#include "platform/win32/dwmapi.h"

#include "platform/win32/standin_screen.h"
#include "platform/win32/user.h"

QX_PLATFORM_API HRESULT WINAPI DwmGetWindowAttribute(HWND window, DWORD attribute, void* value,
                                                     DWORD size) {
    RECT rect{};
    if (window == nullptr || !GetWindowRect(window, &rect)) return E_HANDLE;
    if (attribute != DWMWA_EXTENDED_FRAME_BOUNDS || value == nullptr || size != sizeof(RECT))
        return E_INVALIDARG;
    const int border = QxGetWindowInvisibleBorder(window);
    // The top edge stays put: a border of 7 turns (0, 0, 100, 50) into (7, 0, 93, 43).
    rect.left += border;
    rect.right -= border;
    rect.bottom -= border;
    *static_cast<RECT*>(value) = rect;
    return S_OK;
}
