// What the text calls need of a DC: the DC object (under the GDI lock) and the font system's
// font for its selected font, in logical units.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "platform/fonts/font.h"
#include "platform/fonts/text_shaper.h"
#include "platform/win32/gdi_dc.h"

namespace qx::gdi {

class CTextContext {
public:
    explicit CTextContext(HDC handle);
    CTextContext(const CTextContext&) = delete;
    CTextContext& operator=(const CTextContext&) = delete;

    // False for an unknown DC (last error ERROR_INVALID_HANDLE) or when no font is installed.
    bool bValid() const { return dc_ != nullptr && font_ != nullptr; }
    DcObject& Dc() const { return *dc_; }
    const fonts::CFont& Font() const { return *font_; }
    std::shared_ptr<const fonts::CFont> pFont() const { return font_; }
    int nCharacterExtra() const;

    // The text shaped in the selected font (ETO_RTLREADING or TA_RTLREADING: right to left).
    fonts::ShapedText Shape(std::u16string_view text, bool rightToLeft, bool kerning) const;

private:
    std::unique_lock<std::recursive_mutex> lock_;
    DcObject* dc_ = nullptr;
    std::shared_ptr<const fonts::CFont> font_;
};

// The logical font of a font object (the stock SYSTEM_FONT's when null).
LOGFONTW LogFontOf(const FontObject* font);

// The character extra of SetTextCharacterExtra; forgotten with the DC.
int CharacterExtraOf(const DcObject& dc);
void SetCharacterExtraOf(DcObject& dc, int extra);

}  // namespace qx::gdi
