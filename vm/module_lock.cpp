/*
 * Holds the storage of the critical section that CModuleLock enters.
 */
#include "vm/module_lock.h"

CRITICAL_SECTION gcsModule;
