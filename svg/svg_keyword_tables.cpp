/*
 * Turns SVG words into codes: element names into handlers, filter element names into primitives,
 * colour keywords into packed colours. The constant tables are the source; one shared object loads
 * them into keyword maps when it is first requested, with a separate map for each pass, so that a
 * name can be known to one pass and unknown to another. Lookups go through that object and report
 * whether the word was found. It is built under the module lock and lives until the clean-up
 * function deletes it.
 */
#include "svg/svg_keyword_tables.h"

#include <memory>
#include <new>
#include <utility>

#include "vm/module_lock.h"

namespace {

using H = ESvgElementHandler;

// Element, then its handler in the draw, definitions, bounds and clip-outline passes (a
// zero handler: no entry in that table).
struct SElementEntry {
    const char* name;
    bool draw;
    bool definitions;
    bool bounds;
    bool clipOutline;
    // The same code is stored for each pass the row enables; the caller knows the pass from the
    // lookup it made.
    H handler;
};

// The "defs" row puts its name in the definitions map alone, so a draw lookup does not find it,
// while "g" is enabled four times and gives kGroup from each map. A true flag makes that pass
// receive the code, so the pass has to handle it before the flag is set.
constexpr SElementEntry kElements[] = {
    {"svg", true, true, false, false, H::kSvg},
    {"g", true, true, true, true, H::kGroup},
    {"defs", false, true, false, false, H::kDefs},
    {"switch", true, false, false, false, H::kSwitch},
    {"use", true, false, true, true, H::kUse},
    {"rect", true, false, true, true, H::kRect},
    {"line", true, false, true, true, H::kLine},
    {"circle", true, false, true, true, H::kCircle},
    {"ellipse", true, false, true, true, H::kEllipse},
    {"polyline", true, false, true, true, H::kPolyline},
    {"polygon", true, false, true, true, H::kPolygon},
    {"path", true, false, true, true, H::kPath},
    {"image", true, false, true, true, H::kImage},
    {"text", true, true, false, false, H::kText},
    {"font-face", true, false, false, false, H::kFontFace},
    {"linearGradient", false, true, false, false, H::kLinearGradient},
    {"radialGradient", false, true, false, false, H::kRadialGradient},
    {"style", false, true, false, false, H::kStyle},
};

using F = ESvgFilterPrimitive;
// A filter element not listed here, such as feTile, is reported as not found.
constexpr struct {
    const char* name;
    F primitive;
} kFilterPrimitives[] = {
    {"feGaussianBlur", F::kGaussianBlur},
    {"feFlood", F::kFlood},
    {"feMerge", F::kMerge},
    {"feColorMatrix", F::kColorMatrix},
    {"feBlend", F::kBlend},
    {"feOffset", F::kOffset},
    {"feComposite", F::kComposite},
    {"feComponentTransfer", F::kComponentTransfer},
    {"feDisplacementMap", F::kDisplacementMap},
    {"feImage", F::kImage},
};

// Red is in the low byte, then green, then blue, the reverse of CSS hexadecimal notation: Tomato,
// #FF6347 in CSS, is 0x4763FF here. A value copied straight from CSS would swap red and blue, and
// a grey such as 0x808080 would not show the mistake.
constexpr struct {
    const char* name;
    uint32_t colour;
} kColours[] = {
    {"AliceBlue", 0xFFF8F0},
    {"AntiqueWhite", 0xD7EBFA},
    {"Aqua", 0xFFFF00},
    {"Aquamarine", 0xD4FF7F},
    {"Azure", 0xFFFFF0},
    {"Beige", 0xDCF5F5},
    {"Bisque", 0xC4E4FF},
    {"Black", 0x000000},
    {"BlanchedAlmond", 0xCDEBFF},
    {"Blue", 0xFF0000},
    {"BlueViolet", 0xE22B8A},
    {"Brown", 0x2A2AA5},
    {"BurlyWood", 0x87B8DE},
    {"CadetBlue", 0xA09E5F},
    {"Chartreuse", 0x00FF7F},
    {"Chocolate", 0x1E69D2},
    {"Coral", 0x507FFF},
    {"CornflowerBlue", 0xED9564},
    {"Cornsilk", 0xDCF8FF},
    {"Crimson", 0x3C14DC},
    {"Cyan", 0xFFFF00},
    {"DarkBlue", 0x8B0000},
    {"DarkCyan", 0x8B8B00},
    {"DarkGoldenRod", 0x0B86B8},
    {"DarkGray", 0xA9A9A9},
    {"DarkGreen", 0x006400},
    {"DarkKhaki", 0x6BB7BD},
    {"DarkMagenta", 0x8B008B},
    {"DarkOliveGreen", 0x2F6B55},
    {"DarkOrange", 0x008CFF},
    {"DarkOrchid", 0xCC3299},
    {"DarkRed", 0x00008B},
    {"DarkSalmon", 0x7A96E9},
    {"DarkSeaGreen", 0x8FBC8F},
    {"DarkSlateBlue", 0x8B3D48},
    {"DarkSlateGray", 0x4F4F2F},
    {"DarkTurquoise", 0xD1CE00},
    {"DarkViolet", 0xD30094},
    {"DeepPink", 0x9314FF},
    {"DeepSkyBlue", 0xFFBF00},
    {"DimGray", 0x696969},
    {"DodgerBlue", 0xFF901E},
    {"FireBrick", 0x2222B2},
    {"FloralWhite", 0xF0FAFF},
    {"ForestGreen", 0x228B22},
    {"Fuchsia", 0xFF00FF},
    {"Gainsboro", 0xDCDCDC},
    {"GhostWhite", 0xFFF8F8},
    {"Gold", 0x00D7FF},
    {"GoldenRod", 0x20A5DA},
    {"Gray", 0x808080},
    {"Green", 0x008000},
    {"GreenYellow", 0x2FFFAD},
    {"HoneyDew", 0xF0FFF0},
    {"HotPink", 0xB469FF},
    {"IndianRed", 0x5C5CCD},
    {"Indigo", 0x82004B},
    {"Ivory", 0xF0FFFF},
    {"Khaki", 0x8CE6F0},
    {"Lavender", 0xFAE6E6},
    {"LavenderBlush", 0xF5F0FF},
    {"LawnGreen", 0x00FC7C},
    {"LemonChiffon", 0xCDFAFF},
    {"LightBlue", 0xE6D8AD},
    {"LightCoral", 0x8080F0},
    {"LightCyan", 0xFFFFE0},
    {"LightGoldenRodYellow", 0xD2FAFA},
    {"LightGray", 0xD3D3D3},
    {"LightGreen", 0x90EE90},
    {"LightPink", 0xC1B6FF},
    {"LightSalmon", 0x7AA0FF},
    {"LightSeaGreen", 0xAAB220},
    {"LightSkyBlue", 0xFACE87},
    {"LightSlateGray", 0x998877},
    {"LightSteelBlue", 0xDEC4B0},
    {"LightYellow", 0xE0FFFF},
    {"Lime", 0x00FF00},
    {"LimeGreen", 0x32CD32},
    {"Linen", 0xE6F0FA},
    {"Magenta", 0xFF00FF},
    {"Maroon", 0x000080},
    {"MediumAquaMarine", 0xAACD66},
    {"MediumBlue", 0xCD0000},
    {"MediumOrchid", 0xD355BA},
    {"MediumPurple", 0xDB7093},
    {"MediumSeaGreen", 0x71B33C},
    {"MediumSlateBlue", 0xEE687B},
    {"MediumSpringGreen", 0x9AFA00},
    {"MediumTurquoise", 0xCCD148},
    {"MediumVioletRed", 0x8515C7},
    {"MidnightBlue", 0x701919},
    {"MintCream", 0xFAFFF5},
    {"MistyRose", 0xE1E4FF},
    {"Moccasin", 0xB5E4FF},
    {"NavajoWhite", 0xADDEFF},
    {"Navy", 0x800000},
    {"OldLace", 0xE6F5FD},
    {"Olive", 0x008080},
    {"OliveDrab", 0x238E6B},
    {"Orange", 0x00A5FF},
    {"OrangeRed", 0x0045FF},
    {"Orchid", 0xD670DA},
    {"PaleGoldenRod", 0xAAE8EE},
    {"PaleGreen", 0x98FB98},
    {"PaleTurquoise", 0xEEEEAF},
    {"PaleVioletRed", 0x9370DB},
    {"PapayaWhip", 0xD5EFFF},
    {"PeachPuff", 0xB9DAFF},
    {"Peru", 0x3F85CD},
    {"Pink", 0xCBC0FF},
    {"Plum", 0xDDA0DD},
    {"PowderBlue", 0xE6E0B0},
    {"Purple", 0x800080},
    {"RebeccaPurple", 0x993366},
    {"Red", 0x0000FF},
    {"RosyBrown", 0x8F8FBC},
    {"RoyalBlue", 0xE16941},
    {"SaddleBrown", 0x13458B},
    {"Salmon", 0x7280FA},
    {"SandyBrown", 0x60A4F4},
    {"SeaGreen", 0x578B2E},
    {"SeaShell", 0xEEF5FF},
    {"Sienna", 0x2D52A0},
    {"Silver", 0xC0C0C0},
    {"SkyBlue", 0xEBCE87},
    {"SlateBlue", 0xCD5A6A},
    {"SlateGray", 0x908070},
    {"Snow", 0xFAFAFF},
    {"SpringGreen", 0x7FFF00},
    {"SteelBlue", 0xB48246},
    {"Tan", 0x8CB4D2},
    {"Teal", 0x808000},
    {"Thistle", 0xD8BFD8},
    {"Tomato", 0x4763FF},
    {"Turquoise", 0xD0E040},
    {"Violet", 0xEE82EE},
    {"Wheat", 0xB3DEF5},
    {"White", 0xFFFFFF},
    {"WhiteSmoke", 0xF5F5F5},
    {"Yellow", 0x00FFFF},
    {"YellowGreen", 0x32CD9A},
    // The "grey" spellings of the same colours.
    {"DarkGrey", 0xA9A9A9},
    {"DarkSlateGrey", 0x4F4F2F},
    {"DimGrey", 0x696969},
    {"Grey", 0x808080},
    {"LightGrey", 0xD3D3D3},
    {"LightSlateGrey", 0x998877},
    {"SlateGrey", 0x908070},
};

// Plain pointer: no static destructor may run before the unload clean-up deletes it.
CSvgKeywordTables* gpSvgKeywordTables = nullptr;

// Shared by the typed lookups: the maps hold plain integers, and T restores the enum or colour
// type. The output is written only when the word is found, so a caller's preset value survives a
// miss. A null output is allowed and makes the call a test for presence.
template <typename T>
bool bFind(const CXKeywordMap& map, const char* name, T* out) {
    uintptr_t value = 0;
    if (!map.bFind(name, &value)) return false;
    if (out != nullptr) *out = static_cast<T>(value);
    return true;
}

}  // namespace

