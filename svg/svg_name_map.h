// CSvgNameMap: the per-document maps of the SVG code (CSS rules, ids, paint servers, parsed
// paths, downloaded files), from 8-bit texts compared exactly (case-sensitive, djb2 hash) to
// values it owns. Built on the framework's chained hash map: one node array with a free list,
// bucket counts from the prime table, new entries at the head of their chain. Not locked.
#pragma once

#include <cstdint>

#include "foundation/hash_map.h"

class CSvgNameMap {
public:
    // Called with each value the map lets go of (removal, clear, destruction); null when the
    // values are not owned.
    using ReleaseValueFn = void (*)(uintptr_t value);

    explicit CSvgNameMap(ReleaseValueFn release = nullptr);
    ~CSvgNameMap();
    CSvgNameMap(const CSvgNameMap&) = delete;
    CSvgNameMap& operator=(const CSvgNameMap&) = delete;

    // Adds a copy of key with value, without looking for an existing entry: the newer of two
    // equal keys is found first. False (the map unchanged, the value still the caller's) when
    // key is null or memory ran out.
    bool bInsert(const char* key, uintptr_t value);
    bool bFind(const char* key, uintptr_t* value) const;
    // Removes and releases the newest entry of key; false when there is none.
    bool bRemove(const char* key);
    // Releases every entry.
    void Clear();

    int32_t nGetCount() const { return m_map.nGetCount(); }
    // The djb2 hash the map uses (start 5381, hash x 33 + byte).
    static uint32_t nHash(const char* key);

private:
    void ReleaseEntry(uintptr_t key, uintptr_t value) const;

    CXHashMap m_map;
    ReleaseValueFn m_pfnRelease;
};
