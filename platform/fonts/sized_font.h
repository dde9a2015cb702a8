// One font file at one pixel size: glyph lookup, hinted advances, glyph metrics, outlines and
// rendered glyphs from FreeType, and the HarfBuzz font that shapes with it. Shared between
// the fonts that use the same file at the same size; every operation locks the instance, so
// it may be used from several threads.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>

#include "platform/fonts/font_file.h"
#include "platform/fonts/glyph_outline.h"

typedef struct FT_FaceRec_* FT_Face;
typedef struct hb_font_t hb_font_t;

namespace qx::fonts {

struct SizedFontKey {
    std::string path;
    int index = 0;
    int ppem = 0;           // pixels per em, vertically
    int xScale1000 = 1000;  // horizontal stretch in thousandths (lfWidth)
    bool syntheticBold = false;
    bool syntheticItalic = false;
    bool operator<(const SizedFontKey& other) const;
};

// Hinted glyph metrics in whole pixels (y down: top is negative above the baseline).
struct GlyphMetrics {
    int advance = 0;
    int left = 0;  // left side bearing
    int top = 0;
    int width = 0;  // black box
    int height = 0;
};

class CSizedFont {
public:
    static std::shared_ptr<CSizedFont> pGet(const SizedFontKey& key);
    ~CSizedFont();
    CSizedFont(const CSizedFont&) = delete;
    CSizedFont& operator=(const CSizedFont&) = delete;

    const SizedFontKey& Key() const { return key_; }
    const CFontFile& File() const { return *file_; }
    int nPpem() const { return key_.ppem; }
    // Design units to pixels, vertically and horizontally.
    double dScaleY() const { return double(key_.ppem) / file_->Design().unitsPerEm; }
    double dScaleX() const { return dScaleY() * key_.xScale1000 / 1000.0; }

    uint32_t nGlyphIndex(char32_t codePoint);
    bool bHasGlyph(char32_t codePoint) { return nGlyphIndex(codePoint) != 0; }
    // Whole-pixel advance of a glyph (synthetic bold included).
    int nAdvance(uint32_t glyph);
    GlyphMetrics Metrics(uint32_t glyph);
    bool bOutline(uint32_t glyph, GlyphOutline* outline);
    // Renders a glyph through `transform` with its pen position at (dx, dy) pixels inside the
    // pixel grid (fractions of a pixel), antialiased or one bit per pixel.
    bool bRender(uint32_t glyph, bool antialiased, const GlyphTransform& transform, double dx,
                 double dy, GlyphBitmap* bitmap);

    // HarfBuzz shapes through this font; callers hold Lock() while they use it.
    hb_font_t* HbFont() { return hbFont_; }
    std::mutex& Lock() { return lock_; }

private:
    CSizedFont() = default;
    bool bLoad(uint32_t glyph, int loadFlags);  // lock held
    int AdvanceLocked(uint32_t glyph);
    bool RenderLocked(uint32_t glyph, bool antialiased, const GlyphTransform& transform, double dx,
                      double dy, GlyphBitmap* bitmap);

    SizedFontKey key_;
    std::shared_ptr<const CFontFile> file_;
    FT_Face face_ = nullptr;
    hb_font_t* hbFont_ = nullptr;
    std::mutex lock_;
    std::unordered_map<uint32_t, int> advances_;
    // Untransformed renderings by glyph, mode and pen fraction (26.6): text redraws the same
    // glyphs at the same fractions, and rasterizing them is most of the cost of drawing text.
    std::unordered_map<uint64_t, GlyphBitmap> rendered_;
};

}  // namespace qx::fonts
