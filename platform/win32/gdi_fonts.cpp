// Fonts as GDI objects, the selected font's face and metrics, and font enumeration.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>

#include "platform/fonts/face_resolver.h"
#include "platform/fonts/text_utf.h"
#include "platform/win32/gdi_text.h"
#include "platform/win32/gdi_text_context.h"
#include "platform/win32/kernel.h"

using qx::gdi::CTextContext;

namespace {

// Shared by GetTextMetricsW and the enumeration. The pitch byte is copied as it stands and keeps
// the TEXTMETRIC sense of its lowest bit, which is the reverse of what its name suggests.
void FillTextMetrics(const qx::fonts::FontMetrics& m, TEXTMETRICW* tm) {
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmExternalLeading = m.externalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    tm->tmWeight = m.weight;
    tm->tmOverhang = m.overhang;
    tm->tmDigitizedAspectX = m.digitizedAspectX;
    tm->tmDigitizedAspectY = m.digitizedAspectY;
    tm->tmFirstChar = m.firstChar;
    tm->tmLastChar = m.lastChar;
    tm->tmDefaultChar = m.defaultChar;
    tm->tmBreakChar = m.breakChar;
    tm->tmItalic = m.italic ? 1 : 0;
    tm->tmUnderlined = m.underlined ? 1 : 0;
    tm->tmStruckOut = m.struckOut ? 1 : 0;
    tm->tmPitchAndFamily = m.pitchAndFamily;
    tm->tmCharSet = m.charSet;
}

// Cuts the name to fit and always ends it with a null: 40 characters into a field of 32 leave 31
// and the terminator. `capacity` must be at least 1, because capacity - 1 would wrap round at
// zero.
void CopyName(std::u16string_view name, WCHAR* out, size_t capacity) {
    size_t length = std::min(name.size(), capacity - 1);
    std::copy_n(name.data(), length, out);
    out[length] = u'\0';
}

}  // namespace

namespace {

// Under the GDI lock.
QxFontCreationWatcher gFontWatcher = nullptr;
// Handed back to gFontWatcher with each call. The two are set together under the lock, so a
// watcher is not called with another's context.
void* gFontWatcherContext = nullptr;

}  // namespace

// There is one slot: a new watcher replaces the one before it, and null turns watching off.
void QxWatchFontCreation(QxFontCreationWatcher watcher, void* context) {
    std::lock_guard<std::recursive_mutex> guard(qx::gdi::GdiLock());
    gFontWatcher = watcher;
    gFontWatcherContext = context;
}

