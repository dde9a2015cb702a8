// What the fuzz targets share: the input as a named read-only memory stream (the tests' own
// source), objects released at the end of a scope, and one decoder run on the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/xerror.h"
#include "tests/codecs/memory_source.h"

// Releases a reference-counted object (an image, a picture) at the end of a scope.
struct CReleaseRef {
    template <typename T>
    void operator()(T* object) const {
        if (object != nullptr) object->Release();
    }
};
template <typename T>
using TRef = std::unique_ptr<T, CReleaseRef>;

// A decoder of TCodec loads the input from a stream named `name`, or refuses it.
template <typename TCodec>
void DecodeInput(const uint8_t* data, size_t size, const char16_t* name) {
    CMemorySource source(std::vector<uint8_t>(data, data + size), name);
    TRef<TCodec> image(new TCodec(nullptr));
    _CXErrorModule61 error;
    image->bLoadFromStream(source.pGet(), 1, &error);
}
