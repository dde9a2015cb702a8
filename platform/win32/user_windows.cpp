// Stand-in windows and their DCs. A window is a rectangle of the stand-in screen; its DCs
// draw on the screen's pixels inside it.
#include <memory>
#include <mutex>
#include <new>
#include <unordered_map>

#include "platform/win32/gdi_dc.h"
#include "platform/win32/kernel.h"
#include "platform/win32/standin_screen.h"
#include "platform/win32/user.h"

using namespace qx::gdi;

namespace {

// Both rectangles are in screen coordinates, so a DC's origin can be taken from either without
// conversion.
struct Window {
    RECT windowRect{};
    RECT clientRect{};  // screen coordinates
    int invisibleBorder = 0;
    bool desktop = false;
};

// The map owns the windows, and desktop merely points at one of its entries. That pointer stays
// valid because DestroyWindow refuses the desktop and rehashing moves the unique_ptr, not the
// Window.
struct Windows {
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    Window* desktop = nullptr;
};

Windows& TheWindows() {
    // Built in raw static storage, so no destructor runs at exit and window calls made during
    // static teardown still find the map.
    alignas(Windows) static unsigned char storage[sizeof(Windows)];
    static Windows* windows = ::new (storage) Windows();
    return *windows;
}

HWND HandleOf(Window* window) {
    return reinterpret_cast<HWND>(window);
}

// Callers must hold GdiLock, also while they use the returned pointer. The handle is only a key
// until it is found, so a stale one is never dereferenced; it sets the last error and gives null.
Window* FindWindow(HWND handle) {
    auto& windows = TheWindows().windows;
    const auto found = windows.find(handle);
    if (found == windows.end()) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return nullptr;
    }
    Window* window = found->second.get();
    if (window->desktop) {
        // The desktop follows the screen's size.
        const std::shared_ptr<ScreenBuffer> screen = CurrentScreen();
        window->windowRect = window->clientRect = RECT{0, 0, screen->width, screen->height};
    }
    return window;
}

// Made on first request. Its rectangles start as zeros and are filled in when FindWindow looks it
// up.
Window* Desktop() {
    Windows& all = TheWindows();
    if (all.desktop == nullptr) {
        auto window = std::make_unique<Window>();
        window->desktop = true;
        all.desktop = window.get();
        // std::move is only a cast here, so get() still sees the window whichever argument is
        // evaluated first.
        all.windows.emplace(HandleOf(window.get()), std::move(window));
    }
    return all.desktop;
}

HDC WindowDc(HWND handle, bool client) {
    std::lock_guard lock(GdiLock());
    // No window means a DC on the whole screen, for the client and the window variant alike.
    if (handle == nullptr) {
        const std::shared_ptr<ScreenBuffer> screen = CurrentScreen();
        return MakeScreenDc(nullptr, POINT{0, 0}, screen->width, screen->height);
    }
    Window* window = FindWindow(handle);
    if (window == nullptr) return nullptr;
    // The chosen rectangle gives both origin and size: a client area from 110,130 to 310,230 makes
    // a DC at 110,130 of 200 by 100 pixels.
    const RECT& r = client ? window->clientRect : window->windowRect;
    return MakeScreenDc(handle, POINT{r.left, r.top}, r.right - r.left, r.bottom - r.top);
}

}  // namespace

QX_PLATFORM_API HWND QxCreateStandInWindow(const RECT* windowRect, const RECT* clientRect) {
    // The client area must lie within the window and neither may be reversed. Zero width or height
    // is allowed, and so is a client area equal to the window.
    if (windowRect == nullptr || clientRect == nullptr || windowRect->right < windowRect->left ||
        windowRect->bottom < windowRect->top || clientRect->left < windowRect->left ||
        clientRect->top < windowRect->top || clientRect->right > windowRect->right ||
        clientRect->bottom > windowRect->bottom || clientRect->right < clientRect->left ||
        clientRect->bottom < clientRect->top) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    std::lock_guard lock(GdiLock());
    auto window = std::make_unique<Window>();
    window->windowRect = *windowRect;
    window->clientRect = *clientRect;
    const HWND handle = HandleOf(window.get());
    TheWindows().windows.emplace(handle, std::move(window));
    return handle;
}

QX_PLATFORM_API BOOL QxSetWindowInvisibleBorder(HWND handle, int pixels) {
    std::lock_guard lock(GdiLock());
    Window* window = FindWindow(handle);
    // The desktop and negative widths are refused without setting an error; an unknown handle has
    // one set by FindWindow.
    if (window == nullptr || window->desktop || pixels < 0) return FALSE;
    window->invisibleBorder = pixels;
    return TRUE;
}