HFONT WINAPI CreateFontIndirectW(const LOGFONTW* logFont) {
    if (logFont == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto font = std::make_unique<qx::gdi::FontObject>();
    // The font keeps its own copy, so the caller's structure need not outlive the call.
    font->logFont = *logFont;
    // A face name that fills the field is cut, as GDI keeps at most 31 characters.
    font->logFont.lfFaceName[LF_FACESIZE - 1] = u'\0';
    std::lock_guard<std::recursive_mutex> guard(qx::gdi::GdiLock());
    // The watcher runs with the lock held and before the font has a handle. It sees the
    // description after the face name was cut. The lock is recursive, so a GDI call made from the
    // watcher on this thread does not deadlock.
    if (gFontWatcher != nullptr) gFontWatcher(&font->logFont, gFontWatcherContext);
    return static_cast<HFONT>(qx::gdi::AddObject(std::move(font)));
}

HFONT WINAPI CreateFontW(int height, int width, int escapement, int orientation, int weight,
                         DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                         DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                         DWORD pitchAndFamily, LPCWSTR face) {
    LOGFONTW logFont{};
    logFont.lfHeight = height;
    logFont.lfWidth = width;
    logFont.lfEscapement = escapement;
    logFont.lfOrientation = orientation;
    logFont.lfWeight = weight;
    // The casts keep the low byte only, so a flag passed as 256 would arrive as 0.
    logFont.lfItalic = BYTE(italic);
    logFont.lfUnderline = BYTE(underline);
    logFont.lfStrikeOut = BYTE(strikeOut);
    logFont.lfCharSet = BYTE(charSet);
    logFont.lfOutPrecision = BYTE(outPrecision);
    logFont.lfClipPrecision = BYTE(clipPrecision);
    logFont.lfQuality = BYTE(quality);
    logFont.lfPitchAndFamily = BYTE(pitchAndFamily);
    // A null face leaves the name empty. At most 31 characters are copied, and the zeroed
    // structure supplies the terminator.
    for (int i = 0; face != nullptr && face[i] != u'\0' && i < LF_FACESIZE - 1; ++i)
        logFont.lfFaceName[i] = face[i];
    return CreateFontIndirectW(&logFont);
}

int WINAPI GetTextFaceW(HDC dc, int count, LPWSTR face) {
    CTextContext context(dc);
    if (!context.bValid()) return 0;
    const std::u16string& name = context.Font().FaceName();
    // The size query comes before the check of `count`, so a caller may pass a null buffer with a
    // count of 0. The answer includes the terminator: "Arial" gives 6.
    if (face == nullptr) return int(name.size()) + 1;
    if (count <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    CopyName(name, face, size_t(count));
    // Counts the characters really written plus the terminator: "Arial" with a count of 4 stores
    // "Ari" and returns 4.
    return int(std::min<size_t>(name.size(), size_t(count) - 1)) + 1;
}

// The pointer is checked before the context is built, and nothing is written to `metrics` on
// failure.
BOOL WINAPI GetTextMetricsW(HDC dc, LPTEXTMETRICW metrics) {
    if (metrics == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    CTextContext context(dc);
    if (!context.bValid()) return FALSE;
    FillTextMetrics(context.Font().Metrics(), metrics);
    return TRUE;
}

// An empty face name lists each family once in its regular style; a given name lists up to four
// styles of that family. The result is 0 for bad arguments or a callback that stops the listing,
// otherwise the callback's last value, or 1 if it was never called.
int WINAPI EnumFontFamiliesExW(HDC dc, LOGFONTW* logFont, FONTENUMPROCW proc, LPARAM param,
                               DWORD /*flags*/) {
    if (logFont == nullptr || proc == nullptr) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    {
        // The lock covers just this check that the DC exists, and is dropped before the callbacks
        // begin.
        std::lock_guard<std::recursive_mutex> guard(qx::gdi::GdiLock());
        if (qx::gdi::FindDc(dc) == nullptr) {
            SetLastError(ERROR_INVALID_HANDLE);
            return 0;
        }
    }
    std::u16string wanted;
    // The bound matters because a caller's name may fill the whole field without a terminator.
    for (int i = 0; i < LF_FACESIZE && logFont->lfFaceName[i] != u'\0'; ++i)
        wanted.push_back(logFont->lfFaceName[i]);

    struct Style {
        int weight;
        bool italic;
        const char16_t* name;
    };
    const Style allStyles[] = {{FW_NORMAL, false, u"Regular"},
                               {FW_BOLD, false, u"Bold"},
                               {FW_NORMAL, true, u"Italic"},
                               {FW_BOLD, true, u"Bold Italic"}};
    std::vector<std::u16string> families;
    std::vector<Style> styles;
    if (wanted.empty()) {
        families = qx::fonts::ListFaceNames();
        styles.push_back(allStyles[0]);  // one entry per family
    } else {
        // An unknown face is an empty listing rather than an error, so it returns 1 and leaves the
        // last error alone.
        if (!qx::fonts::bIsFaceAvailable(wanted)) return 1;
        families.push_back(wanted);
        styles.assign(std::begin(allStyles), std::end(allStyles));
    }
    int result = 1;
    // The callback runs without the GDI lock: it may call GDI itself.
    for (const std::u16string& family : families) {
        for (const Style& style : styles) {
            qx::fonts::FontRequest request;
            request.face = family;
            request.height = -16;
            request.weight = style.weight;
            request.italic = style.italic;
            auto font = qx::fonts::CFont::pGet(request);
            // A style for which no font can be had is passed over, and the listing goes on with
            // the next.
            if (!font) continue;
            ENUMLOGFONTEXW entry{};
            entry.elfLogFont = request.ToLogFont();
            // The request's height of -16 is replaced by the measured cell height, and the width
            // by the average character width, so that the entry describes the font actually
            // obtained.
            entry.elfLogFont.lfHeight = font->Metrics().height;
            entry.elfLogFont.lfWidth = font->Metrics().aveCharWidth;
            entry.elfLogFont.lfCharSet = ANSI_CHARSET;
            entry.elfLogFont.lfOutPrecision = OUT_STROKE_PRECIS;
            entry.elfLogFont.lfClipPrecision = CLIP_STROKE_PRECIS;
            entry.elfLogFont.lfQuality = DRAFT_QUALITY;
            // The high four bits, the family, carry over, but the pitch must be translated. In
            // TEXTMETRIC a set TMPF_FIXED_PITCH bit means variable pitch, while LOGFONT uses 1 for
            // fixed and 2 for variable. So 0x21 becomes 0x22, and 0x30 becomes 0x31.
            entry.elfLogFont.lfPitchAndFamily =
                BYTE((font->Metrics().pitchAndFamily & 0xF0) |
                     ((font->Metrics().pitchAndFamily & TMPF_FIXED_PITCH) ? VARIABLE_PITCH
                                                                          : FIXED_PITCH));
            CopyName(font->FaceName(), entry.elfLogFont.lfFaceName, LF_FACESIZE);
            std::u16string full = font->FaceName();
            // The regular style adds nothing to the family name; the others do, as in "Arial Bold
            // Italic".
            if (style.weight != FW_NORMAL || style.italic)
                full += u" " + std::u16string(style.name);
            CopyName(full, entry.elfFullName, 64);
            CopyName(style.name, entry.elfStyle, LF_FACESIZE);
            CopyName(u"Western", entry.elfScript, LF_FACESIZE);
            NEWTEXTMETRICEXW metrics{};
            TEXTMETRICW common{};
            FillTextMetrics(font->Metrics(), &common);
            static_assert(offsetof(NEWTEXTMETRICW, ntmFlags) >= sizeof(TEXTMETRICW));
            // NEWTEXTMETRICW starts with the fields of TEXTMETRICW, so the common part is copied
            // as one block. The assertion above ensures that the block ends before ntmFlags. The
            // ntm fields are set afterwards.
            std::memcpy(&metrics.ntmTm, &common, sizeof(common));
            // Bold italic sets both the italic and bold flags; NTM_REGULAR is set only when
            // neither applies.
            metrics.ntmTm.ntmFlags = (style.italic ? NTM_ITALIC : 0) |
                                     (style.weight >= FW_BOLD ? NTM_BOLD : 0) |
                                     (!style.italic && style.weight < FW_BOLD ? NTM_REGULAR : 0);
            metrics.ntmTm.ntmSizeEM = font->Metrics().emSquare;
            metrics.ntmTm.ntmCellHeight = UINT(font->Metrics().height);
            metrics.ntmTm.ntmAvgWidth = UINT(font->Metrics().aveCharWidth);
            metrics.ntmFontSig.fsCsb[0] = 1;  // Latin 1
            // The callback's types name only the leading part of each structure. Callbacks
            // commonly cast the pointers back to ENUMLOGFONTEXW and NEWTEXTMETRICEXW, so the full
            // structures must stand behind them.
            result = proc(&entry.elfLogFont, reinterpret_cast<const TEXTMETRICW*>(&metrics),
                          TRUETYPE_FONTTYPE, param);
            // Zero from the callback ends the listing for all remaining styles and families.
            if (result == 0) return 0;
        }
    }
    return result;
}
