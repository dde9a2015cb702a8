// CXList: a doubly linked list of fixed-size plain-byte elements with a cursor (the current
// position). One heap node per element; not locked.
#pragma once

#include <cstdint>

class CXList {
public:
    explicit CXList(int32_t elementSize);
    ~CXList();
    CXList(const CXList&) = delete;
    CXList& operator=(const CXList&) = delete;

    // Empty list of {key word, value word} pairs of pointer-sized words (the buckets of
    // CXHashTable).
    void InitPairs();
    // Forgets every node without freeing it (the nodes must have another owner by then).
    void Reset();
    // Copies the header words: both lists then share the nodes, and one of them must be
    // Reset before either is destroyed.
    void CopyFrom(const CXList& other);
    void ClearBucket();
    void RemoveAll();

    // The element under the cursor, null when the list is empty.
    void* pGetCurrent() const;
    // Drops the cursor node; the cursor goes to the node before it, or to the first node.
    void RemoveCurrent();
    // Links a copy of element in front of the cursor and makes it the cursor; answers the
    // stored copy, or null when no memory was left.
    void* pInsert(const void* element);

    // Cursor moves for walking the list: answer the element now under the cursor, or null
    // at the end (the cursor then stays on the last node).
    void* pMoveFirst();
    void* pMoveNext();

    // Moves the first node, without copying, in front of other's cursor (element sizes must
    // match). Lets CXHashTable rehash without allocating.
    bool bMoveFirstTo(CXList& other);

    int32_t nGetCount() const { return m_nCount; }
    int32_t nGetCursorIndex() const { return m_nCursorIndex; }
    int32_t nGetElementSize() const { return m_nElementSize; }
    void* pGetFirst() const;

private:
    struct Node {
        Node* next;
        Node* previous;
        unsigned char* Element() { return reinterpret_cast<unsigned char*>(this + 1); }
    };
    void LinkBeforeCursor(Node* node);
    Node* UnlinkFirst();

    Node* m_pFirst = nullptr;
    Node* m_pLast = nullptr;
    Node* m_pCursor = nullptr;
    int32_t m_nElementSize;
    int32_t m_nCount = 0;
    int32_t m_nCursorIndex = -1;
};
