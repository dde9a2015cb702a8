// CSvgPaintServers: the gradients of a document by id, each stored as the drawing engine's
// paint. A later definition with the same id hides the earlier one.
#pragma once

#include "draw/model/path_paint.h"
#include "svg/svg_name_map.h"

class CSvgPaintServers {
public:
    CSvgPaintServers();

    // Stores a copy of the paint under the id; false when memory ran out.
    bool bStore(const char* id, const CPathPaint& paint);
    // Copies the paint the reference names ("url(#id)", "#id" or "id") into *paint; false,
    // with *paint unchanged, when none is stored under it.
    bool bFindPaintServer(const char* reference, CPathPaint* paint) const;
    void Clear();

private:
    CSvgNameMap m_map;
};
