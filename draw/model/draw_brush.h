// CDrawBrush: how areas are filled. A size-versioned record (sized_record.h) after its
// table of virtual operations (one slot: the destructor); read fields through the getters.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"

class CDrawBrush {
public:
    enum EKind : int32_t { kSolid = 0, kHatched = 1, kNone = 3 };
    static constexpr int32_t kNoHatch = 6;

    int32_t nSize;  // bytes; sizeof(CDrawBrush) for the module's own brushes
    int32_t nKind = kSolid;
    int32_t nHatch = kNoHatch;  // 0..5, or kNoHatch
    ColourValue colour;
    uint8_t nAlpha = 255;

    CDrawBrush();                                    // solid, gDefaultColour
    explicit CDrawBrush(const ColourValue* colour);  // solid; null: gDefaultColour
    // Kind, hatch, colour and alpha as the other record holds them; the copy has the full
    // size.
    CDrawBrush(const CDrawBrush& other);
    CDrawBrush& operator=(const CDrawBrush& other);
    virtual ~CDrawBrush() = default;

    int32_t nGetKind() const;
    int32_t nGetHatch() const;
    ColourValue GetColour() const;
    uint8_t nGetAlpha() const;
    // kNone when the colour is transparent, else the kind.
    int32_t nEffectiveKind() const;
};
