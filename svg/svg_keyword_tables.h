// The process-wide SVG keyword tables: element names to what each pass does with them, filter
// primitive names, and the colour keywords. Built once on first use, read-only afterwards,
// deleted at module stop and unload. Every lookup ignores ASCII case.
#pragma once

#include <cstdint>

#include "foundation/keyword_map.h"

// The handlers the element tables name. Each table maps an element to the handler of its
// pass; the passes dispatch on these values.
enum class ESvgElementHandler : uint32_t {
    kSvg = 1,
    kGroup,
    kDefs,
    kSwitch,
    kUse,
    kRect,
    kLine,
    kCircle,
    kEllipse,
    kPolyline,
    kPolygon,
    kPath,
    kImage,
    kText,
    kFontFace,
    kLinearGradient,
    kRadialGradient,
    kStyle,
};

enum class ESvgFilterPrimitive : uint32_t {
    kGaussianBlur = 1,
    kFlood,
    kMerge,
    kColorMatrix,
    kBlend,
    kOffset,
    kComposite,
    kComponentTransfer,
    kDisplacementMap,
    kImage,
};

class CSvgKeywordTables {
public:
    CSvgKeywordTables();
    virtual ~CSvgKeywordTables() = default;
    CSvgKeywordTables(const CSvgKeywordTables&) = delete;
    CSvgKeywordTables& operator=(const CSvgKeywordTables&) = delete;

    bool bFindDrawHandler(const char* element, ESvgElementHandler* handler) const;
    bool bFindDefinitionsHandler(const char* element, ESvgElementHandler* handler) const;
    bool bFindFilterPrimitive(const char* name, ESvgFilterPrimitive* primitive) const;
    bool bFindBoundsHandler(const char* element, ESvgElementHandler* handler) const;
    bool bFindClipOutlineHandler(const char* element, ESvgElementHandler* handler) const;
    // A colour keyword's 0x00BBGGRR value.
    bool bFindColour(const char* keyword, uint32_t* colour) const;

    // False when a table could not be filled (memory ran out).
    bool bIsComplete() const { return m_bComplete; }

private:
    // Destroyed last to first, the colour table first.
    CXKeywordMap m_draw;
    CXKeywordMap m_definitions;
    CXKeywordMap m_filters;
    CXKeywordMap m_bounds;
    CXKeywordMap m_clipOutlines;
    CXKeywordMap m_colours;
    bool m_bComplete = true;
};

// The shared tables, built on the first call under the module lock; null only when they
// could not be allocated.
const CSvgKeywordTables* pGetSVGKeywordTables();
// Deletes the shared tables when present (module stop, unload).
void DeleteSvgKeywordTables();
