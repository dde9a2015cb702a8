// CXKeywordMap: a case-insensitive map from 8-bit names (not owned; they must outlive the
// map) to words. Entries are only added, never removed. Not locked.
#pragma once

#include <cstdint>

// djb2 over the name with each byte upper-cased as a UTF-16 unit (bytes widened as signed).
uint32_t nKeywordHash(const char* name);

class CXKeywordMap {
public:
    CXKeywordMap() = default;
    virtual ~CXKeywordMap();
    CXKeywordMap(const CXKeywordMap&) = delete;
    CXKeywordMap& operator=(const CXKeywordMap&) = delete;

    virtual void Rehash();

    // No duplicate check; false when name is null or the map cannot grow.
    bool bAdd(const char* name, uintptr_t value);
    // The value of the most recent entry whose name matches, ignoring ASCII case.
    bool bFind(const char* name, uintptr_t* value) const;
    // All or nothing: the map is unchanged when the larger arrays cannot be had.
    bool bGrow();

    int32_t nGetCount() const { return m_nCount; }
    uint32_t nGetBucketCount() const { return m_nBucketCount; }
    int32_t nGetNodeCapacity() const { return m_nNodeCapacity; }

private:
    struct Node {
        int32_t previous;  // 1-based chain index, 0 = head; -1 = free node
        int32_t next;
        const char* name;
        uintptr_t value;
    };

    Node* m_pNodes = nullptr;
    int32_t* m_pBuckets = nullptr;
    int32_t m_nNodeCapacity = 0;
    int32_t m_nFreeHead = 0;
    uint32_t m_nBucketCount = 0;
    int32_t m_nCount = 0;
    int32_t m_nPrimeIndex = -1;
};
