// CXStack: a stack of fixed-size plain-byte elements, one heap node per element.
#pragma once

#include <cstdint>
#include <cstring>

#include "foundation/module_heap.h"

class CXStack {
public:
    explicit CXStack(int32_t elementSize) : m_nElementSize(elementSize < 1 ? 1 : elementSize) {}
    ~CXStack() { RemoveAll(); }
    CXStack(const CXStack&) = delete;
    CXStack& operator=(const CXStack&) = delete;

    // Copies element on top; answers the stored copy, or null when no memory was left.
    void* pPush(const void* element) {
        auto* node = static_cast<Node*>(qx::heap::Alloc(sizeof(Node) + m_nElementSize));
        if (!node) return nullptr;
        node->below = m_pTop;
        std::memcpy(node->Element(), element, m_nElementSize);
        m_pTop = node;
        ++m_nCount;
        return node->Element();
    }

    // Copies the top element to out (when given) and drops it; false when empty.
    bool bPop(void* out) {
        if (!m_pTop) return false;
        Node* node = m_pTop;
        if (out) std::memcpy(out, node->Element(), m_nElementSize);
        m_pTop = node->below;
        --m_nCount;
        qx::heap::Free(node);
        return true;
    }

    void RemoveAll() {
        while (m_pTop) {
            Node* below = m_pTop->below;
            qx::heap::Free(m_pTop);
            m_pTop = below;
        }
        m_nCount = 0;
    }

    int32_t nGetCount() const { return m_nCount; }
    int32_t nGetElementSize() const { return m_nElementSize; }

private:
    struct Node {
        Node* below;
        unsigned char* Element() { return reinterpret_cast<unsigned char*>(this + 1); }
    };

    Node* m_pTop = nullptr;
    int32_t m_nElementSize;
    int32_t m_nCount = 0;
};
