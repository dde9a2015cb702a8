/*
 * Turns one line of UTF-16 text into positioned glyphs. Analyse decodes the text to code points
 * and gives each a level and a script; ItemizeText and ShapeText both start from it. ShapeText
 * then picks a face per code point, joins equal neighbours into runs, puts the runs in visual
 * order and shapes them one by one into a single glyph list. ItemizeText stops at level and
 * script, so that a caller can choose faces itself and pass each stretch to ShapeRun. Positions
 * are UTF-16 units at the interface but code point indexes inside the analysis.
 */
#include "platform/fonts/text_shaper.h"

#include <fribidi.h>
#include <hb.h>

#include <algorithm>

#include "platform/fonts/text_utf.h"

namespace qx::fonts {
namespace {

// Links a code point back to its place in the text: "A", U+1F600, "B" have the units 0, 1 and 3,
// so a code point index is not a text index.
struct CodePoint {
    char32_t value;
    size_t unit;   // index of its first UTF-16 unit
    size_t units;  // 1 or 2
};

// Neighbouring code points that share level, script and face. Reordering moves whole runs; start
// and end keep pointing into the logical text.
struct Run {
    size_t start = 0;  // UTF-16 units
    size_t end = 0;
    uint8_t level = 0;
    hb_script_t script = HB_SCRIPT_COMMON;
    std::shared_ptr<CSizedFont> font;
};

// Common, inherited and unknown count as simple too, so a text of digits alone follows the
// ligature option.
bool bSimpleScript(hb_script_t script) {
    return script == HB_SCRIPT_LATIN || script == HB_SCRIPT_GREEK || script == HB_SCRIPT_CYRILLIC ||
           script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
           script == HB_SCRIPT_UNKNOWN;
}

// A coarse test by range that also catches the embedding and isolate controls and the
// right-to-left mark. A needless hit costs only a FriBidi pass, while a missed character would
// stay at level 0 in a left-to-right paragraph.
bool bMaybeRightToLeft(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) ||
           (c >= 0xFE70 && c <= 0xFEFF) || (c >= 0x10800 && c <= 0x10FFF) ||
           (c >= 0x1E800 && c <= 0x1EFFF) || (c >= 0x202A && c <= 0x202E) ||
           (c >= 0x2066 && c <= 0x2069) || c == 0x200F;
}

// One level per code point. The vector starts at the paragraph's own level, which is also the
// answer when FriBidi fails.
std::vector<uint8_t> BidiLevels(const std::vector<CodePoint>& points, bool rightToLeft) {
    std::vector<uint8_t> levels(points.size(), rightToLeft ? 1 : 0);
    bool any = std::any_of(points.begin(), points.end(),
                           [](const CodePoint& p) { return bMaybeRightToLeft(p.value); });
    // A right-to-left paragraph needs the full algorithm even for plain Latin text, since "abc"
    // gets level 2 there and not 1.
    if (!any && !rightToLeft) return levels;
    std::vector<FriBidiChar> chars(points.size());
    for (size_t i = 0; i < points.size(); ++i)
        chars[i] = points[i].value;
    std::vector<FriBidiCharType> types(points.size());
    std::vector<FriBidiBracketType> brackets(points.size());
    std::vector<FriBidiLevel> bidiLevels(points.size());
    auto length = FriBidiStrIndex(points.size());
    fribidi_get_bidi_types(chars.data(), length, types.data());
    fribidi_get_bracket_types(chars.data(), length, types.data(), brackets.data());
    FriBidiParType direction = rightToLeft ? FRIBIDI_PAR_RTL : FRIBIDI_PAR_LTR;
    // FriBidi returns the highest level plus one, so 0 can only mean failure.
    if (fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), length, &direction,
                                            bidiLevels.data()) == 0)
        return levels;
    for (size_t i = 0; i < points.size(); ++i)
        levels[i] = uint8_t(bidiLevels[i]);
    return levels;
}

