// Held<T>: a counted interface pointer (AddRef/Release) owned for a scope; the reference
// it holds is given back with Release.
#pragma once

#include <memory>

struct ReleaseHeldReference {
    template <class T>
    void operator()(T* object) const {
        if (object != nullptr) object->Release();
    }
};
template <class T>
using Held = std::unique_ptr<T, ReleaseHeldReference>;
