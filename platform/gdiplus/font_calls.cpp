// GDI+ font families and fonts over the font system: a family is a face name the font system
// has (the Windows families it substitutes keep their names); a font is a family at an em
// size in points or pixels. Design metrics come from the face's OS/2 and hhea tables.
#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>

#include "platform/fonts/face_resolver.h"
#include "platform/fonts/font_file.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/gdiplus/gdiplus_objects.h"
#include "platform/gdiplus/startup.h"
#include "platform/win32/gdi.h"
#include "platform/win32/gdi_text.h"

namespace {

using qx::gdip::FontImpl;
using qx::gdip::FreeObject;
using qx::gdip::Impl;
using qx::gdip::MakeObject;
using qx::gdip::Started;

// A family is no more than a face name; no font file is held open. Metrics are looked up by that
// name when asked for.
struct FamilyImpl : GpFontFamily {
    std::u16string name;  // as GDI reports the face
};

// Adds families to the Impl overloads brought in above. The cast isn't checked at run time, so the
// handle must come from NewFamily.
FamilyImpl* Impl(GpFontFamily* f) {
    return static_cast<FamilyImpl*>(f);
}
const FamilyImpl* Impl(const GpFontFamily* f) {
    return static_cast<const FamilyImpl*>(f);
}

// Describes a face for the resolver. Just the bold and italic bits count; underline and strikeout
// don't select another face. The height is a fixed value because the callers want a name or design
// metrics, which don't depend on the size.
qx::fonts::FontRequest Request(const std::u16string& face, INT style) {
    qx::fonts::FontRequest request;
    request.face = face;
    request.height = -32;
    request.weight = (style & FontStyleBold) != 0 ? 700 : 400;
    request.italic = (style & FontStyleItalic) != 0;
    return request;
}

// The face name GDI reports for a face, or nothing when it is not installed under that name.
std::optional<std::u16string> InstalledName(const std::u16string& face) {
    // Availability is asked first: a face that merely resolves isn't proof that the name is
    // installed.
    if (face.empty() || !qx::fonts::bIsFaceAvailable(face)) return std::nullopt;
    std::optional<qx::fonts::ResolvedFace> resolved = qx::fonts::ResolveFace(Request(face, 0));
    if (!resolved) return std::nullopt;
    return resolved->faceName;
}

// Makes a handle the caller owns and must give to GdipDeleteFontFamily. When the object can't be
// made, the output is left as it was.
GpStatus NewFamily(const std::u16string& name, GpFontFamily** family) {
    FamilyImpl* made = MakeObject<FamilyImpl>();
    if (made == nullptr) return OutOfMemory;
    made->name = name;
    *family = made;
    return Ok;
}

// The design metrics of the family's face of that style. Resolving a face asks fontconfig,
// which costs far more than the text it is asked for: the answers are kept.
GpStatus Design(const GpFontFamily* family, INT style, qx::fonts::FaceDesignMetrics* out) {
    if (family == nullptr) return InvalidParameter;
    using Key = std::pair<std::u16string, INT>;
    // The lock guards the map, which is shared by all callers for the life of the process.
    static std::mutex lock;
    static std::map<Key, qx::fonts::FaceDesignMetrics> known;
    // Underline and strikeout are masked off, so bold and bold underlined text share one entry.
    Key key{Impl(family)->name, style & FontStyleBoldItalic};
    {
        // Held just for the lookup, so a slow resolve doesn't block other threads. Two threads may
        // resolve the same key at once; emplace then keeps the entry stored first.
        std::lock_guard<std::mutex> guard(lock);
        if (auto found = known.find(key); found != known.end()) {
            *out = found->second;
            return Ok;
        }
    }
    std::optional<qx::fonts::ResolvedFace> face =
        qx::fonts::ResolveFace(Request(key.first, key.second));
    // Failures return before the map is touched, so a missing face is looked up again next time.
    if (!face) return FontFamilyNotFound;
    std::shared_ptr<const qx::fonts::CFontFile> file =
        qx::fonts::CFontFile::pGet(face->file, face->index);
    if (!file) return FontStyleNotFound;
    *out = file->Design();
    constexpr size_t kMaxKnown = 256;
    std::lock_guard<std::mutex> guard(lock);
    // A full map is emptied as a whole rather than entry by entry; faces still in use are resolved
    // again when next needed.
    if (known.size() >= kMaxKnown) known.clear();
    known.emplace(std::move(key), *out);
    return Ok;
}

// Limits a metric to what UINT16 can hold instead of letting it wrap: -5 becomes 0, and 70000
// becomes 65535 rather than 4464.
UINT16 Clamp16(int value) {
    return static_cast<UINT16>(std::clamp(value, 0, 0xFFFF));
}

}  // namespace

