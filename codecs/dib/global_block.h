// RAII over global memory blocks: a lock held for a scope, and the ownership of a block the
// code made itself.
#pragma once

#include <cstdint>
#include <utility>

#include "platform/win32/global_memory.h"

// Locks the block for the scope; pData is null when it cannot be locked.
class CGlobalLock {
public:
    explicit CGlobalLock(HGLOBAL block)
        : m_hBlock(block),
          m_pData(block != nullptr ? static_cast<uint8_t*>(GlobalLock(block)) : nullptr) {}
    ~CGlobalLock() { Unlock(); }
    CGlobalLock(const CGlobalLock&) = delete;
    CGlobalLock& operator=(const CGlobalLock&) = delete;

    uint8_t* pData() const { return m_pData; }
    // The block's size; 0 when it is not locked.
    uint64_t nSize() const { return m_pData != nullptr ? GlobalSize(m_hBlock) : 0; }
    void Unlock() {
        if (m_pData != nullptr) GlobalUnlock(m_hBlock);
        m_pData = nullptr;
    }

private:
    HGLOBAL m_hBlock;
    uint8_t* m_pData;
};

// Frees the block it owns, unless it was handed on with hRelease.
class CGlobalBlock {
public:
    CGlobalBlock() = default;
    explicit CGlobalBlock(HGLOBAL block) : m_hBlock(block) {}
    ~CGlobalBlock() { Reset(nullptr); }
    CGlobalBlock(const CGlobalBlock&) = delete;
    CGlobalBlock& operator=(const CGlobalBlock&) = delete;

    HGLOBAL hGet() const { return m_hBlock; }
    HGLOBAL hRelease() { return std::exchange(m_hBlock, nullptr); }
    void Reset(HGLOBAL block) {
        if (m_hBlock != nullptr && m_hBlock != block) GlobalFree(m_hBlock);
        m_hBlock = block;
    }

private:
    HGLOBAL m_hBlock = nullptr;
};
