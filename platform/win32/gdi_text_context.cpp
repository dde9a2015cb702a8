#include "platform/win32/gdi_text_context.h"

#include <unordered_map>

#include "platform/win32/kernel.h"

namespace qx::gdi {
namespace {

// The DC record has no slot for the character extra; the text calls keep it by DC, under the
// GDI lock.
std::unordered_map<const DcObject*, int>& CharacterExtras() {
    static auto* extras = new std::unordered_map<const DcObject*, int>();
    return *extras;
}

}  // namespace

LOGFONTW LogFontOf(const FontObject* font) {
    if (font == nullptr) font = static_cast<FontObject*>(Stock(SYSTEM_FONT));
    return font != nullptr ? font->logFont : LOGFONTW{};
}

CTextContext::CTextContext(HDC handle) : lock_(GdiLock()) {
    dc_ = FindDc(handle);
    if (dc_ == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return;
    }
    font_ = fonts::CFont::pGet(fonts::FontRequest::FromLogFont(LogFontOf(dc_->state.font)));
}

int CTextContext::nCharacterExtra() const {
    return CharacterExtraOf(*dc_);
}

fonts::ShapedText CTextContext::Shape(std::u16string_view text, bool rightToLeft,
                                      bool kerning) const {
    fonts::ShapeOptions options;
    options.rightToLeft = rightToLeft;
    options.kerning = kerning;
    return fonts::ShapeText(*font_, text, options);
}

int CharacterExtraOf(const DcObject& dc) {
    auto found = CharacterExtras().find(&dc);
    return found == CharacterExtras().end() ? 0 : found->second;
}

void SetCharacterExtraOf(const DcObject& dc, int extra) {
    if (extra == 0)
        CharacterExtras().erase(&dc);
    else
        CharacterExtras()[&dc] = extra;
}

}  // namespace qx::gdi
