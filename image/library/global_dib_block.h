// Ownership of a packed DIB in global memory and a lock on it for a scope.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/win32/global_memory.h"

// Frees the block it owns, unless it was handed on with hRelease.
class CGlobalDibBlock {
public:
    CGlobalDibBlock() = default;
    explicit CGlobalDibBlock(HGLOBAL block) : m_hBlock(block) {}
    ~CGlobalDibBlock() {
        if (m_hBlock != nullptr) GlobalFree(m_hBlock);
    }
    CGlobalDibBlock(const CGlobalDibBlock&) = delete;
    CGlobalDibBlock& operator=(const CGlobalDibBlock&) = delete;

    HGLOBAL hGet() const { return m_hBlock; }
    HGLOBAL hRelease() { return std::exchange(m_hBlock, nullptr); }

private:
    HGLOBAL m_hBlock = nullptr;
};

// The block's bytes for the scope; null data (and size 0) when it cannot be locked.
class CGlobalDibLock {
public:
    explicit CGlobalDibLock(HGLOBAL block)
        : m_hBlock(block),
          m_pData(block != nullptr ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) {}
    ~CGlobalDibLock() {
        if (m_pData != nullptr) GlobalUnlock(m_hBlock);
    }
    CGlobalDibLock(const CGlobalDibLock&) = delete;
    CGlobalDibLock& operator=(const CGlobalDibLock&) = delete;

    uint8_t* pData() const { return m_pData; }
    uint64_t nSize() const { return m_pData != nullptr ? GlobalSize(m_hBlock) : 0; }

private:
    HGLOBAL m_hBlock;
    uint8_t* m_pData;
};