CSvgKeywordTables::CSvgKeywordTables() {
    // A failed add does not stop the loading: the remaining words are still tried, and m_bComplete
    // records that something is missing.
    auto add = [this](CXKeywordMap& map, const char* name, uintptr_t value) {
        if (!map.bAdd(name, value)) m_bComplete = false;
    };
    for (const auto& e : kElements) {
        const auto value = static_cast<uintptr_t>(e.handler);
        if (e.draw) add(m_draw, e.name, value);
        if (e.definitions) add(m_definitions, e.name, value);
        if (e.bounds) add(m_bounds, e.name, value);
        if (e.clipOutline) add(m_clipOutlines, e.name, value);
    }
    for (const auto& f : kFilterPrimitives)
        add(m_filters, f.name, static_cast<uintptr_t>(f.primitive));
    // Colours use at most 24 bits, so they pass through uintptr_t and back to uint32_t unchanged.
    for (const auto& c : kColours)
        add(m_colours, c.name, c.colour);
}

bool CSvgKeywordTables::bFindDrawHandler(const char* element, ESvgElementHandler* handler) const {
    return bFind(m_draw, element, handler);
}

bool CSvgKeywordTables::bFindDefinitionsHandler(const char* element,
                                                ESvgElementHandler* handler) const {
    return bFind(m_definitions, element, handler);
}

