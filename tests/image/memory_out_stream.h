// A memory stream that saves write into, for tests that check the bytes written.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "platform/win32/files.h"

// A memory stream open for reading and writing; Written() is what was written.
class CMemoryOut {
public:
    CMemoryOut() : m_pMemory(pNewStream<CXMemoryStream>()) {
        m_holder.Attach(m_pMemory);
        m_holder.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr);
    }
    CStreamHolder* pGet() { return &m_holder; }
    std::vector<uint8_t> Written() const {
        const int64_t size = m_pMemory->nGetSize();
        const uint8_t* data = m_pMemory->pGetData();
        return size > 0 && data ? std::vector<uint8_t>(data, data + size) : std::vector<uint8_t>();
    }

private:
    CXMemoryStream* m_pMemory;
    CStreamHolder m_holder;
};
