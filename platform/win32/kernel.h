// Kernel services: critical sections, interlocked operations, the last-error slot,
// dynamic libraries, message formatting, local memory and code-page conversions.
#pragma once

#include <pthread.h>

#include <cstdarg>

#include "platform/win32/errors.h"
#include "platform/win32/types.h"

// ---- Critical sections (recursive, as on the real system) ----
struct CRITICAL_SECTION {
    pthread_mutex_t Mutex;
    LONG RecursionCount;  // kept for inspection by tests; the mutex is the authority
    DWORD OwningThread;
    BOOL Initialized;
};
typedef CRITICAL_SECTION* LPCRITICAL_SECTION;

QX_PLATFORM_API void WINAPI InitializeCriticalSection(LPCRITICAL_SECTION cs);
QX_PLATFORM_API BOOL WINAPI InitializeCriticalSectionAndSpinCount(LPCRITICAL_SECTION cs,
                                                                  DWORD spinCount);
QX_PLATFORM_API void WINAPI EnterCriticalSection(LPCRITICAL_SECTION cs);
QX_PLATFORM_API BOOL WINAPI TryEnterCriticalSection(LPCRITICAL_SECTION cs);
QX_PLATFORM_API void WINAPI LeaveCriticalSection(LPCRITICAL_SECTION cs);
QX_PLATFORM_API void WINAPI DeleteCriticalSection(LPCRITICAL_SECTION cs);

// ---- Interlocked operations (sequentially consistent, as the real ones are full barriers) ----
inline LONG InterlockedIncrement(LONG volatile* p) {
    return __atomic_add_fetch(p, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedDecrement(LONG volatile* p) {
    return __atomic_sub_fetch(p, 1, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchange(LONG volatile* p, LONG v) {
    return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedExchangeAdd(LONG volatile* p, LONG v) {
    return __atomic_fetch_add(p, v, __ATOMIC_SEQ_CST);
}
inline LONG InterlockedCompareExchange(LONG volatile* p, LONG exchange, LONG comparand) {
    __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}
inline void* InterlockedExchangePointer(void* volatile* p, void* v) {
    return __atomic_exchange_n(p, v, __ATOMIC_SEQ_CST);
}
inline void* InterlockedCompareExchangePointer(void* volatile* p, void* exchange, void* comparand) {
    __atomic_compare_exchange_n(p, &comparand, exchange, false, __ATOMIC_SEQ_CST, __ATOMIC_SEQ_CST);
    return comparand;
}

// ---- Last error (per thread, shared by every library in the process) ----
QX_PLATFORM_API DWORD WINAPI GetLastError();
QX_PLATFORM_API void WINAPI SetLastError(DWORD code);

// ---- Threads and time ----
QX_PLATFORM_API void WINAPI Sleep(DWORD milliseconds);
QX_PLATFORM_API DWORD WINAPI GetCurrentThreadId();
QX_PLATFORM_API DWORD WINAPI GetCurrentProcessId();
QX_PLATFORM_API DWORD WINAPI GetTickCount();

// ---- Dynamic libraries ----
// Names are matched without regard to case and with or without ".dll". A name registered as
// a stand-in library (standin_libraries.h) resolves to it; any other name is opened as a
// shared object (a path, or "name.dll" as "libname.so" on the loader's search path).
QX_PLATFORM_API HMODULE WINAPI LoadLibraryW(LPCWSTR fileName);
QX_PLATFORM_API HMODULE WINAPI GetModuleHandleW(LPCWSTR moduleName);
QX_PLATFORM_API FARPROC WINAPI GetProcAddress(HMODULE module, LPCSTR procName);
QX_PLATFORM_API BOOL WINAPI FreeLibrary(HMODULE module);
QX_PLATFORM_API DWORD WINAPI GetModuleFileNameW(HMODULE module, LPWSTR fileName, DWORD size);
#define GET_MODULE_HANDLE_EX_FLAG_PIN 0x00000001
#define GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT 0x00000002
#define GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS 0x00000004
// With FROM_ADDRESS, `moduleName` is an address inside the module wanted (a module finds its
// own handle so). Only that form with UNCHANGED_REFCOUNT is served here; other flags fail with
// ERROR_INVALID_FLAGS.
QX_PLATFORM_API BOOL WINAPI GetModuleHandleExW(DWORD flags, LPCWSTR moduleName, HMODULE* module);

// ---- Local memory ----
#define LMEM_FIXED 0x0000
#define LMEM_ZEROINIT 0x0040
#define LPTR (LMEM_FIXED | LMEM_ZEROINIT)
QX_PLATFORM_API HLOCAL WINAPI LocalAlloc(UINT flags, SIZE_T bytes);
QX_PLATFORM_API HLOCAL WINAPI LocalFree(HLOCAL memory);

// ---- Message formatting ----
#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200
#define FORMAT_MESSAGE_FROM_STRING 0x00000400
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FF

// With FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is really an LPWSTR* that receives a
// LocalAlloc'd text. `arguments` is a va_list* (or, with FORMAT_MESSAGE_ARGUMENT_ARRAY, a
// DWORD_PTR array). Inserts: %1 to %99, optionally %n!printf-format! (default !s!), and the
// escapes %0, %%, %n, %r, %t, %space, %. and %!.
QX_PLATFORM_API DWORD WINAPI FormatMessageW(DWORD flags, LPCVOID source, DWORD messageId,
                                            DWORD languageId, LPWSTR buffer, DWORD size,
                                            va_list* arguments);

// ---- Code pages ----
#define CP_ACP 0
#define CP_OEMCP 1
#define CP_THREAD_ACP 3
#define CP_UTF8 65001
#define MB_PRECOMPOSED 0x00000001
#define MB_ERR_INVALID_CHARS 0x00000008
#define WC_NO_BEST_FIT_CHARS 0x00000400
#define WC_ERR_INVALID_CHARS 0x00000080

// The stand-in's ANSI code page (CP_ACP, CP_THREAD_ACP) is 1252.
QX_PLATFORM_API UINT WINAPI GetACP();
QX_PLATFORM_API int WINAPI MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR source,
                                               int sourceBytes, LPWSTR dest, int destUnits);
QX_PLATFORM_API int WINAPI WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR source,
                                               int sourceUnits, LPSTR dest, int destBytes,
                                               LPCSTR defaultChar, LPBOOL usedDefaultChar);

QX_PLATFORM_API int WINAPI lstrlenW(LPCWSTR text);
