// Window timers, window properties and message handlers of the stand-in windows.
#include "platform/win32/window_timers.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "platform/win32/kernel.h"
#include "platform/win32/user.h"

namespace {

// The lower bound must stay above 0: QxAdvanceTimerClock adds the interval to due, and adding 0
// would make its loop endless.
constexpr UINT kMinimumInterval = 10;
constexpr UINT kMaximumInterval = 0x7FFFFFFF;

// Window and id together identify a timer; due is a time on the virtual clock, TimerState::now.
struct Timer {
    HWND window = nullptr;
    UINT_PTR id = 0;
    UINT interval = 0;
    ULONGLONG due = 0;
    ULONGLONG order = 0;  // when it was set, to break ties
};

struct Handler {
    QXWINDOWHANDLER call = nullptr;
    void* context = nullptr;
};

// One lock guards all the members. It is recursive, so a thread that already holds it can enter
// these functions again.
struct TimerState {
    std::recursive_mutex lock;
    ULONGLONG now = 0;
    ULONGLONG setCount = 0;
    std::vector<Timer> timers;
    std::map<std::pair<HWND, std::u16string>, HANDLE> properties;
    std::map<HWND, Handler> handlers;
};

// The object is placed in static storage and never destroyed, so calls made while other statics
// are being torn down still find it.
TimerState& State() {
    alignas(TimerState) static unsigned char storage[sizeof(TimerState)];
    static TimerState* state = ::new (storage) TimerState();
    return *state;
}

std::u16string NameOf(LPCWSTR name) {
    std::u16string text;
    for (const WCHAR* c = name; *c != 0; ++c)
        text.push_back(static_cast<char16_t>(*c));
    return text;
}

bool ValidWindow(HWND window) {
    if (window != nullptr && IsWindow(window)) return true;
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return false;
}

}  // namespace

QX_PLATFORM_API UINT_PTR WINAPI SetTimer(HWND window, UINT_PTR id, UINT ms, TIMERPROC callback) {
    if (callback != nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!ValidWindow(window)) return 0;
    TimerState& state = State();
    std::lock_guard guard(state.lock);
    // With the clock at 100, a request for 5 ms becomes an interval of 10 and falls due at 110.
    const UINT interval = std::clamp(ms, kMinimumInterval, kMaximumInterval);
    auto found = std::find_if(state.timers.begin(), state.timers.end(),
                              [&](const Timer& t) { return t.window == window && t.id == id; });
    // An existing timer keeps its slot but starts over: it gets a new due time and a new order, so
    // it now comes after older timers on a tie.
    if (found == state.timers.end()) found = state.timers.insert(state.timers.end(), Timer{});
    *found = Timer{window, id, interval, state.now + interval, state.setCount++};
    return id != 0 ? id : 1;
}

