// CXCompressor: one block coder with the source and destination areas its owner points it at.
#pragma once

#include <cstdint>
#include <memory>

#include "foundation/lzw_coder.h"

class CXCompressor {
public:
    static constexpr uint8_t kMethodNone = 255;

    CXCompressor();
    virtual ~CXCompressor() = default;
    CXCompressor(const CXCompressor&) = delete;
    CXCompressor& operator=(const CXCompressor&) = delete;

    // Any non-zero method means packed (4); 0 stored. A coder already present is kept for 0
    // or the current method, replaced otherwise.
    void SetMethod(uint8_t method);
    uint8_t nGetMethod() const { return m_nMethod; }

    void SetSource(const void* source, uint32_t length) {
        m_pSource = source;
        m_nSourceLength = length;
    }
    void SetDestination(void* destination, uint32_t capacity) {
        m_pDestination = destination;
        m_nDestinationCapacity = capacity;
    }

    // Encodes the source into the destination: the block length, or -1.
    int32_t nEncode();
    // Decodes the block at the source (its own method byte decides): as CXLzwCoder::nDecode.
    int32_t nDecode();

    CXLzwCoder& Coder() { return *m_pCoder; }

private:
    std::unique_ptr<CXLzwCoder> m_pCoder;
    uint8_t m_nMethod = kMethodNone;
    const void* m_pSource = nullptr;
    uint32_t m_nSourceLength = 0;
    void* m_pDestination = nullptr;
    uint32_t m_nDestinationCapacity = 0;
};
