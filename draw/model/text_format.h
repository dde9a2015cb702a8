// CTextFormat: how text is placed in its box. A size-versioned record (sized_record.h):
// read fields through the getters, which answer the defaults for a shorter record.
#pragma once

#include <cstdint>

#include "draw/model/colour.h"

class CTextFormat {
public:
    enum EEllipsis : int32_t {
        kEllipsisNone = 0,
        kEllipsisPath = 0x4000,
        kEllipsisEnd = 0x8000,
        kEllipsisWord = 0x40000,
        kEllipsisCut = 0x1000000,
    };

    // Field order is the interface between modules; pointers are pointer-sized.
    int32_t nSize;             // bytes; sizeof(CTextFormat) for the module's own formats
    int32_t nVerticalAlign;    // 0 top, 1 centre, 2 bottom
    int32_t nHorizontalAlign;  // 0 left, 1 centre, 2 right, 3 justified
    int32_t nMultiLine = 1;    // 0: a single line
    int32_t nWordWrap = 0;     // only with several lines
    int32_t nClip = 1;         // 0: no clipping to the box
    int32_t nRightToLeft = 0;
    int32_t nEllipsis = kEllipsisNone;
    ColourValue colour;
    int32_t nAlpha = 255;
    int32_t nNoPrefix = 0;  // 0: "&" marks the next character as a mnemonic
    int32_t nExpandTabs = 0;
    int32_t nTabLength = -1;  // in average character widths; -1: 8
    int32_t nTabStopCount = 0;
    const int32_t* pTabStops = nullptr;
    int32_t nReserved1 = -1;
    int32_t nFixedAdvance = -1;          // pixels per character; -1: none
    const int32_t* pAdvances = nullptr;  // one per character
    int32_t nReserved2 = 0;

    CTextFormat(int32_t horizontalAlign, int32_t verticalAlign);

    int32_t nGetVerticalAlign() const;    // 0 for a record without the field
    int32_t nGetHorizontalAlign() const;  // 0 for a record without the field
    int32_t nGetMultiLine() const;
    int32_t nGetWordWrap() const;
    int32_t nGetClip() const;
    int32_t nGetRightToLeft() const;
    int32_t nGetEllipsis() const;
    ColourValue GetColour() const;
    // Alpha and prefix processing came in together: a record without the prefix field
    // draws opaque (255) and without prefix processing (1).
    int32_t nGetAlpha() const;
    int32_t nGetNoPrefix() const;
    int32_t nGetExpandTabs() const;
    int32_t nGetTabLength() const;
    int32_t nGetTabStopCount() const;
    const int32_t* pGetTabStops() const;
    int32_t nGetFixedAdvance() const;
    const int32_t* pGetAdvances() const;
};
