// GdiplusStartup and GdiplusShutdown: a start-up count with one token per start-up.
#include "platform/gdiplus/startup.h"

#include <mutex>
#include <set>

#include "platform/gdiplus/gdiplus_flat.h"

namespace qx::gdip {

namespace {

// Tracks which start-ups are still open in one token set, shared by the whole process behind a
// mutex. GdiplusStartup checks its arguments, then issues the next number and records it, and
// GdiplusShutdown removes it again. Started reports whether an entry is left, so the library
// counts as running until the last open token is shut down.
struct StartupState {
    std::mutex lock;
    std::set<ULONG_PTR> tokens;
    ULONG_PTR nextToken = 1;
};
StartupState& State() {
    static StartupState state;
    return state;
}

Status WINAPI NotificationHook(ULONG_PTR* token) {
    if (token == nullptr) return InvalidParameter;
    *token = 1;
    return Ok;
}
void WINAPI NotificationUnhook(ULONG_PTR) {}

}  // namespace

bool Started() {
    StartupState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    return !s.tokens.empty();
}

}  // namespace qx::gdip

using namespace qx::gdip;

QX_PLATFORM_API Status WINAPI GdiplusStartup(ULONG_PTR* token, const GdiplusStartupInput* input,
                                             GdiplusStartupOutput* output) {
    if (token == nullptr || input == nullptr) return InvalidParameter;
    if (input->GdiplusVersion < 1 || input->GdiplusVersion > 3) return UnsupportedGdiplusVersion;
    // Without the background thread the caller runs the hooks, so it must receive them.
    if (input->SuppressBackgroundThread && output == nullptr) return InvalidParameter;
    if (output != nullptr) {
        output->NotificationHook = &NotificationHook;
        output->NotificationUnhook = &NotificationUnhook;
    }
    StartupState& s = State();
    // Held across the increment and the insert, so two concurrent callers cannot receive the same
    // token.
    std::lock_guard<std::mutex> guard(s.lock);
    *token = s.nextToken++;
    s.tokens.insert(*token);
    return Ok;
}

QX_PLATFORM_API void WINAPI GdiplusShutdown(ULONG_PTR token) {
    StartupState& s = State();
    std::lock_guard<std::mutex> guard(s.lock);
    // Erasing a token that is not in the set changes nothing, so repeating a shutdown leaves other
    // start-ups open.
    s.tokens.erase(token);
}
