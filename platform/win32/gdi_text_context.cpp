/*
 * Pairs a device context with the font realised for it while holding the GDI lock, so text calls
 * shape and read state against one consistent DC.
 */
#include "platform/win32/gdi_text_context.h"

#include "platform/win32/kernel.h"

namespace qx::gdi {

LOGFONTW LogFontOf(const FontObject* font) {
    if (font == nullptr) font = static_cast<FontObject*>(Stock(SYSTEM_FONT));
    return font != nullptr ? font->logFont : LOGFONTW{};
}

CTextContext::CTextContext(HDC handle) : lock_(GdiLock()) {
    dc_ = FindDc(handle);
    // An early return leaves font_ null too, so bValid() must be checked before any accessor
    // dereferences either pointer.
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

// Reads the DC directly, so the caller must hold the GDI lock.
int CharacterExtraOf(const DcObject& dc) {
    return dc.state.textCharacterExtra;
}

void SetCharacterExtraOf(DcObject& dc, int extra) {
    dc.state.textCharacterExtra = extra;
}

}  // namespace qx::gdi
