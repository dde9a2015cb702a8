// Scope-exit release of local pointers to reference-counted objects.
#pragma once

template <typename T>
inline void ReleaseObjectPointer(T** object) {
    if (object != nullptr && *object != nullptr) {
        T* held = *object;
        *object = nullptr;
        held->Release();
    }
}
