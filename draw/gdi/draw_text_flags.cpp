/*
 * Builds the flag word field by field from the format's getters; a null format yields left-aligned
 * text without prefix handling. Vertical centring is settled last, because whether it may stay
 * depends on the line mode chosen before.
 */
#include "draw/gdi/draw_text_flags.h"

#include "draw/model/text_format.h"
#include "platform/win32/draw_text.h"

uint32_t nDrawTextFlags(const CTextFormat* format, bool dropVerticalCentre) {
    if (format == nullptr) return DT_LEFT | DT_NOPREFIX;
    uint32_t flags = 0;
    switch (format->nGetHorizontalAlign()) {
        case 1:
            flags |= DT_CENTER;
            break;
        case 2:
            flags |= DT_RIGHT;
            break;
        default:
            flags |= DT_LEFT;
            break;
    }
    switch (format->nGetVerticalAlign()) {
        case 1:
            flags |= DT_VCENTER;
            break;
        case 2:
            flags |= DT_BOTTOM;
            break;
        default:
            break;
    }
    if (format->nGetClip() == 0) flags |= DT_NOCLIP;
    if (format->nGetRightToLeft() != 0) flags |= DT_RTLREADING;
    switch (format->nGetEllipsis()) {
        case CTextFormat::kEllipsisPath:
            flags |= DT_PATH_ELLIPSIS;
            break;
        case CTextFormat::kEllipsisEnd:
            flags |= DT_END_ELLIPSIS;
            break;
        case CTextFormat::kEllipsisWord:
            flags |= DT_WORD_ELLIPSIS;
            break;
        default:
            break;
    }
    // Word wrap counts in multi-line formats alone. A multi-line format without it gets neither
    // flag, and its lines end at the text's own breaks.
    if (format->nGetMultiLine() == 0) {
        flags |= DT_SINGLELINE;
    } else if (format->nGetWordWrap() != 0) {
        flags |= DT_WORDBREAK;
    }
    // A record without the prefix field answers 1.
    if (format->nGetNoPrefix() != 0) flags |= DT_NOPREFIX;
    // Centred multi-line text loses DT_VCENTER and so starts at the top; single-line text keeps
    // it.
    if (dropVerticalCentre && (flags & DT_VCENTER) != 0 && (flags & DT_SINGLELINE) == 0) {
        flags &= ~static_cast<uint32_t>(DT_VCENTER);
    }
    return flags;
}
