/*
 * Looks a text up in an index over a list of parsed entries and, on a miss, parses it, evicts from
 * the front of the list until the total fits, and only then indexes the new entry.
 */
#include "svg/svg_path_cache.h"

#include <iterator>

#include "svg/svg_path_data.h"

namespace {

// What an entry costs: its text, both lists of the path and the bookkeeping around them.
constexpr size_t kEntryOverhead = 160;

// A 20-byte text with 3 commands and 10 coordinates counts as 160 + 20 + 12 + 80 = 272 bytes.
size_t nPathBytes(const std::string& text, const CDrawPath& path) {
    return kEntryOverhead + text.size() +
           static_cast<size_t>(path.nGetCommandCount()) * sizeof(int32_t) +
           static_cast<size_t>(path.nGetCoordinateCount()) * sizeof(double);
}

}  // namespace

// Null shares the entry of the empty text. A hit does not renew an entry's age, and a later miss
// may evict the path returned here.
const CDrawPath& CSvgPathCache::rFind(const char* text) {
    const std::string_view key = text != nullptr ? std::string_view(text) : std::string_view();
    auto found = m_index.find(key);
    if (found != m_index.end()) return found->second->path;

    ++m_nParses;
    STEntry& entry = m_entries.emplace_back();
    entry.text.assign(key);
    ParseSvgPathData(&entry.path, entry.text.c_str());
    entry.nBytes = nPathBytes(entry.text, entry.path);
    if (entry.nBytes > m_nByteLimit) {
        m_scratch.Assign(entry.path);
        m_entries.pop_back();
        return m_scratch;
    }
    m_nBytes += entry.nBytes;
    while (m_nBytes > m_nByteLimit && m_entries.size() > 1) {
        const STEntry& oldest = m_entries.front();
        // The index key views this entry's text, so it must be erased before the entry is popped.
        m_index.erase(std::string_view(oldest.text));
        m_nBytes -= oldest.nBytes;
        m_entries.pop_front();
    }
    auto last = std::prev(m_entries.end());
    m_index.emplace(std::string_view(last->text), last);
    return last->path;
}
