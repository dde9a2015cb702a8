/*
 * Asks GDI for the character placement and, for a listed face, overwrites the advances in lpDx
 * with differences of text extents. The other arrays of the results stay as GDI filled them, and
 * the return value reports GDI's call alone.
 */
#include "draw/gdi/character_placement.h"

#include <cstring>

#include "foundation/wide_case.h"
#include "platform/win32/draw_text.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"

namespace {

// Faces whose advances GDI's placement gets wrong; the first prefix that matches counts.
constexpr const WCHAR* kFixedFaces[14] = {u"Calibri",
                                          u"DejaVu Sans",
                                          u"Scala Sans-Rg",
                                          u"Candara",
                                          u"Varela",
                                          u"Lobster",
                                          u"Klavika",
                                          u"Open Sans",
                                          u"Open Sans Extrabold",
                                          u"Open Sans Light",
                                          u"Open Sans Semibold",
                                          u"Palatino Linotype",
                                          u"Rotis Sans Serif Pro",
                                          u"Adobe Garamond Pro"};

bool bFaceNeedsFix(const WCHAR* face) {
    for (const WCHAR* entry : kFixedFaces)
        if (bStartsWithNoCase(face, entry)) return true;
    return false;
}

// The low word of the extent is the width, the high word the height; a width is therefore limited
// to 65535.
int nTabbedWidth(HDC dc, const WCHAR* text, int count) {
    return static_cast<int>(GetTabbedTextExtentW(dc, text, count, 0, nullptr) & 0xFFFF);
}

}  // namespace

bool bGetCharacterPlacementFixed(HDC dc, const WCHAR* text, int count, GCP_RESULTSW* results,
                                 DWORD flags) {
    if (GetCharacterPlacementW(dc, text, count, 0, results, flags) == 0) return false;
    if (results == nullptr || results->lpDx == nullptr) return true;
    if (GetCurrentObject(dc, OBJ_FONT) == nullptr) return true;
    WCHAR face[LF_FACESIZE] = {};
    if (GetTextFaceW(dc, LF_FACESIZE, face) == 0 || !bFaceNeedsFix(face)) return true;
    // An advance is the width of the text from a character on minus the width from the next one.
    // With widths 30, 18 and 8 for three characters, the advances are 12, 10 and 8, which add up
    // to the whole 30.
    for (int i = 0; i < count; ++i)
        results->lpDx[i] =
            nTabbedWidth(dc, text + i, count - i) - nTabbedWidth(dc, text + i + 1, count - i - 1);
    return true;
}