QX_PLATFORM_API BOOL WINAPI KillTimer(HWND window, UINT_PTR id) {
    TimerState& state = State();
    std::lock_guard guard(state.lock);
    const auto found = std::find_if(state.timers.begin(), state.timers.end(), [&](const Timer& t) {
        return t.window == window && t.id == id;
    });
    if (found == state.timers.end()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    state.timers.erase(found);
    return TRUE;
}

QX_PLATFORM_API BOOL WINAPI SetPropW(HWND window, LPCWSTR name, HANDLE value) {
    if (name == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!ValidWindow(window)) return FALSE;
    TimerState& state = State();
    std::lock_guard guard(state.lock);
    // A null value is stored as an entry too, though GetPropW answers null for it just as for a
    // missing name.
    state.properties[{window, NameOf(name)}] = value;
    return TRUE;
}

QX_PLATFORM_API HANDLE WINAPI GetPropW(HWND window, LPCWSTR name) {
    if (name == nullptr) return nullptr;
    TimerState& state = State();
    std::lock_guard guard(state.lock);
    const auto found = state.properties.find({window, NameOf(name)});
    return found != state.properties.end() ? found->second : nullptr;
}

QX_PLATFORM_API HANDLE WINAPI RemovePropW(HWND window, LPCWSTR name) {
    if (name == nullptr) return nullptr;
    TimerState& state = State();
    std::lock_guard guard(state.lock);
    const auto found = state.properties.find({window, NameOf(name)});
    if (found == state.properties.end()) return nullptr;
    const HANDLE value = found->second;
    // Only the entry goes; whatever the handle refers to is left to the caller.
    state.properties.erase(found);
    return value;
}

// The context is kept as a plain pointer, so it must outlive the registration and any handler call
// already under way.
QX_PLATFORM_API BOOL QxSetWindowMessageHandler(HWND window, QXWINDOWHANDLER handler,
                                               void* context) {
    if (!ValidWindow(window)) return FALSE;
    TimerState& state = State();
    std::lock_guard guard(state.lock);
    if (handler == nullptr)
        state.handlers.erase(window);
    else
        state.handlers[window] = Handler{handler, context};
    return TRUE;
}

// Steps from one due time to the next rather than jumping to the end. A 10 ms timer set at 0 and
// advanced by 35 ticks at 10, 20 and 30; the clock then stands at 35 with the next tick due at 40.
QX_PLATFORM_API int QxAdvanceTimerClock(DWORD ms) {
    TimerState& state = State();
    std::unique_lock guard(state.lock);
    const ULONGLONG end = state.now + ms;
    int ticks = 0;
    for (;;) {
        // Searched afresh on each pass, because a handler may set or kill timers and so invalidate
        // iterators into the vector.
        const auto next = std::min_element(
            state.timers.begin(), state.timers.end(), [](const Timer& a, const Timer& b) {
                return a.due != b.due ? a.due < b.due : a.order < b.order;
            });
        if (next == state.timers.end() || next->due > end) break;
        // The clock shows the tick's own time during the handler, so a timer set there counts from
        // that moment.
        state.now = next->due;
        // Rescheduled before the call, so the handler can still kill or replace the timer.
        // Counting from due rather than from end keeps the ticks evenly spaced.
        next->due += next->interval;  // window timers repeat until killed
        const HWND window = next->window;
        const UINT_PTR id = next->id;
        const auto handler = state.handlers.find(window);
        // Without a handler the timer keeps its rhythm, but the tick isn't counted.
        if (handler == state.handlers.end()) continue;
        // Copied, like window and id, since the handler may remove itself or its timer while it
        // runs.
        const Handler call = handler->second;
        ++ticks;
        // Released during the call so that other threads aren't held up by the handler.
        guard.unlock();
        call.call(call.context, window, WM_TIMER, id, 0);
        guard.lock();
    }
    state.now = end;
    return ticks;
}

QX_PLATFORM_API ULONGLONG QxGetTimerClock() {
    TimerState& state = State();
    std::lock_guard guard(state.lock);
    return state.now;
}

QX_PLATFORM_API int QxGetWindowTimers(HWND window, UINT_PTR* ids, UINT* intervals, int capacity) {
    TimerState& state = State();
    std::lock_guard guard(state.lock);
    int count = 0;
    for (const Timer& timer : state.timers) {
        if (timer.window != window) continue;
        if (count < capacity) {
            if (ids != nullptr) ids[count] = timer.id;
            if (intervals != nullptr) intervals[count] = timer.interval;
        }
        // Counts beyond capacity as well, so a call with capacity 0 tells how much room is needed.
        ++count;
    }
    return count;
}

// May be called from within a handler: QxAdvanceTimerClock holds no iterator during the call and
// looks up timers and handlers again afterwards.
void QxForgetWindowTimers(HWND window) {
    TimerState& state = State();
    std::lock_guard guard(state.lock);
    std::erase_if(state.timers, [&](const Timer& t) { return t.window == window; });
    std::erase_if(state.properties, [&](const auto& p) { return p.first.first == window; });
    state.handlers.erase(window);
}
