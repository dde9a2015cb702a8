/*
 * Reads a text format whose nSize may be smaller than the current structure. Each getter checks
 * that the record reaches the end of a field before touching it, and otherwise answers a fixed
 * default.
 */
#include "draw/model/text_format.h"

#include "draw/model/sized_record.h"

#define QX_FORMAT_HOLDS(field) QX_RECORD_HOLDS(CTextFormat, nSize, field)

// Storing the full size makes the getters return the stored fields. A new format therefore answers
// 0 for nGetNoPrefix, while a record too short for that field answers 1.
CTextFormat::CTextFormat(int32_t horizontalAlign, int32_t verticalAlign)
    : nSize(sizeof(CTextFormat)),
      nVerticalAlign(verticalAlign),
      nHorizontalAlign(horizontalAlign),
      colour(gDefaultColour) {}

int32_t CTextFormat::nGetVerticalAlign() const {
    return QX_FORMAT_HOLDS(nVerticalAlign) ? nVerticalAlign : 0;
}
int32_t CTextFormat::nGetHorizontalAlign() const {
    return QX_FORMAT_HOLDS(nHorizontalAlign) ? nHorizontalAlign : 0;
}
int32_t CTextFormat::nGetMultiLine() const {
    return QX_FORMAT_HOLDS(nMultiLine) ? nMultiLine : 1;
}
int32_t CTextFormat::nGetWordWrap() const {
    return QX_FORMAT_HOLDS(nWordWrap) ? nWordWrap : 0;
}
int32_t CTextFormat::nGetClip() const {
    return QX_FORMAT_HOLDS(nClip) ? nClip : 1;
}
int32_t CTextFormat::nGetRightToLeft() const {
    return QX_FORMAT_HOLDS(nRightToLeft) ? nRightToLeft : 0;
}
int32_t CTextFormat::nGetEllipsis() const {
    return QX_FORMAT_HOLDS(nEllipsis) ? nEllipsis : kEllipsisNone;
}
ColourValue CTextFormat::GetColour() const {
    return QX_FORMAT_HOLDS(colour) ? colour : gDefaultColour;
}
int32_t CTextFormat::nGetAlpha() const {
    // Tests the prefix field, not nAlpha: a record of 40 bytes reaches the end of nAlpha but not
    // of nNoPrefix, and still answers 255.
    return QX_FORMAT_HOLDS(nNoPrefix) ? nAlpha : 255;
}
int32_t CTextFormat::nGetNoPrefix() const {
    return QX_FORMAT_HOLDS(nNoPrefix) ? nNoPrefix : 1;
}
int32_t CTextFormat::nGetExpandTabs() const {
    return QX_FORMAT_HOLDS(nExpandTabs) ? nExpandTabs : 0;
}
int32_t CTextFormat::nGetTabLength() const {
    return QX_FORMAT_HOLDS(nTabLength) ? nTabLength : -1;
}
int32_t CTextFormat::nGetTabStopCount() const {
    return QX_FORMAT_HOLDS(nTabStopCount) ? nTabStopCount : 0;
}
const int32_t* CTextFormat::pGetTabStops() const {
    // Checked apart from the count: a 64-bit record of 56 bytes holds nTabStopCount but not this
    // pointer, so a non-zero count can come with null.
    return QX_FORMAT_HOLDS(pTabStops) ? pTabStops : nullptr;
}
int32_t CTextFormat::nGetFixedAdvance() const {
    return QX_FORMAT_HOLDS(nFixedAdvance) ? nFixedAdvance : -1;
}
const int32_t* CTextFormat::pGetAdvances() const {
    return QX_FORMAT_HOLDS(pAdvances) ? pAdvances : nullptr;
}
