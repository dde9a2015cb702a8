#include "draw/remote_session.h"

#include <atomic>

#include "platform/win32/user.h"

namespace {
// Two first calls at once both ask and store the same answer.
std::atomic<bool> gbRemoteSessionKnown{false};
std::atomic<bool> gbRemoteSession{false};
}  // namespace

bool bIsRemoteSession() {
    if (!gbRemoteSessionKnown.load(std::memory_order_acquire)) {
        gbRemoteSession.store(GetSystemMetrics(SM_REMOTESESSION) != 0, std::memory_order_relaxed);
        gbRemoteSessionKnown.store(true, std::memory_order_release);
    }
    return gbRemoteSession.load(std::memory_order_relaxed);
}

void ForgetRemoteSessionAnswer() {
    gbRemoteSessionKnown.store(false, std::memory_order_release);
}
