// The module critical section and its scoped holder. It guards the registry of drawing
// component instances and the module singletons; created at load, deleted at unload.
#pragma once

#include "platform/win32/kernel.h"

extern CRITICAL_SECTION gcsModule;

class CModuleLock {
public:
    CModuleLock() { EnterCriticalSection(&gcsModule); }
    ~CModuleLock() { LeaveCriticalSection(&gcsModule); }
    CModuleLock(const CModuleLock&) = delete;
    CModuleLock& operator=(const CModuleLock&) = delete;
};