// Runs in visual order: higher levels reversed first (rule L2 of the bidirectional algorithm).
void ReorderRuns(std::vector<Run>* runs) {
    if (runs->empty()) return;
    // With no odd level lowestOdd stays 255, the loop below does not run and the logical order
    // stands.
    uint8_t highest = 0, lowestOdd = 255;
    for (const Run& run : *runs) {
        highest = std::max(highest, run.level);
        if (run.level & 1) lowestOdd = std::min(lowestOdd, run.level);
    }
    // Runs A B C D with levels 0 1 2 1: the pass for level 2 turns C alone, the pass for level 1
    // turns B C D into D C B, giving A D C B. Glyph order inside a run is left to HarfBuzz.
    for (int level = highest; level >= lowestOdd && level > 0; --level) {
        for (size_t i = 0; i < runs->size();) {
            if ((*runs)[i].level < level) {
                ++i;
                continue;
            }
            size_t j = i;
            while (j < runs->size() && (*runs)[j].level >= level)
                ++j;
            std::reverse(runs->begin() + std::ptrdiff_t(i), runs->begin() + std::ptrdiff_t(j));
            i = j;
        }
    }
}

// The fontconfig language tag that steers fallback for a script (empty when none is needed).
std::string FallbackLangFor(hb_script_t script, uint8_t charSet) {
    // Han characters serve several languages, so there the charset decides, with zh-cn for
    // charsets not listed. The other scripts ignore it.
    switch (script) {
        case HB_SCRIPT_HAN:
            if (charSet == 128) return "ja";
            if (charSet == 129) return "ko";
            if (charSet == 136) return "zh-tw";
            return "zh-cn";
        case HB_SCRIPT_HIRAGANA:
        case HB_SCRIPT_KATAKANA:
            return "ja";
        case HB_SCRIPT_HANGUL:
            return "ko";
        case HB_SCRIPT_ARABIC:
            return "ar";
        case HB_SCRIPT_HEBREW:
            return "he";
        case HB_SCRIPT_THAI:
            return "th";
        case HB_SCRIPT_DEVANAGARI:
            return "hi";
        default:
            return std::string();
    }
}

// Code points with their bidirectional levels and scripts (common and inherited characters
// take the script around them).
struct Analysis {
    // The three vectors run in parallel, one entry per code point.
    std::vector<CodePoint> points;
    std::vector<uint8_t> levels;
    std::vector<hb_script_t> scripts;
};

Analysis Analyse(std::u16string_view text, bool rightToLeft) {
    Analysis a;
    for (size_t i = 0; i < text.size();) {
        size_t units = 1;
        char32_t c = DecodeUtf16At(text, i, &units);
        a.points.push_back({c, i, units});
        i += units;
    }
    a.levels = BidiLevels(a.points, rightToLeft);
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();
    a.scripts.resize(a.points.size());
    // In "(a)" the closing bracket takes Latin from the letter before it on this forward pass. The
    // opening one has nothing before it and stays common until the backward pass below hands it
    // the script that follows. A text without any real script stays common throughout.
    hb_script_t last = HB_SCRIPT_COMMON;
    for (size_t i = 0; i < a.points.size(); ++i) {
        hb_script_t script = hb_unicode_script(unicode, a.points[i].value);
        if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
            script == HB_SCRIPT_UNKNOWN)
            script = last;
        a.scripts[i] = script;
        if (script != HB_SCRIPT_COMMON) last = script;
    }
    hb_script_t next = HB_SCRIPT_COMMON;
    for (size_t i = a.points.size(); i-- > 0;) {
        if (a.scripts[i] == HB_SCRIPT_COMMON)
            a.scripts[i] = next;
        else
            next = a.scripts[i];
    }
    return a;
}

}  // namespace

// The character's own script, with no regard to its neighbours, unlike the tags ItemizeText gives.
uint32_t ScriptTagOf(char32_t codePoint) {
    return uint32_t(hb_unicode_script(hb_unicode_funcs_get_default(), codePoint));
}

bool bSimpleScriptTag(uint32_t tag) {
    return bSimpleScript(hb_script_t(tag));
}

