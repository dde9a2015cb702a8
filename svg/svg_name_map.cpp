/*
 * Keeps heap copies of the keys in an integer-keyed hash map by casting pointers to uintptr_t,
 * with callbacks that hash and compare the texts behind them, so a lookup can pass the caller's
 * own pointer.
 */
#include "svg/svg_name_map.h"

#include <cstring>

#include "foundation/module_heap.h"

namespace {

int32_t nCompareTexts(uintptr_t key, uintptr_t storedKey) {
    return std::strcmp(reinterpret_cast<const char*>(key),
                       reinterpret_cast<const char*>(storedKey));
}

uint32_t nHashText(uintptr_t key) {
    return CSvgNameMap::nHash(reinterpret_cast<const char*>(key));
}

}  // namespace

// Bytes are read as unsigned so that UTF-8 bytes above 127 hash alike whether or not char is
// signed. "a" gives 5381 * 33 + 97 = 177670; overflow wraps modulo 2^32.
uint32_t CSvgNameMap::nHash(const char* key) {
    uint32_t hash = 5381;
    for (const auto* p = reinterpret_cast<const unsigned char*>(key); *p != 0; ++p)
        hash = hash * 33u + *p;
    return hash;
}

CSvgNameMap::CSvgNameMap(ReleaseValueFn release) : m_pfnRelease(release) {
    m_map.SetCompare(nCompareTexts);
    m_map.SetHash(nHashText);
}

CSvgNameMap::~CSvgNameMap() {
    Clear();
}

// The key must be the copy made by bInsert, never a caller's pointer, because it is freed here.
void CSvgNameMap::ReleaseEntry(uintptr_t key, uintptr_t value) const {
    qx::heap::Free(reinterpret_cast<void*>(key));
    if (m_pfnRelease != nullptr) m_pfnRelease(value);
}

bool CSvgNameMap::bInsert(const char* key, uintptr_t value) {
    if (key == nullptr) return false;
    const size_t size = std::strlen(key) + 1;
    auto* copy = static_cast<char*>(qx::heap::Alloc(size));
    if (copy == nullptr) return false;
    std::memcpy(copy, key, size);
    if (!m_map.bInsert(reinterpret_cast<uintptr_t>(copy), value)) {
        // The copy has no other owner when the map refuses it.
        qx::heap::Free(copy);
        return false;
    }
    return true;
}

bool CSvgNameMap::bFind(const char* key, uintptr_t* value) const {
    if (key == nullptr) return false;
    return m_map.bFind(reinterpret_cast<uintptr_t>(key), value, nullptr);
}

bool CSvgNameMap::bRemove(const char* key) {
    if (key == nullptr) return false;
    uintptr_t value = 0;
    uintptr_t storedKey = 0;
    // The stored key is fetched because the caller's text is equal to it but is a different
    // allocation.
    if (!m_map.bRemove(reinterpret_cast<uintptr_t>(key), &value, &storedKey)) return false;
    ReleaseEntry(storedKey, value);
    return true;
}

void CSvgNameMap::Clear() {
    int32_t position = 0;
    uintptr_t value = 0;
    uintptr_t key = 0;
    while (m_map.bNext(position, true, &value, &key))
        ReleaseEntry(key, value);
}
