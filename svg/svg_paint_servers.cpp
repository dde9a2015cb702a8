/*
 * Holds each paint as a heap copy whose address is the map's value, and hands out further copies,
 * so callers never keep a pointer into the map.
 */
#include "svg/svg_paint_servers.h"

#include <memory>
#include <string>

#include "svg/svg_value_parsers.h"

namespace {

void ReleasePaint(uintptr_t value) {
    std::unique_ptr<CPathPaint>(reinterpret_cast<CPathPaint*>(value));
}

}  // namespace

CSvgPaintServers::CSvgPaintServers() : m_map(ReleasePaint) {}

bool CSvgPaintServers::bStore(const char* id, const CPathPaint& paint) {
    auto copy = std::make_unique<CPathPaint>();
    copy->Assign(paint);
    if (!m_map.bInsert(id, reinterpret_cast<uintptr_t>(copy.get()))) return false;
    // Ownership passes to the map only after a successful insert; on failure the unique_ptr still
    // deletes the copy.
    copy.release();
    return true;
}

bool CSvgPaintServers::bFindPaintServer(const char* reference, CPathPaint* paint) const {
    const std::string key = MakeSvgReferenceKey(reference);
    uintptr_t value = 0;
    if (!m_map.bFind(key.c_str(), &value)) return false;
    paint->Assign(*reinterpret_cast<const CPathPaint*>(value));
    return true;
}

void CSvgPaintServers::Clear() {
    m_map.Clear();
}