bool CSvgKeywordTables::bFindFilterPrimitive(const char* name,
                                             ESvgFilterPrimitive* primitive) const {
    return bFind(m_filters, name, primitive);
}

bool CSvgKeywordTables::bFindBoundsHandler(const char* element, ESvgElementHandler* handler) const {
    return bFind(m_bounds, element, handler);
}

bool CSvgKeywordTables::bFindClipOutlineHandler(const char* element,
                                                ESvgElementHandler* handler) const {
    return bFind(m_clipOutlines, element, handler);
}

// Black is stored as 0, so only the return value tells a found colour from an unknown keyword.
bool CSvgKeywordTables::bFindColour(const char* keyword, uint32_t* colour) const {
    return bFind(m_colours, keyword, colour);
}

// The lock covers both the test and the construction, so two threads asking at once cannot build
// two objects. It is released on return, before the caller does any lookup; the maps are filled in
// the constructor, and the pointer handed out is const.
const CSvgKeywordTables* pGetSVGKeywordTables() {
    CModuleLock lock;
    if (gpSvgKeywordTables == nullptr) {
        // When memory runs out the pointer stays null: the caller gets null and must check for it,
        // and the next call tries again.
        try {
            gpSvgKeywordTables = std::make_unique<CSvgKeywordTables>().release();
        } catch (const std::bad_alloc&) {
        }
    }
    return gpSvgKeywordTables;
}

// The global is cleared before the object is destroyed at the end of the scope, so a second call
// finds null and does nothing, and a later request builds a new object. No lock is taken here, and
// pointers handed out earlier become invalid, so no thread may still be using the tables or asking
// for them.
void DeleteSvgKeywordTables() {
    std::unique_ptr<CSvgKeywordTables> owned(std::exchange(gpSvgKeywordTables, nullptr));
}
