/*
 * Backs the COM task allocator with the C heap; a request for 0 bytes takes 1, so that a null
 * result means failure only.
 */
#include "platform/com/task_memory.h"

#include <cstdlib>

LPVOID WINAPI CoTaskMemAlloc(SIZE_T bytes) {
    return std::malloc(bytes != 0 ? bytes : 1);
}

void WINAPI CoTaskMemFree(LPVOID block) {
    std::free(block);
}