std::vector<TextItem> ItemizeText(std::u16string_view text, bool rightToLeft) {
    std::vector<TextItem> items;
    const Analysis a = Analyse(text, rightToLeft);
    for (size_t i = 0; i < a.points.size(); ++i) {
        // Ends fall after a whole code point, so an item cannot split a surrogate pair, and the
        // items cover the text without gaps.
        const size_t end = a.points[i].unit + a.points[i].units;
        const uint32_t tag = uint32_t(a.scripts[i]);
        if (!items.empty() && items.back().level == a.levels[i] && items.back().scriptTag == tag)
            items.back().end = end;
        else
            items.push_back({a.points[i].unit, end, a.levels[i], tag});
    }
    return items;
}

namespace {

// Appends the run's glyphs; the buffer is reused by callers that shape many runs.
void ShapeRunInto(hb_buffer_t* buffer, CSizedFont& face, std::u16string_view text, size_t start,
                  size_t end, uint32_t scriptTag, bool rightToLeft, const ShapeOptions& options,
                  std::vector<ShapedGlyph>* glyphs) {
    hb_buffer_clear_contents(buffer);
    // The whole text goes in with the run marked as a part of it: letters at the run's edges can
    // join according to their neighbours, and clusters come out as indexes into `text`.
    hb_buffer_add_utf16(buffer, reinterpret_cast<const uint16_t*>(text.data()), int(text.size()),
                        unsigned(start), int(end - start));
    const hb_script_t script = hb_script_t(scriptTag);
    hb_buffer_set_direction(buffer, rightToLeft ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
    hb_buffer_set_script(buffer, script);
    hb_buffer_set_language(buffer, hb_language_get_default());
    hb_buffer_guess_segment_properties(buffer);  // an invalid script: the text's own
    std::vector<hb_feature_t> features;
    // HarfBuzz kerns by default, so only switching it off needs a feature; the range 0 to ~0u
    // covers the whole buffer.
    if (!options.kerning) features.push_back({HB_TAG('k', 'e', 'r', 'n'), 0, 0, ~0u});
    // Other scripts keep their ligatures whatever the option says.
    if (!options.ligatures && bSimpleScript(script)) {
        features.push_back({HB_TAG('l', 'i', 'g', 'a'), 0, 0, ~0u});
        features.push_back({HB_TAG('c', 'l', 'i', 'g'), 0, 0, ~0u});
    }
    {
        // The lock covers fetching the HarfBuzz font and shaping with it. The results lie in the
        // caller's buffer and are read after it is released.
        std::lock_guard<std::mutex> guard(face.Lock());
        hb_shape(face.HbFont(), buffer, features.data(), unsigned(features.size()));
    }
    unsigned count = 0;
    hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer, &count);
    hb_glyph_position_t* positions = hb_buffer_get_glyph_positions(buffer, &count);
    const bool bold = face.Key().syntheticBold;
    for (unsigned g = 0; g < count; ++g) {
        ShapedGlyph glyph;
        glyph.font = &face;
        glyph.glyph = infos[g].codepoint;
        glyph.cluster = infos[g].cluster;
        // Rounds 1/64 pixel to the nearest whole pixel: 500 is 7.8 pixels, and (500 + 32) >> 6
        // gives 8. Offsets keep their fraction.
        glyph.advance = (positions[g].x_advance + 32) >> 6;
        // Synthetic bold widens a glyph by one pixel; marks with no advance stay at 0 and do not
        // push the text apart.
        if (bold && glyph.advance > 0) glyph.advance += 1;
        glyph.xOffset = positions[g].x_offset / 64.0;
        // HarfBuzz counts y upwards, ShapedGlyph downwards.
        glyph.yOffset = -positions[g].y_offset / 64.0;
        glyph.rightToLeft = rightToLeft;
        glyphs->push_back(glyph);
    }
}

}  // namespace

std::vector<ShapedGlyph> ShapeRun(CSizedFont& face, std::u16string_view text, size_t start,
                                  size_t end, uint32_t scriptTag, bool rightToLeft,
                                  const ShapeOptions& options) {
    // The glyphs point to `face` without owning it, so the caller must keep it alive while using
    // them.
    std::vector<ShapedGlyph> glyphs;
    hb_buffer_t* buffer = hb_buffer_create();
    ShapeRunInto(buffer, face, text, start, end, scriptTag, rightToLeft, options, &glyphs);
    hb_buffer_destroy(buffer);
    return glyphs;
}

