#include "leak_check_switch.h"

#include <atomic>

namespace {

std::atomic<bool> gbSkipLeakCheck{false};

}  // namespace

void SkipExitLeakCheckInThisProcess() {
    gbSkipLeakCheck = true;
}

// Asked by LeakSanitizer before its exit-time check; absent from builds without it.
extern "C" __attribute__((visibility("default"), used)) int __lsan_is_turned_off() {
    return gbSkipLeakCheck ? 1 : 0;
}