QX_GDIP GdipCreateFontFamilyFromName(const WCHAR* name, GpFontCollection* collection,
                                     GpFontFamily** family) {
    if (name == nullptr || family == nullptr) return InvalidParameter;
    *family = nullptr;
    if (!Started()) return GdiplusNotInitialized;
    // Private collections aren't supported; a null collection means the installed fonts.
    if (collection != nullptr) return NotImplemented;
    std::optional<std::u16string> installed = InstalledName(name);
    if (!installed) return FontFamilyNotFound;
    // Keeps the name the resolver reported, which may differ from the caller's spelling.
    return NewFamily(*installed, family);
}

QX_GDIP GdipGetGenericFontFamilySansSerif(GpFontFamily** family) {
    if (family == nullptr) return InvalidParameter;
    *family = nullptr;
    if (!Started()) return GdiplusNotInitialized;
    // The default swiss face passes the same installed check as a named one, so this can fail with
    // FontFamilyNotFound too.
    std::optional<std::u16string> name =
        InstalledName(std::u16string(qx::fonts::DefaultFaceFor(FF_SWISS | VARIABLE_PITCH)));
    if (!name) return FontFamilyNotFound;
    return NewFamily(*name, family);
}

// Fonts made from the family hold their own copy of the name, so it may be deleted before them.
QX_GDIP GdipDeleteFontFamily(GpFontFamily* family) {
    if (family == nullptr) return InvalidParameter;
    FreeObject(Impl(family));
    return Ok;
}

QX_GDIP GdipGetFamilyName(const GpFontFamily* family, WCHAR* name, LANGID /*language*/) {
    if (family == nullptr || name == nullptr) return InvalidParameter;
    const std::u16string& own = Impl(family)->name;
    // The buffer must have room for LF_FACESIZE units, which is 32: a longer name is cut to 31 and
    // the terminator takes the last place.
    const size_t count = std::min<size_t>(own.size(), LF_FACESIZE - 1);
    std::copy_n(own.begin(), count, name);
    name[count] = 0;
    return Ok;
}

QX_GDIP GdipGetEmHeight(const GpFontFamily* family, INT style, UINT16* emHeight) {
    if (emHeight == nullptr) return InvalidParameter;
    qx::fonts::FaceDesignMetrics design;
    if (GpStatus status = Design(family, style, &design); status != Ok) return status;
    *emHeight = Clamp16(design.unitsPerEm);
    return Ok;
}

// Ascent and descent come from the Windows cell metrics in design units; callers scale them by em
// size over em height.
QX_GDIP GdipGetCellAscent(const GpFontFamily* family, INT style, UINT16* ascent) {
    if (ascent == nullptr) return InvalidParameter;
    qx::fonts::FaceDesignMetrics design;
    if (GpStatus status = Design(family, style, &design); status != Ok) return status;
    *ascent = Clamp16(design.winAscent);
    return Ok;
}

QX_GDIP GdipGetCellDescent(const GpFontFamily* family, INT style, UINT16* descent) {
    if (descent == nullptr) return InvalidParameter;
    qx::fonts::FaceDesignMetrics design;
    if (GpStatus status = Design(family, style, &design); status != Ok) return status;
    *descent = Clamp16(design.winDescent);
    return Ok;
}

// The hhea descender is normally negative, so subtracting it adds its depth. Ascender 1900,
// descender -500 and gap 60 give 2460, which beats a cell of 1900 + 450 = 2350.
QX_GDIP GdipGetLineSpacing(const GpFontFamily* family, INT style, UINT16* spacing) {
    if (spacing == nullptr) return InvalidParameter;
    qx::fonts::FaceDesignMetrics design;
    if (GpStatus status = Design(family, style, &design); status != Ok) return status;
    // The horizontal header's line (ascender, descender and gap) when it is taller than the
    // cell.
    const int hhea = design.hheaAscender - design.hheaDescender + design.hheaLineGap;
    *spacing = Clamp16(std::max(design.winAscent + design.winDescent, hhea));
    return Ok;
}

QX_GDIP GdipCreateFont(const GpFontFamily* family, REAL emSize, INT style, Unit unit,
                       GpFont** font) {
    // Written as a negation so that NaN is refused along with zero and negative sizes.
    if (family == nullptr || font == nullptr || !(emSize > 0)) return InvalidParameter;
    *font = nullptr;
    if (!Started()) return GdiplusNotInitialized;
    if (unit != UnitPoint && unit != UnitPixel) return NotImplemented;
    FontImpl* made = MakeObject<FontImpl>();
    if (made == nullptr) return OutOfMemory;
    // The name is copied and no face is resolved here, so a missing bold or italic face doesn't
    // make creation fail.
    made->family = Impl(family)->name;
    made->size = emSize;
    // Drops bits that aren't known styles, so GdipGetFontStyle may return less than was passed in.
    made->style = style & (FontStyleBoldItalic | FontStyleUnderline | FontStyleStrikeout);
    made->unit = unit;
    *font = made;
    return Ok;
}