ShapedText ShapeText(const CFont& font, std::u16string_view text, const ShapeOptions& options) {
    ShapedText shaped;
    shaped.unitAdvances.assign(text.size(), 0);
    shaped.levels.assign(text.size(), options.rightToLeft ? 1 : 0);
    if (text.empty()) return shaped;

    const Analysis analysis = Analyse(text, options.rightToLeft);
    const std::vector<CodePoint>& points = analysis.points;
    const std::vector<uint8_t>& levels = analysis.levels;
    const std::vector<hb_script_t>& scripts = analysis.scripts;
    hb_unicode_funcs_t* unicode = hb_unicode_funcs_get_default();

    // Fonts: the primary face where it has the glyph; marks and neutral characters stay with
    // the face before them when it has them too.
    std::shared_ptr<CSizedFont> primary = font.pPrimary();
    std::vector<std::shared_ptr<CSizedFont>> faces(points.size());
    for (size_t i = 0; i < points.size(); ++i) {
        char32_t c = points[i].value;
        hb_script_t own = hb_unicode_script(unicode, c);
        bool neutral = own == HB_SCRIPT_COMMON || own == HB_SCRIPT_INHERITED;
        // A neutral character leaves the primary face only to follow a fallback face, which keeps
        // a mark in one run with its base letter.
        if (neutral && i > 0 && faces[i - 1] != primary && faces[i - 1]->bHasGlyph(c)) {
            faces[i] = faces[i - 1];
        } else if (primary->bHasGlyph(c) || c < 0x20 || (c >= 0x200B && c <= 0x200F)) {
            // Control and zero-width characters take the primary face even without a glyph, so
            // they start no fallback search.
            faces[i] = primary;
        } else {
            // The resolved script is used here, not the character's own, so punctuation beside Han
            // text asks for the Han language.
            faces[i] = font.pFallbackFor(c, FallbackLangFor(scripts[i], font.Request().charSet));
            // With no fallback found, the primary face shows its glyph for missing characters.
            if (!faces[i]) faces[i] = primary;
        }
    }

    std::vector<Run> runs;
    for (size_t i = 0; i < points.size(); ++i) {
        size_t unit = points[i].unit;
        // Both units of a surrogate pair get the level.
        for (size_t u = unit; u < unit + points[i].units; ++u)
            shaped.levels[u] = levels[i];
        if (levels[i] & 1) shaped.hasRightToLeft = true;
        if (!runs.empty() && runs.back().level == levels[i] && runs.back().script == scripts[i] &&
            runs.back().font == faces[i]) {
            runs.back().end = unit + points[i].units;
        } else {
            runs.push_back({unit, unit + points[i].units, levels[i], scripts[i], faces[i]});
        }
    }
    ReorderRuns(&runs);

    hb_buffer_t* buffer = hb_buffer_create();
    for (const Run& run : runs) {
        const bool rtl = (run.level & 1) != 0;
        // Marks where this run's glyphs begin in the shared list, so the loop below counts each
        // glyph once.
        const size_t first = shaped.glyphs.size();
        ShapeRunInto(buffer, *run.font, text, run.start, run.end, uint32_t(run.script), rtl,
                     options, &shaped.glyphs);
        for (size_t g = first; g < shaped.glyphs.size(); ++g) {
            const ShapedGlyph& glyph = shaped.glyphs[g];
            // Glyphs of one cluster add up on its first unit; a ligature of two letters leaves the
            // second letter's unit at 0.
            if (glyph.cluster < shaped.unitAdvances.size())
                shaped.unitAdvances[glyph.cluster] += glyph.advance;
            shaped.width += glyph.advance;
        }
        // Glyphs hold plain pointers to their faces, so each face used must be listed here once to
        // outlive `runs`.
        if (std::find(shaped.fonts.begin(), shaped.fonts.end(), run.font) == shaped.fonts.end())
            shaped.fonts.push_back(run.font);
    }
    hb_buffer_destroy(buffer);
    return shaped;
}

}  // namespace qx::fonts
