/*
 * Turns a font request into one font file by asking fontconfig, and lists or tests the face names
 * that can be selected. ResolveFace tries the name asked for, then a face for the character set,
 * then the default face, then whatever fontconfig finds nearest. Fontconfig's matching returns the
 * nearest font even when the family is missing, so the helpers check each match before they accept
 * it. The functions that query fontconfig take one shared lock on entry, and the helpers in the
 * unnamed namespace rely on their caller holding it.
 */
#include "platform/fonts/face_resolver.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>
#include <mutex>

#include "platform/fonts/text_utf.h"

namespace qx::fonts {
namespace {

// Windows families and the installed faces that stand for them, best first. The first three
// groups are metric-compatible; the interface faces take a plain sans face; the script faces
// that the module names for fallback take a face of that script.
struct Substitute {
    // The name is reported back to the caller as the face in use. The families are tried from left
    // to right, and a null ends the list early, so no family may stand after a null.
    std::u16string_view windowsFace;
    std::array<const char*, 3> families;
};

// FindSubstitute takes the first row whose name is equal, so a second row for the same name would
// have no effect. ListFaceNames also gives the names in this order.
constexpr Substitute kSubstitutes[] = {
    {u"Arial", {"Liberation Sans", "Arimo", "DejaVu Sans"}},
    {u"Arial Narrow", {"Liberation Sans Narrow", "Liberation Sans", "DejaVu Sans Condensed"}},
    {u"Times New Roman", {"Liberation Serif", "Tinos", "DejaVu Serif"}},
    {u"Times", {"Liberation Serif", "Tinos", "DejaVu Serif"}},
    {u"Courier New", {"Liberation Mono", "Cousine", "DejaVu Sans Mono"}},
    {u"Courier", {"Liberation Mono", "Cousine", "DejaVu Sans Mono"}},
    {u"System", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {u"MS Sans Serif", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {u"Microsoft Sans Serif", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {u"MS Shell Dlg", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {u"MS Shell Dlg 2", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {u"Tahoma", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {u"Segoe UI", {"Liberation Sans", "DejaVu Sans", nullptr}},
    {u"Lucida Sans Unicode", {"DejaVu Sans", "Noto Sans", nullptr}},
    {u"Mangal", {"Noto Sans Devanagari", nullptr, nullptr}},
    {u"David", {"Noto Sans Hebrew", "DejaVu Sans", nullptr}},
    {u"Latha", {"Noto Sans Tamil", nullptr, nullptr}},
    {u"Vrinda", {"Noto Sans Bengali", nullptr, nullptr}},
    {u"Gautami", {"Noto Sans Telugu", nullptr, nullptr}},
    {u"Tunga", {"Noto Sans Kannada", nullptr, nullptr}},
    {u"Shruti", {"Noto Sans Gujarati", nullptr, nullptr}},
    {u"Raavi", {"Noto Sans Gurmukhi", nullptr, nullptr}},
    {u"Sylfaen", {"Noto Serif Armenian", "Noto Serif Georgian", nullptr}},
    {u"SimSun", {"Noto Serif CJK SC", "Noto Sans CJK SC", nullptr}},
    {u"PMingLiU", {"Noto Serif CJK TC", "Noto Sans CJK TC", nullptr}},
    {u"MS PGothic", {"Noto Sans CJK JP", nullptr, nullptr}},
    {u"Gulim", {"Noto Sans CJK KR", nullptr, nullptr}},
};

// The mutex is not recursive. A helper called under it must not take it again, nor call
// ResolveFace, ListFaceNames, bIsFaceAvailable or ResolveFallbackFace, or the thread would lock
// itself out.
std::mutex& FontconfigLock() {
    static std::mutex lock;
    return lock;
}

// The initialiser of the static runs once, on the first call, so fontconfig is loaded only when a
// font is first looked up. Later calls return the same configuration pointer.
FcConfig* Config() {
    static FcConfig* config = [] {
        FcInit();
        // Frees fontconfig's own configuration at exit, so leak checkers see none of it.
        std::atexit(FcFini);
        return FcConfigGetCurrent();
    }();
    return config;
}

// Patterns made here and patterns returned by a match are both owned by the caller, so both go
// into a PatternPtr. Strings and sets read out of a pattern belong to it and must not be freed or
// outlive it.
struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using PatternPtr = std::unique_ptr<FcPattern, PatternDeleter>;
struct CharSetDeleter {
    void operator()(FcCharSet* set) const { FcCharSetDestroy(set); }
};

// The result points into the static table, so it stays valid; null means that the name has no row.
const Substitute* FindSubstitute(std::u16string_view face) {
    for (const Substitute& substitute : kSubstitutes)
        if (bFaceNamesEqual(substitute.windowsFace, face)) return &substitute;
    return nullptr;
}

// Fontconfig has a weight scale of its own: an OpenType weight of 400 becomes 80 and 700 becomes
// 200. FaceFromMatch converts the other way before it compares.
int FcWeightFor(int weight) {
    return int(FcWeightFromOpenTypeDouble(double(weight)));
}

// Sets wishes and not filters: the match prefers this weight, slant and a scalable font, but may
// return something else. FaceFromMatch then works out what has to be imitated. A null family
// leaves the choice of family open.
PatternPtr MakePattern(const char* family, const FontRequest& request) {
    PatternPtr pattern(FcPatternCreate());
    if (family != nullptr)
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, FcWeightFor(request.EffectiveWeight()));
    // An upright request is stated too, so that an italic file of the same family does not match
    // equally well.
    FcPatternAddInteger(pattern.get(), FC_SLANT, request.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    return pattern;
}

// Both substitution steps must come before FcFontMatch: the first applies the rules of the
// configuration, the second fills in the properties still unset. They change the caller's pattern,
// so a pattern serves for one match.
PatternPtr Match(FcPattern* pattern) {
    FcConfigSubstitute(Config(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    return PatternPtr(FcFontMatch(Config(), pattern, &result));
}

// A font can carry several family names, for example one for each language, so all are compared
// until fontconfig reports no further value.
bool bHasFamily(FcPattern* match, std::u16string_view family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i)
        if (bFaceNamesEqual(Utf8ToUtf16(reinterpret_cast<const char*>(name)), family)) return true;
    return false;
}

// Accepts a null match and answers nothing, which lets ResolveFace pass on its last match
// unchecked. The file path is required; the other properties keep their defaults when absent.
// faceName stays empty here and is filled in by the caller, since the name to report depends on
// how the face was found.
std::optional<ResolvedFace> FaceFromMatch(FcPattern* match, const FontRequest& request) {
    FcChar8* file = nullptr;
    if (match == nullptr || FcPatternGetString(match, FC_FILE, 0, &file) != FcResultMatch)
        return std::nullopt;
    ResolvedFace face;
    face.file = reinterpret_cast<const char*>(file);
    FcPatternGetInteger(match, FC_INDEX, 0, &face.index);
    FcChar8* family = nullptr;
    if (FcPatternGetString(match, FC_FAMILY, 0, &family) == FcResultMatch)
        face.fileFamily = reinterpret_cast<const char*>(family);
    // A file that states no weight or slant counts as regular and upright.
    int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(match, FC_SLANT, 0, &slant);
    // Bold is imitated only when the request reaches the threshold and the file found does not. A
    // file that is already bold must not be thickened again.
    face.syntheticBold = request.EffectiveWeight() >= kBoldThreshold &&
                         FcWeightToOpenTypeDouble(weight) < kBoldThreshold;
    // An oblique file counts as slanted enough, so only an upright one is slanted artificially.
    face.syntheticItalic = request.italic && slant == FC_SLANT_ROMAN;
    return face;
}

// The installed file for one of `families` (an exact family match), or nothing.
std::optional<ResolvedFace> MatchExact(const char* family, const FontRequest& request) {
    PatternPtr pattern = MakePattern(family, request);
    PatternPtr match = Match(pattern.get());
    // Without this check a family that is not installed would seem present, because the match
    // gives the nearest font. The next candidate in the substitute's list would then never be
    // tried.
    if (!match || !bHasFamily(match.get(), Utf8ToUtf16(family))) return std::nullopt;
    return FaceFromMatch(match.get(), request);
}

// A name with a row in the table is settled by that row alone: when none of its families is
// installed the answer is nothing, and the direct lookup below is not tried. Other names are
// looked up as they are.
std::optional<ResolvedFace> ResolveNamed(std::u16string_view face, const FontRequest& request) {
    if (const Substitute* substitute = FindSubstitute(face)) {
        for (const char* family : substitute->families) {
            if (family == nullptr) break;
            if (auto resolved = MatchExact(family, request)) {
                // Reports the Windows name and not that of the file: a request for "Arial" met by
                // "Liberation Sans" still answers "Arial", while fileFamily keeps the real one.
                resolved->faceName = substitute->windowsFace;
                return resolved;
            }
        }
        return std::nullopt;
    }
    std::string family = Utf16ToUtf8(face);
    PatternPtr pattern = MakePattern(family.c_str(), request);
    PatternPtr match = Match(pattern.get());
    if (!match || !bHasFamily(match.get(), face)) return std::nullopt;
    auto resolved = FaceFromMatch(match.get(), request);
    if (resolved) {
        // The name as the font spells it, whatever case the caller used.
        FcChar8* name = nullptr;
        // bHasFamily has just found an equal name among these values, so the search ends on one of
        // them.
        for (int i = 0; FcPatternGetString(match.get(), FC_FAMILY, i, &name) == FcResultMatch;
             ++i) {
            std::u16string candidate = Utf8ToUtf16(reinterpret_cast<const char*>(name));
            if (bFaceNamesEqual(candidate, face)) {
                resolved->faceName = candidate;
                break;
            }
        }
    }
    return resolved;
}

// Null means that the character set does not single out a language, and ResolveFace then skips its
// search by language.
const char* LangForCharset(uint8_t charSet) {
    switch (charSet) {
        case 128:
            return "ja";  // SHIFTJIS_CHARSET
        case 129:
            return "ko";  // HANGUL_CHARSET
        case 134:
            return "zh-cn";  // GB2312_CHARSET
        case 136:
            return "zh-tw";  // CHINESEBIG5_CHARSET
        case 161:
            return "el";  // GREEK_CHARSET
        case 162:
            return "tr";  // TURKISH_CHARSET
        case 177:
            return "he";  // HEBREW_CHARSET
        case 178:
            return "ar";  // ARABIC_CHARSET
        case 186:
            return "lt";  // BALTIC_CHARSET
        case 204:
            return "ru";  // RUSSIAN_CHARSET
        case 222:
            return "th";  // THAI_CHARSET
        case 238:
            return "pl";  // EASTEUROPE_CHARSET
        default:
            return nullptr;
    }
}

// The low two bits hold the pitch and the high four the family. Fixed pitch is tested first, so
// 0x11, a roman family with fixed pitch, gives "monospace", while 0x12 gives "serif".
const char* GenericFamilyFor(uint8_t pitchAndFamily) {
    uint8_t family = pitchAndFamily & 0xF0;
    if (family == FF_MODERN || (pitchAndFamily & 0x03) == FIXED_PITCH) return "monospace";
    if (family == FF_ROMAN) return "serif";
    return "sans-serif";
}

}  // namespace

// Makes the same tests in the same order as GenericFamilyFor. Keep the two in step, because
// ResolveFace uses one and then the other as fallbacks for the same request. It does not touch
// fontconfig and needs no lock.
std::u16string_view DefaultFaceFor(uint8_t pitchAndFamily) {
    uint8_t family = pitchAndFamily & 0xF0;
    if (family == FF_MODERN || (pitchAndFamily & 0x03) == FIXED_PITCH) return u"Courier New";
    if (family == FF_ROMAN) return u"Times New Roman";
    return u"Arial";
}

std::optional<ResolvedFace> ResolveFace(const FontRequest& request) {
    std::lock_guard<std::mutex> guard(FontconfigLock());
    if (!request.face.empty()) {
        if (auto resolved = ResolveNamed(request.face, request)) return resolved;
    }
    // Not installed: a face of the character set asked for, else the default face.
    if (const char* lang = LangForCharset(request.charSet)) {
        // The generic family keeps the fallback close to the requested style, while the language
        // steers it towards a font with the right letters.
        PatternPtr pattern = MakePattern(GenericFamilyFor(request.pitchAndFamily), request);
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang));
        PatternPtr match = Match(pattern.get());
        FcLangSet* langs = nullptr;
        // The language is only a wish in the match, so the font found is asked whether it has it.
        // Only an exact answer counts: a font that covers "zh-cn" but not "zh-tw" is refused for
        // character set 136.
        if (match && FcPatternGetLangSet(match.get(), FC_LANG, 0, &langs) == FcResultMatch &&
            FcLangSetHasLang(langs, reinterpret_cast<const FcChar8*>(lang)) == FcLangEqual) {
            auto resolved = FaceFromMatch(match.get(), request);
            if (resolved) {
                resolved->faceName = Utf8ToUtf16(resolved->fileFamily);
                // An empty face name asked for nothing in particular, so whatever is chosen does
                // not count as a substitute.
                resolved->substituted = !request.face.empty();
                return resolved;
            }
        }
    }
    std::u16string_view fallback = DefaultFaceFor(request.pitchAndFamily);
    auto resolved = ResolveNamed(fallback, request);
    // The last resort takes the nearest font without checking its family, so it yields nothing
    // only when no match with a file exists.
    if (!resolved) {
        PatternPtr pattern = MakePattern(GenericFamilyFor(request.pitchAndFamily), request);
        PatternPtr match = Match(pattern.get());
        resolved = FaceFromMatch(match.get(), request);
        if (resolved) resolved->faceName = Utf8ToUtf16(resolved->fileFamily);
    }
    if (resolved) resolved->substituted = !request.face.empty();
    return resolved;
}

// The Windows names go in first and the installed families after them. When both hold an equal
// name, the earlier spelling stays.
std::vector<std::u16string> ListFaceNames() {
    std::vector<std::u16string> names;
    auto add = [&names](std::u16string name) {
        for (const std::u16string& known : names)
            if (bFaceNamesEqual(known, name)) return;
        names.push_back(std::move(name));
    };
    std::lock_guard<std::mutex> guard(FontconfigLock());
    // The default request is enough, since whether ResolveNamed succeeds depends on the family and
    // not on weight or slant.
    FontRequest request;
    for (const Substitute& substitute : kSubstitutes)
        if (ResolveNamed(substitute.windowsFace, request))
            add(std::u16string(substitute.windowsFace));
    PatternPtr pattern(FcPatternCreate());
    FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue);
    // Only the family is asked for, so the listed patterns carry no other property. The object set
    // can be destroyed once the list is made.
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, nullptr);
    FcFontSet* set = FcFontList(Config(), pattern.get(), objects);
    FcObjectSetDestroy(objects);
    std::vector<std::u16string> installed;
    for (int i = 0; set != nullptr && i < set->nfont; ++i) {
        FcChar8* family = nullptr;
        // Takes the first family name of each font only; its other names are not listed, though
        // ResolveNamed would accept them.
        if (FcPatternGetString(set->fonts[i], FC_FAMILY, 0, &family) == FcResultMatch)
            installed.push_back(Utf8ToUtf16(reinterpret_cast<const char*>(family)));
    }
    if (set != nullptr) FcFontSetDestroy(set);
    // Fontconfig promises no order for its list, so sorting is what makes the result stable.
    std::sort(installed.begin(), installed.end());
    for (std::u16string& name : installed)
        add(std::move(name));
    return names;
}

// An empty name is refused before fontconfig is asked.
bool bIsFaceAvailable(std::u16string_view face) {
    if (face.empty()) return false;
    FontRequest request;
    std::lock_guard<std::mutex> guard(FontconfigLock());
    return ResolveNamed(face, request).has_value();
}

std::optional<ResolvedFace> ResolveFallbackFace(char32_t codePoint, const std::string& lang,
                                                const FontRequest& request) {
    std::lock_guard<std::mutex> guard(FontconfigLock());
    PatternPtr pattern = MakePattern(GenericFamilyFor(request.pitchAndFamily), request);
    // The pattern keeps its own reference to the set, so this one can be released on return.
    std::unique_ptr<FcCharSet, CharSetDeleter> set(FcCharSetCreate());
    FcCharSetAddChar(set.get(), codePoint);
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, set.get());
    if (!lang.empty())
        FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>(lang.c_str()));
    PatternPtr match = Match(pattern.get());
    FcCharSet* matchSet = nullptr;
    // The character is only a wish in the match, and the nearest font may lack it. Without this
    // check the caller would get a face that still cannot show the text.
    if (!match || FcPatternGetCharSet(match.get(), FC_CHARSET, 0, &matchSet) != FcResultMatch ||
        !FcCharSetHasChar(matchSet, codePoint))
        return std::nullopt;
    auto resolved = FaceFromMatch(match.get(), request);
    if (resolved) resolved->faceName = Utf8ToUtf16(resolved->fileFamily);
    return resolved;
}

}  // namespace qx::fonts
