#include "foundation/compressor.h"

CXCompressor::CXCompressor() : m_pCoder(std::make_unique<CXLzwCoder>()) {}

void CXCompressor::SetMethod(uint8_t method) {
    if (m_pCoder && (method == 0 || method == m_nMethod)) return;
    m_pCoder = std::make_unique<CXLzwCoder>();
    m_nMethod = method != 0 ? CXLzwCoder::kMethodPacked : CXLzwCoder::kMethodStored;
}

int32_t CXCompressor::nEncode() {
    m_pCoder->SetSource(m_pSource, m_nSourceLength);
    m_pCoder->SetDestination(m_pDestination, m_nDestinationCapacity);
    const int32_t length = m_pCoder->nEncode();
    m_pCoder->SetSource(nullptr, 0);
    return length;
}

int32_t CXCompressor::nDecode() {
    m_pCoder->SetSource(m_pSource, m_nSourceLength);
    m_pCoder->SetDestination(m_pDestination, m_nDestinationCapacity);
    const int32_t length = m_pCoder->nDecode();
    m_pCoder->SetSource(nullptr, 0);
    return length;
}
