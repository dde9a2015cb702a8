/*
 * Ties the opaque values of the item calls to the engine's own objects. A cache slot is filled
 * once from the DC's selected font and from then on answers without the DC. Script numbers go out
 * through eScript and come back as HarfBuzz tags when an item is shaped. The script functions
 * index one shared table, so stored numbers hold only while its order stays the same.
 */
#include "platform/usp/script_cache.h"

#include <hb.h>

#include "platform/win32/gdi_text_context.h"

namespace qx::usp {
namespace {

struct ScriptEntry {
    hb_script_t script;
    bool complex;
};

// Numbers are positions in this table plus one; scripts not listed share the last number.
constexpr ScriptEntry kScripts[] = {
    {HB_SCRIPT_LATIN, false},    {HB_SCRIPT_GREEK, false},    {HB_SCRIPT_CYRILLIC, false},
    {HB_SCRIPT_ARMENIAN, false}, {HB_SCRIPT_HEBREW, true},    {HB_SCRIPT_ARABIC, true},
    {HB_SCRIPT_SYRIAC, true},    {HB_SCRIPT_THAANA, true},    {HB_SCRIPT_DEVANAGARI, true},
    {HB_SCRIPT_BENGALI, true},   {HB_SCRIPT_GURMUKHI, true},  {HB_SCRIPT_GUJARATI, true},
    {HB_SCRIPT_ORIYA, true},     {HB_SCRIPT_TAMIL, true},     {HB_SCRIPT_TELUGU, true},
    {HB_SCRIPT_KANNADA, true},   {HB_SCRIPT_MALAYALAM, true}, {HB_SCRIPT_SINHALA, true},
    {HB_SCRIPT_THAI, true},      {HB_SCRIPT_LAO, true},       {HB_SCRIPT_TIBETAN, true},
    {HB_SCRIPT_MYANMAR, true},   {HB_SCRIPT_GEORGIAN, false}, {HB_SCRIPT_HANGUL, false},
    {HB_SCRIPT_ETHIOPIC, false}, {HB_SCRIPT_CHEROKEE, false}, {HB_SCRIPT_CANADIAN_SYLLABICS, false},
    {HB_SCRIPT_KHMER, true},     {HB_SCRIPT_MONGOLIAN, true}, {HB_SCRIPT_HIRAGANA, false},
    {HB_SCRIPT_KATAKANA, false}, {HB_SCRIPT_BOPOMOFO, false}, {HB_SCRIPT_HAN, false},
    {HB_SCRIPT_YI, false},       {HB_SCRIPT_NKO, true},       {HB_SCRIPT_TIFINAGH, false},
};
// The 36 entries above make this 37, which fits the ten bits of eScript.
constexpr WORD kOtherScript = WORD(sizeof(kScripts) / sizeof(kScripts[0]) + 1);

}  // namespace

ScriptCache* pCacheFor(HDC dc, SCRIPT_CACHE* cache, HRESULT* result) {
    *result = S_OK;
    if (cache == nullptr) {
        *result = E_INVALIDARG;
        return nullptr;
    }
    // A filled cache wins over the DC, even if another font has been selected since; the caller
    // must free the cache to change fonts.
    if (*cache != nullptr) return static_cast<ScriptCache*>(*cache);
    if (dc == nullptr) {
        *result = E_PENDING;
        return nullptr;
    }
    gdi::CTextContext context(dc);
    if (!context.bValid()) {
        *result = E_INVALIDARG;
        return nullptr;
    }
    auto made = std::make_unique<ScriptCache>();
    // The object shares ownership of the font. The caller's slot then owns the object until
    // ScriptFreeCache deletes it.
    made->font = context.pFont();
    *cache = made.release();
    return static_cast<ScriptCache*>(*cache);
}

WORD ScriptIdOf(uint32_t scriptTag) {
    const hb_script_t script = hb_script_t(scriptTag);
    if (script == HB_SCRIPT_COMMON || script == HB_SCRIPT_INHERITED ||
        script == HB_SCRIPT_UNKNOWN || script == HB_SCRIPT_INVALID)
        return SCRIPT_UNDEFINED;
    for (size_t i = 0; i < sizeof(kScripts) / sizeof(kScripts[0]); ++i)
        if (kScripts[i].script == script) return WORD(i + 1);
    return kOtherScript;
}

uint32_t ScriptTagOfId(WORD id) {
    if (id == SCRIPT_UNDEFINED) return uint32_t(HB_SCRIPT_COMMON);
    // Undoes the i + 1 of ScriptIdOf: 2 reads entry 1, Greek. Zero has returned by now, so id - 1
    // can't wrap.
    if (id < kOtherScript) return uint32_t(kScripts[id - 1].script);
    return uint32_t(HB_SCRIPT_INVALID);
}

// The shared number for unlisted scripts counts as simple, so ScriptShape passes their missing
// glyphs on as 0 instead of failing.
bool bComplexScriptId(WORD id) {
    return id != SCRIPT_UNDEFINED && id < kOtherScript && kScripts[id - 1].complex;
}

}  // namespace qx::usp
