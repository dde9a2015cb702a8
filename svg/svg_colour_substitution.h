// CColorSubstitution: colours of SVG documents drawn as other colours. One global instance
// for the process (language function 54) and one in each SVG picture; a document colour
// goes through the global one (when the picture uses global colours), then its own.
#pragma once

#include <cstdint>
#include <memory>

#include "codecs/effects/colour_hash_map.h"

class CColorSubstitution {
public:
    CColorSubstitution() = default;
    virtual ~CColorSubstitution() = default;
    CColorSubstitution(const CColorSubstitution&) = delete;
    CColorSubstitution& operator=(const CColorSubstitution&) = delete;

    // The replacement of a 0x00BBGGRR colour, or the colour itself. One step: chains of
    // replacements are not followed.
    uint32_t nTranslate(uint32_t colour) const;
    // Stores the pair, replacing an older replacement; the map is made on first use.
    // Nothing fails towards the caller: without memory the pair is not stored.
    void Set(uint32_t colour, uint32_t replacement);
    void Remove(uint32_t colour);

private:
    std::unique_ptr<CColorHashMap> m_map;
};

// Whether the process-wide substitution exists (made on the first global substitution).
// The global functions below take the module lock: documents render on other threads.
bool bHasGlobalSvgColorSubstitution();
// The colour a document draws: through the global substitution when `useGlobalColours`,
// then through the picture's own (when given).
uint32_t nSubstituteSvgColour(uint32_t colour, bool useGlobalColours,
                              const CColorSubstitution* own);
// Deletes the global substitution when present (module stop, unload).
void DeleteGlobalSvgColorSubstitution();
