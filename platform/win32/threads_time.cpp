// Thread and process identities, sleeping and the millisecond tick count.
#include <sched.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "platform/win32/kernel.h"

void WINAPI Sleep(DWORD milliseconds) {
    if (milliseconds == 0) {
        sched_yield();
        return;
    }
    // The nanosecond part must stay below one second: 1500 ms becomes 1 s and 500000000 ns.
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    // A signal ends nanosleep early and leaves the unslept time in remaining, so the loop waits
    // only for the rest.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

DWORD WINAPI GetCurrentThreadId() {
    thread_local const DWORD id = static_cast<DWORD>(gettid());
    return id;
}

DWORD WINAPI GetCurrentProcessId() {
    return static_cast<DWORD>(getpid());
}

DWORD WINAPI GetTickCount() {
    timespec now{};
    // The monotonic clock does not jump when the system time is set, so differences between counts
    // stay meaningful.
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Wraps after 49.7 days, as the real count does.
    const unsigned long long ms = static_cast<unsigned long long>(now.tv_sec) * 1000ULL +
                                  static_cast<unsigned long long>(now.tv_nsec) / 1000000ULL;
    return static_cast<DWORD>(ms);
}
