// Critical sections over recursive pthread mutexes: the owning thread may enter again, as
// on the real system.
#include "platform/win32/kernel.h"

void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs) {
    if (cs == nullptr) return;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_init(&cs->Mutex, &attributes);
    pthread_mutexattr_destroy(&attributes);
    cs->RecursionCount = 0;
    cs->OwningThread = 0;
    cs->Initialized = TRUE;
}

BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs, DWORD /*spinCount*/) {
    if (cs == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    InitializeCriticalSection(cs);
    return TRUE;
}

// The bookkeeping fields are written only while the mutex is held; other threads may read the
// owner (to refuse a stray leave), hence the relaxed atomics.
static void NoteEntered(LPCRITICAL_SECTION cs) {
    __atomic_store_n(&cs->OwningThread, GetCurrentThreadId(), __ATOMIC_RELAXED);
    __atomic_store_n(&cs->RecursionCount, cs->RecursionCount + 1, __ATOMIC_RELAXED);
}

void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs) {
    if (cs == nullptr || !cs->Initialized) return;
    if (pthread_mutex_lock(&cs->Mutex) == 0) NoteEntered(cs);
}

BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs) {
    if (cs == nullptr || !cs->Initialized) return FALSE;
    if (pthread_mutex_trylock(&cs->Mutex) != 0) return FALSE;
    NoteEntered(cs);
    return TRUE;
}

void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs) {
    if (cs == nullptr || !cs->Initialized) return;
    // Only the owner may leave; a stray leave from another thread must not corrupt the count.
    if (__atomic_load_n(&cs->OwningThread, __ATOMIC_RELAXED) != GetCurrentThreadId()) return;
    const LONG remaining = cs->RecursionCount - 1;
    __atomic_store_n(&cs->RecursionCount, remaining, __ATOMIC_RELAXED);
    if (remaining == 0) __atomic_store_n(&cs->OwningThread, 0u, __ATOMIC_RELAXED);
    pthread_mutex_unlock(&cs->Mutex);
}

void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs) {
    if (cs == nullptr || !cs->Initialized) return;
    pthread_mutex_destroy(&cs->Mutex);
    cs->RecursionCount = 0;
    cs->OwningThread = 0;
    cs->Initialized = FALSE;
}