QX_PLATFORM_API int QxGetWindowInvisibleBorder(HWND handle) {
    std::lock_guard lock(GdiLock());
    Window* window = FindWindow(handle);
    // 0 stands for an unknown window as well as for one without such a border.
    return window != nullptr ? window->invisibleBorder : 0;
}

QX_PLATFORM_API BOOL WINAPI DestroyWindow(HWND handle) {
    std::lock_guard lock(GdiLock());
    Window* window = FindWindow(handle);
    if (window == nullptr || window->desktop) return FALSE;
    // Erasing the entry frees the Window, so the pointer found above must not be used after this.
    TheWindows().windows.erase(handle);
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI IsWindow(HWND handle) {
    std::lock_guard lock(GdiLock());
    // Looks in the map directly rather than through FindWindow, so asking about an unknown handle
    // leaves the last error alone.
    return TheWindows().windows.count(handle) != 0 ? TRUE : FALSE;
}

QX_PLATFORM_API BOOL WINAPI IsWindowVisible(HWND handle) {
    // Takes no lock itself, since IsWindow does.
    return IsWindow(handle);
}

QX_PLATFORM_API HWND WINAPI GetDesktopWindow() {
    std::lock_guard lock(GdiLock());
    return HandleOf(Desktop());
}

QX_PLATFORM_API HDC WINAPI GetDC(HWND window) {
    return WindowDc(window, true);
}

QX_PLATFORM_API HDC WINAPI GetWindowDC(HWND window) {
    return WindowDc(window, false);
}

QX_PLATFORM_API int WINAPI ReleaseDC(HWND window, HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    // Only DCs that GetDC gave out are released here; memory DCs need DeleteDC.
    if (dc == nullptr || !dc->fromGetDC) return 0;
    // The screen's DC belongs to no window, or to the desktop window that WindowFromDC names.
    const bool screenDc = dc->window == nullptr;
    // A null window skips this check, so a DC from GetDC can be released without naming its
    // window. Any other mismatch returns 0 and leaves the DC in use.
    if (window != nullptr && dc->window != window &&
        !(screenDc && TheWindows().desktop != nullptr &&
          window == HandleOf(TheWindows().desktop))) {
        return 0;
    }
    FreeDc(dc);
    return 1;
}

QX_PLATFORM_API HWND WINAPI WindowFromDC(HDC handle) {
    std::lock_guard lock(GdiLock());
    DcObject* dc = FindDc(handle);
    if (dc == nullptr || !dc->fromGetDC) return nullptr;
    // A screen DC names the desktop, which is created here if nothing has asked for it yet.
    // ReleaseDC accepts that same pairing.
    return dc->window != nullptr ? dc->window : HandleOf(Desktop());
}

QX_PLATFORM_API BOOL WINAPI GetClientRect(HWND handle, LPRECT rect) {
    std::lock_guard lock(GdiLock());
    Window* window = FindWindow(handle);
    // The result is relative to the client area itself, so left and top are always 0 and right and
    // bottom are its width and height.
    if (window == nullptr || rect == nullptr) return FALSE;
    *rect = RECT{0, 0, window->clientRect.right - window->clientRect.left,
                 window->clientRect.bottom - window->clientRect.top};
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI GetWindowRect(HWND handle, LPRECT rect) {
    std::lock_guard lock(GdiLock());
    Window* window = FindWindow(handle);
    if (window == nullptr || rect == nullptr) return FALSE;
    *rect = window->windowRect;
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI ClientToScreen(HWND handle, LPPOINT point) {
    std::lock_guard lock(GdiLock());
    Window* window = FindWindow(handle);
    if (window == nullptr || point == nullptr) return FALSE;
    // With a client area starting at 110,130 the point 5,5 becomes 115,135. ScreenToClient
    // subtracts the same origin, so the two undo each other.
    point->x += window->clientRect.left;
    point->y += window->clientRect.top;
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI ScreenToClient(HWND handle, LPPOINT point) {
    std::lock_guard lock(GdiLock());
    Window* window = FindWindow(handle);
    if (window == nullptr || point == nullptr) return FALSE;
    point->x -= window->clientRect.left;
    point->y -= window->clientRect.top;
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI InvalidateRect(HWND handle, const RECT* /*rect*/, BOOL /*erase*/) {
    std::lock_guard lock(GdiLock());
    // The result depends on the handle alone: null is accepted without a lookup, and an unknown
    // handle fails with the error FindWindow sets.
    return handle == nullptr || FindWindow(handle) != nullptr ? TRUE : FALSE;
}
