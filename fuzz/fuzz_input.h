// What the fuzz targets share: the input as a named read-only memory stream, as loaders hold
// their streams.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "platform/win32/files.h"

class CFuzzStream {
public:
    CFuzzStream(const uint8_t* data, size_t size, const char16_t* name)
        : m_bytes(data, data + size) {
        CXMemoryStream* stream = pNewStream<CXMemoryStream>();
        stream->bAttach(m_bytes.empty() ? nullptr : m_bytes.data(),
                        static_cast<uint32_t>(m_bytes.size()));
        stream->bOpen(name, GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr);
        m_holder.Attach(stream);
    }
    CFuzzStream(const CFuzzStream&) = delete;
    CFuzzStream& operator=(const CFuzzStream&) = delete;

    CStreamHolder* pGet() { return &m_holder; }

private:
    std::vector<uint8_t> m_bytes;
    CStreamHolder m_holder;
};

// Releases a reference-counted object (an image, a picture) at the end of a scope.
struct CReleaseRef {
    template <typename T>
    void operator()(T* object) const {
        if (object != nullptr) object->Release();
    }
};
template <typename T>
using TRef = std::unique_ptr<T, CReleaseRef>;