QX_GDIP GdipCreateFontFromLogfontW(HDC dc, const LOGFONTW* logFont, GpFont** font) {
    if (dc == nullptr || logFont == nullptr || font == nullptr) return InvalidParameter;
    *font = nullptr;
    if (!Started()) return GdiplusNotInitialized;
    qx::fonts::FontRequest request = qx::fonts::FontRequest::FromLogFont(*logFont);
    // There is no installed check here, unlike GdipCreateFontFromFamilyName's path through
    // InstalledName: whatever face the resolver picks is accepted, and its name becomes the
    // family.
    std::optional<qx::fonts::ResolvedFace> face = qx::fonts::ResolveFace(request);
    if (!face) return FontFamilyNotFound;
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    if (dpi <= 0) return InvalidParameter;
    // A positive height is the cell: the em is that share of it.
    double pixels = std::abs(logFont->lfHeight);
    // A height of 20 with 2048 units per em and a cell of 1854 + 434 = 2288 gives 20 * 2048 /
    // 2288, about 17.9 pixels. If the file or its cell size is unavailable, the height is used as
    // the em unchanged.
    if (logFont->lfHeight > 0) {
        std::shared_ptr<const qx::fonts::CFontFile> file =
            qx::fonts::CFontFile::pGet(face->file, face->index);
        if (file) {
            const auto& d = file->Design();
            const int cell = d.winAscent + d.winDescent;
            if (cell > 0) pixels = pixels * d.unitsPerEm / cell;
        }
    }
    // A zero height asks for the default size.
    if (pixels == 0) pixels = qx::fonts::kDefaultCellHeight;
    FontImpl* made = MakeObject<FontImpl>();
    if (made == nullptr) return OutOfMemory;
    made->family = face->faceName;
    // Stored in points, so the device resolution is divided out: 16 pixels at 96 dpi become 12
    // points.
    made->size = REAL(pixels * 72.0 / dpi);
    made->unit = UnitPoint;
    // Weight shrinks to one bit at the threshold, so the exact weight of the LOGFONTW isn't kept.
    made->style = (request.EffectiveWeight() >= qx::fonts::kBoldThreshold ? FontStyleBold : 0) |
                  (request.italic ? FontStyleItalic : 0) |
                  (request.underline ? FontStyleUnderline : 0) |
                  (request.strikeOut ? FontStyleStrikeout : 0);
    *font = made;
    return Ok;
}

QX_GDIP GdipGetLogFontW(GpFont* font, GpGraphics* graphics, LOGFONTW* logFont) {
    if (font == nullptr || graphics == nullptr || logFont == nullptr) return InvalidParameter;
    REAL dpi = 96;
    if (GpStatus status = GdipGetDpiY(graphics, &dpi); status != Ok) return status;
    const FontImpl& f = *Impl(font);
    // Points depend on the graphics' resolution: 12 points are 16 pixels at 96 dpi and 24 at 144.
    // Pixel sizes are taken as they are.
    const double pixels = f.unit == UnitPoint ? f.size * dpi / 72.0 : f.size;
    *logFont = LOGFONTW{};
    // Negative marks an em height rather than a cell height, so GdipCreateFontFromLogfontW reads
    // it back without the cell conversion. Rounding to whole pixels can shift the size slightly.
    logFont->lfHeight = -LONG(std::lround(pixels));
    logFont->lfWeight = (f.style & FontStyleBold) != 0 ? FW_BOLD : FW_NORMAL;
    logFont->lfItalic = (f.style & FontStyleItalic) != 0 ? 1 : 0;
    logFont->lfUnderline = (f.style & FontStyleUnderline) != 0 ? 1 : 0;
    logFont->lfStrikeOut = (f.style & FontStyleStrikeout) != 0 ? 1 : 0;
    logFont->lfCharSet = DEFAULT_CHARSET;
    const size_t count = std::min<size_t>(f.family.size(), LF_FACESIZE - 1);
    // No terminator is written: the structure was zeroed above and at most 31 units are copied, so
    // a zero follows the name.
    std::copy_n(f.family.begin(), count, logFont->lfFaceName);
    return Ok;
}

// The number means nothing without GdipGetFontUnit, as it may be in points or pixels.
QX_GDIP GdipGetFontSize(GpFont* font, REAL* size) {
    if (font == nullptr || size == nullptr) return InvalidParameter;
    *size = Impl(font)->size;
    return Ok;
}

QX_GDIP GdipGetFontUnit(GpFont* font, Unit* unit) {
    if (font == nullptr || unit == nullptr) return InvalidParameter;
    *unit = Impl(font)->unit;
    return Ok;
}

QX_GDIP GdipGetFontStyle(GpFont* font, INT* style) {
    if (font == nullptr || style == nullptr) return InvalidParameter;
    *style = Impl(font)->style;
    return Ok;
}

// Makes a new family object from the font's stored name on each call, so the caller must delete
// every one it receives.
QX_GDIP GdipGetFamily(GpFont* font, GpFontFamily** family) {
    if (font == nullptr || family == nullptr) return InvalidParameter;
    return NewFamily(Impl(font)->family, family);
}

QX_GDIP GdipDeleteFont(GpFont* font) {
    if (font == nullptr) return InvalidParameter;
    FreeObject(Impl(font));
    return Ok;
}
