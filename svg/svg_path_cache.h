// The renderer's cache of parsed "d" texts. Documents reuse the same path data often (symbols,
// repeated uses), so each distinct text is parsed once. The cache lives as long as the
// renderer, across documents, so it is bounded by the bytes it holds: the oldest entries go
// first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

#include "draw/model/draw_path.h"

class CSvgPathCache {
public:
    static constexpr size_t kDefaultByteLimit = size_t{8} << 20;

    explicit CSvgPathCache(size_t byteLimit = kDefaultByteLimit) : m_nByteLimit(byteLimit) {}
    CSvgPathCache(const CSvgPathCache&) = delete;
    CSvgPathCache& operator=(const CSvgPathCache&) = delete;

    // The parsed path of exactly this text, parsed on first use. A path too large to keep is
    // parsed into a scratch path valid until the next call.
    const CDrawPath& rFind(const char* text);

    size_t nBytes() const { return m_nBytes; }
    size_t nEntries() const { return m_entries.size(); }
    // Texts parsed so far (cache misses).
    int64_t nParses() const { return m_nParses; }

private:
    struct STEntry {
        std::string text;
        CDrawPath path;
        size_t nBytes = 0;
    };

    size_t m_nByteLimit;
    size_t m_nBytes = 0;
    int64_t m_nParses = 0;
    std::list<STEntry> m_entries;  // oldest first
    // Keys view the entries' own texts, which do not move while the entry lives.
    std::unordered_map<std::string_view, std::list<STEntry>::iterator> m_index;
    CDrawPath m_scratch;
};
