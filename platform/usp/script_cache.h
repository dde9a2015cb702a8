// What the item calls keep between them: the cache object behind a SCRIPT_CACHE, and the
// engine's script numbers of SCRIPT_ANALYSIS::eScript.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/fonts/font.h"
#include "platform/fonts/text_shaper.h"
#include "platform/usp/usp10.h"

namespace qx::usp {

struct ScriptCache {
    std::shared_ptr<const fonts::CFont> font;
    // The last shaping, so that placing its glyphs gives the positions shaping found.
    std::vector<fonts::ShapedGlyph> lastShaped;
};

// The cache's object, made from the DC's selected font when the cache is empty; null with
// E_PENDING in *result when there is neither, E_INVALIDARG for a null cache or unknown DC.
ScriptCache* pCacheFor(HDC dc, SCRIPT_CACHE* cache, HRESULT* result);

// eScript of a script tag (SCRIPT_UNDEFINED for common, inherited and unknown text) and back
// (0: let the shaper find the script).
WORD ScriptIdOf(uint32_t scriptTag);
uint32_t ScriptTagOfId(WORD id);
bool bComplexScriptId(WORD id);

}  // namespace qx::usp
