// Family resolution: from a logical font's face name, weight and slant to one font file, the
// way the real system substitutes. The common Windows families resolve to installed
// metric-compatible faces and keep their own names; a face that is not installed falls back
// silently to the default face of its pitch and family, and the face used can be asked for.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/fonts/font_request.h"

namespace qx::fonts {

struct ResolvedFace {
    std::string file;          // path of the font file
    int index = 0;             // face index inside the file (collections)
    std::string fileFamily;    // the family of that file, as fontconfig names it
    std::u16string faceName;   // the face GDI reports (GetTextFaceW)
    bool substituted = false;  // the face asked for is not installed
    bool syntheticBold = false;
    bool syntheticItalic = false;
};

// Never fails while any font is installed: a face that is not found resolves to the default
// face. Answers nothing only when fontconfig finds no font at all.
std::optional<ResolvedFace> ResolveFace(const FontRequest& request);

// True when `face` names an installed face or one of the substituted Windows families.
bool bIsFaceAvailable(std::u16string_view face);

// A face that has `codePoint`, for text that the selected face cannot show: of the same
// generic kind (serif, sans, mono) and style when there is one. `lang` (fontconfig language
// tag, may be empty) steers the choice for scripts written in several languages (Han).
std::optional<ResolvedFace> ResolveFallbackFace(char32_t codePoint, const std::string& lang,
                                                const FontRequest& request);

// The face a logical font without an installed face gets: by its pitch and family.
std::u16string_view DefaultFaceFor(uint8_t pitchAndFamily);

// The face names that can be selected: the substituted Windows families that resolve here,
// then the installed families (each once, in a stable order).
std::vector<std::u16string> ListFaceNames();

}  // namespace qx::fonts
