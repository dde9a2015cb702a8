/*
 * Keeps each element as raw bytes directly behind the header of its own heap node and works at a
 * cursor, whose node pointer and index change together: the index is -1 exactly when there is no
 * cursor node. Inserting copies the caller's bytes into a new node, while bMoveFirstTo only
 * relinks an existing node from one list to another.
 */
#include "foundation/xlist.h"

#include <cstring>

#include "foundation/module_heap.h"

CXList::CXList(int32_t elementSize) : m_nElementSize(elementSize < 1 ? 1 : elementSize) {}

CXList::~CXList() {
    RemoveAll();
}

void CXList::InitPairs() {
    RemoveAll();
    // The size may change only while the list is empty, because existing nodes were allocated for
    // the old one. With 8-byte pointers an element takes 16 bytes.
    m_nElementSize = 2 * static_cast<int32_t>(sizeof(uintptr_t));
}

void CXList::Reset() {
    m_pFirst = m_pLast = m_pCursor = nullptr;
    m_nCount = 0;
    m_nCursorIndex = -1;
}

void CXList::CopyFrom(const CXList& other) {
    m_pFirst = other.m_pFirst;
    m_pLast = other.m_pLast;
    m_pCursor = other.m_pCursor;
    m_nElementSize = other.m_nElementSize;
    m_nCount = other.m_nCount;
    m_nCursorIndex = other.m_nCursorIndex;
}

void CXList::ClearBucket() {
    Node* node = m_pFirst;
    while (node) {
        Node* next = node->next;
        qx::heap::Free(node);
        node = next;
    }
    Reset();
}

void CXList::RemoveAll() {
    ClearBucket();
}

void* CXList::pGetCurrent() const {
    if (m_nCount == 0 || !m_pCursor) return nullptr;
    return m_pCursor->Element();
}

void* CXList::pGetFirst() const {
    return m_pFirst ? m_pFirst->Element() : nullptr;
}

void CXList::RemoveCurrent() {
    Node* node = m_pCursor;
    if (!node) return;
    Node* before = node->previous;
    Node* after = node->next;
    if (before)
        before->next = after;
    else
        m_pFirst = after;
    if (after)
        after->previous = before;
    else
        m_pLast = before;
    qx::heap::Free(node);
    --m_nCount;
    // In a list A, B, C with the cursor on B, index 1, removal puts it on A, index 0. With the
    // cursor on A, B becomes the first node and index 0 still holds.
    if (before) {
        m_pCursor = before;
        --m_nCursorIndex;
    } else {
        m_pCursor = m_pFirst;
        if (!m_pFirst) m_nCursorIndex = -1;
    }
}

void CXList::LinkBeforeCursor(Node* node) {
    if (!m_pFirst) {
        node->next = node->previous = nullptr;
        m_pFirst = m_pLast = m_pCursor = node;
        m_nCursorIndex = 0;
    } else {
        // A list without a cursor inserts in front, as if the cursor were on the first node.
        Node* at = m_pCursor ? m_pCursor : m_pFirst;
        if (!m_pCursor) m_nCursorIndex = 0;
        node->next = at;
        node->previous = at->previous;
        if (at->previous)
            at->previous->next = node;
        else
            m_pFirst = node;
        at->previous = node;
        // The new node takes over the cursor's position, so the index stays: an insert at index 2
        // leaves the new node at 2 and the old one at 3.
        m_pCursor = node;
    }
    ++m_nCount;
}

void* CXList::pInsert(const void* element) {
    auto* node = static_cast<Node*>(qx::heap::Alloc(sizeof(Node) + m_nElementSize));
    if (!node) return nullptr;
    std::memcpy(node->Element(), element, m_nElementSize);
    LinkBeforeCursor(node);
    return node->Element();
}

void* CXList::pMoveFirst() {
    m_pCursor = m_pFirst;
    m_nCursorIndex = m_pFirst ? 0 : -1;
    return m_pCursor ? m_pCursor->Element() : nullptr;
}

void* CXList::pMoveNext() {
    if (!m_pCursor || !m_pCursor->next) return nullptr;
    m_pCursor = m_pCursor->next;
    ++m_nCursorIndex;
    return m_pCursor->Element();
}

CXList::Node* CXList::UnlinkFirst() {
    Node* node = m_pFirst;
    if (!node) return nullptr;
    // A cursor on the first node passes to the next one, which then has index 0 itself. A cursor
    // further back keeps its node, but index 3 becomes 2.
    if (m_pCursor == node) {
        m_pCursor = node->next;
        if (!m_pCursor) m_nCursorIndex = -1;
    } else if (m_nCursorIndex > 0) {
        --m_nCursorIndex;
    }
    m_pFirst = node->next;
    if (m_pFirst)
        m_pFirst->previous = nullptr;
    else
        m_pLast = nullptr;
    --m_nCount;
    return node;
}

bool CXList::bMoveFirstTo(CXList& other) {
    if (!m_pFirst || other.m_nElementSize != m_nElementSize) return false;
    other.LinkBeforeCursor(UnlinkFirst());
    return true;
}
