// A named read-only memory stream over test bytes, held by a CStreamHolder as loaders hold
// their streams.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "platform/win32/files.h"

// Copies the test bytes into the object, opens a named stream over that buffer for reading and
// attaches it to a holder, through which codecs then reach it.
class CMemorySource {
public:
    explicit CMemorySource(std::vector<uint8_t> bytes, const char16_t* name = u"")
        : m_bytes(std::move(bytes)) {
        CXMemoryStream* stream = pNewStream<CXMemoryStream>();
        stream->bAttach(m_bytes.empty() ? nullptr : m_bytes.data(),
                        static_cast<uint32_t>(m_bytes.size()));
        stream->bOpen(name, GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr);
        m_holder.Attach(stream);
    }
    CMemorySource(const CMemorySource&) = delete;
    CMemorySource& operator=(const CMemorySource&) = delete;

    CStreamHolder* operator->() { return &m_holder; }
    CStreamHolder* pGet() { return &m_holder; }

private:
    // Declared before the holder, so it is destroyed after it: the stream was attached to this
    // buffer by pointer.
    std::vector<uint8_t> m_bytes;
    CStreamHolder m_holder;
};
