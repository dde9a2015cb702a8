// GetSystemMetrics: the stand-in screen's size and the classic scheme's fixed sizes.
#include <atomic>
#include <mutex>

#include "platform/win32/gdi_dc.h"
#include "platform/win32/standin_screen.h"
#include "platform/win32/user.h"

namespace {
// Atomic because it is set and read without holding GdiLock.
std::atomic<bool> gbRemoteSession{false};
}  // namespace

QX_PLATFORM_API void QxSetRemoteSession(BOOL remote) {
    gbRemoteSession = remote != FALSE;
}

QX_PLATFORM_API int WINAPI GetSystemMetrics(int index) {
    int width = 0;
    int height = 0;
    {
        // The size is read anew on each call, so a changed screen shows up in the next answer. The
        // lock is needed only for this copy, not for the switch.
        std::lock_guard lock(qx::gdi::GdiLock());
        const auto screen = qx::gdi::CurrentScreen();
        width = screen->width;
        height = screen->height;
    }
    switch (index) {
        case SM_CXSCREEN:
        case SM_CXVIRTUALSCREEN:
        case SM_CXFULLSCREEN:
            return width;
        case SM_CYSCREEN:
        case SM_CYVIRTUALSCREEN:
            return height;
        case SM_CYFULLSCREEN:
            // The screen height less one caption, so the 19 must agree with SM_CYCAPTION: a height
            // of 768 gives 749.
            return height - 19;
        // The virtual screen is just the one screen, so its origin is 0, 0, its size equals the
        // screen's and the monitor count is 1.
        case SM_XVIRTUALSCREEN:
        case SM_YVIRTUALSCREEN:
            return 0;
        case SM_CMONITORS:
            return 1;
        case SM_REMOTESESSION:
            return gbRemoteSession ? 1 : 0;
        case SM_SWAPBUTTON:
            return 0;
        case SM_CXVSCROLL:
        case SM_CYHSCROLL:
            return 16;
        case SM_CYCAPTION:
        case SM_CYMENU:
            return 19;
        case SM_CXBORDER:
        case SM_CYBORDER:
        case SM_CXFOCUSBORDER:
        case SM_CYFOCUSBORDER:
            return 1;
        case SM_CXDLGFRAME:
        case SM_CYDLGFRAME:
            return 3;
        case SM_CXFRAME:
        case SM_CYFRAME:
        case SM_CXDOUBLECLK:
        case SM_CYDOUBLECLK:
        case SM_CXDRAG:
        case SM_CYDRAG:
            return 4;
        case SM_CXEDGE:
        case SM_CYEDGE:
            return 2;
        case SM_CXICON:
        case SM_CYICON:
        case SM_CXCURSOR:
        case SM_CYCURSOR:
            return 32;
        case SM_CXSMICON:
        case SM_CYSMICON:
            return 16;
        default:
            // An unknown index gives 0, which callers cannot tell from a metric that really is 0,
            // such as SM_SWAPBUTTON.
            return 0;
    }
}
