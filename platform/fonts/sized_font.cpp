/*
 * Opens a FreeType face at one pixel size over a shared font file and answers glyph queries from
 * it, with a HarfBuzz font on the same face. Live instances are shared by key through weak
 * references, so one goes away with its last user. Glyph queries load into the face's single glyph
 * slot, each load replacing the last, so they hold the instance lock from load to final read. The
 * public methods take that lock and the private helpers expect it held, since the mutex is not
 * recursive. Advances and untransformed renderings are cached per instance.
 */
#include "platform/fonts/sized_font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include <hb-ft.h>
#include <hb.h>

#include <cmath>
#include <map>
#include <tuple>

#include "platform/fonts/freetype_library.h"

namespace qx::fonts {
namespace {

// Hinted loads, as GDI measures and draws: whole-pixel advances.
constexpr int kMeasureFlags = FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP;
// The slant of synthetic italics (tan of about 12 degrees), as FreeType's oblique.
constexpr double kObliqueShear = 0.2126;

// Converts pixels to FreeType's 26.6 units, 64 to the pixel: 0.5 becomes 32, while 0.995 rounds up
// to a full 64.
FT_Pos ToFixed26(double value) {
    return FT_Pos(std::lround(value * 64.0));
}

// Synthetic styles change the outline in the slot, before any transform.
void ApplySyntheticStyle(FT_GlyphSlot slot, const SizedFontKey& key) {
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return;
    if (key.syntheticItalic) {
        FT_Matrix shear{0x10000, FT_Fixed(kObliqueShear * 0x10000), 0, 0x10000};
        FT_Outline_Transform(&slot->outline, &shear);
    }
    if (key.syntheticBold) {
        // Stroke growth is 1/24 em but at least one pixel: ppem 12 would give 32 units and is
        // raised to 64, while ppem 48 gives 128, or two pixels. Vertical growth is half of that.
        FT_Pos strength = std::max<FT_Pos>(64, key.ppem * 64 / 24);
        FT_Outline_EmboldenXY(&slot->outline, strength, strength / 2);
    }
}

// FreeType announces the start of a contour but not its end. The open flag lets MoveTo close the
// previous contour, and bOutline closes the last one.
struct DecomposeState {
    GlyphOutline* outline;
    bool open = false;
};

// Leaves 26.6 units and flips y to point down: a y of 320 becomes -5 pixels.
OutlinePoint ToPoint(const FT_Vector* v) {
    return {v->x / 64.0, -v->y / 64.0};
}

int MoveTo(const FT_Vector* to, void* user) {
    auto* state = static_cast<DecomposeState*>(user);
    if (state->open) state->outline->push_back({OutlineCommand::kClose, {}});
    state->outline->push_back({OutlineCommand::kMoveTo, {ToPoint(to)}});
    state->open = true;
    return 0;
}
int LineTo(const FT_Vector* to, void* user) {
    static_cast<DecomposeState*>(user)->outline->push_back(
        {OutlineCommand::kLineTo, {ToPoint(to)}});
    return 0;
}
int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user) {
    static_cast<DecomposeState*>(user)->outline->push_back(
        {OutlineCommand::kQuadTo, {ToPoint(control), ToPoint(to)}});
    return 0;
}
int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user) {
    static_cast<DecomposeState*>(user)->outline->push_back(
        {OutlineCommand::kCubicTo, {ToPoint(c1), ToPoint(c2), ToPoint(to)}});
    return 0;
}

}  // namespace

// Compares every field, because keys that tie here share one instance and therefore one look.
bool SizedFontKey::operator<(const SizedFontKey& other) const {
    return std::tie(path, index, ppem, xScale1000, syntheticBold, syntheticItalic) <
           std::tie(other.path, other.index, other.ppem, other.xScale1000, other.syntheticBold,
                    other.syntheticItalic);
}

std::shared_ptr<CSizedFont> CSizedFont::pGet(const SizedFontKey& key) {
    static std::mutex lock;
    static std::map<SizedFontKey, std::weak_ptr<CSizedFont>> fonts;
    std::lock_guard<std::mutex> guard(lock);
    auto found = fonts.find(key);
    // An expired entry falls through to a fresh load, and its slot is overwritten below.
    if (found != fonts.end())
        if (auto live = found->second.lock()) return live;

    if (key.ppem <= 0 || key.xScale1000 <= 0) return nullptr;
    std::shared_ptr<const CFontFile> file = CFontFile::pGet(key.path, key.index);
    if (!file) return nullptr;
    std::shared_ptr<CSizedFont> font(new CSizedFont());
    font->key_ = key;
    font->file_ = file;
    {
        // The scope releases the lock before the later failure return, where destroying the font
        // takes this same lock again. The library cannot be null here, because CFontFile::pGet
        // needed it to load the file.
        std::lock_guard<std::mutex> ftGuard(FreeTypeLock());
        if (FT_New_Memory_Face(FreeTypeLibrary(), file->Data(), FT_Long(file->Size()), key.index,
                               &font->face_) != 0) {
            font->face_ = nullptr;
            return nullptr;
        }
    }
    FT_F26Dot6 height = FT_F26Dot6(key.ppem) * 64;
    // At 72 dpi a point equals a pixel, so these sizes are pixels in 26.6. A ppem of 20 with
    // xScale1000 of 1500 gives a width of 1920, or 30 pixels per em.
    FT_F26Dot6 width = FT_F26Dot6(std::lround(key.ppem * 64.0 * key.xScale1000 / 1000.0));
    if (FT_Set_Char_Size(font->face_, width, height, 72, 72) != 0) return nullptr;
    // HarfBuzz takes its own reference to the face, and its load flags match AdvanceLocked so
    // shaping starts from the same hinted advances.
    font->hbFont_ = hb_ft_font_create_referenced(font->face_);
    hb_ft_font_set_load_flags(font->hbFont_, kMeasureFlags);
    fonts[key] = font;
    // Drop entries whose fonts are gone, so the map stays as small as the live set.
    for (auto it = fonts.begin(); it != fonts.end();)
        it = it->second.expired() ? fonts.erase(it) : std::next(it);
    return font;
}

CSizedFont::~CSizedFont() {
    // Dropping HarfBuzz's reference first leaves ours as the last one, so the face is really freed
    // under the FreeType lock. file_ is released after this body, which keeps the mapped bytes
    // valid until then.
    if (hbFont_ != nullptr) hb_font_destroy(hbFont_);
    if (face_ != nullptr) {
        std::lock_guard<std::mutex> ftGuard(FreeTypeLock());
        FT_Done_Face(face_);
    }
}

uint32_t CSizedFont::nGlyphIndex(char32_t codePoint) {
    std::lock_guard<std::mutex> guard(lock_);
    return FT_Get_Char_Index(face_, codePoint);
}

// Leaves the styled outline in the shared slot, where it lasts only until the next load.
bool CSizedFont::bLoad(uint32_t glyph, int loadFlags) {
    if (FT_Load_Glyph(face_, glyph, loadFlags) != 0) return false;
    ApplySyntheticStyle(face_->glyph, key_);
    return true;
}

// Rounds the 26.6 advance to the nearest pixel: 544 units (8.5 pixels) becomes 9. Synthetic bold
// adds one pixel, except to zero advances such as those of combining marks. A failed load is
// cached as 0.
int CSizedFont::AdvanceLocked(uint32_t glyph) {
    auto found = advances_.find(glyph);
    if (found != advances_.end()) return found->second;
    int advance = 0;
    if (FT_Load_Glyph(face_, glyph, kMeasureFlags) == 0)
        advance = int((face_->glyph->advance.x + 32) >> 6);
    if (key_.syntheticBold && advance > 0) advance += 1;
    advances_.emplace(glyph, advance);
    return advance;
}

int CSizedFont::nAdvance(uint32_t glyph) {
    std::lock_guard<std::mutex> guard(lock_);
    return AdvanceLocked(glyph);
}

GlyphMetrics CSizedFont::Metrics(uint32_t glyph) {
    std::lock_guard<std::mutex> guard(lock_);
    GlyphMetrics metrics;
    // Must precede bLoad: on a cache miss it loads the glyph itself and would replace the styled
    // outline. Blank glyphs such as a space return with just this advance.
    metrics.advance = AdvanceLocked(glyph);
    if (!bLoad(glyph, kMeasureFlags)) return metrics;
    FT_BBox box;
    FT_Outline_Get_CBox(&face_->glyph->outline, &box);
    if (box.xMax <= box.xMin || box.yMax <= box.yMin) return metrics;
    // Rounds the box outwards to whole pixels. An xMin of -10 and an xMax of 500 become -64 and
    // 512, giving left -1 and width 9. The control box includes off-curve points, so it can exceed
    // the ink.
    FT_Pos left = box.xMin & ~63, right = (box.xMax + 63) & ~63;
    FT_Pos bottom = box.yMin & ~63, top = (box.yMax + 63) & ~63;
    metrics.left = int(left >> 6);
    metrics.width = int((right - left) >> 6);
    metrics.top = -int(top >> 6);
    metrics.height = int((top - bottom) >> 6);
    return metrics;
}

bool CSizedFont::bOutline(uint32_t glyph, GlyphOutline* outline) {
    std::lock_guard<std::mutex> guard(lock_);
    outline->clear();
    if (!bLoad(glyph, kMeasureFlags) || face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return false;
    FT_Outline_Funcs funcs{MoveTo, LineTo, ConicTo, CubicTo, 0, 0};
    DecomposeState state{outline};
    if (FT_Outline_Decompose(&face_->glyph->outline, &funcs, &state) != 0) return false;
    if (state.open) outline->push_back({OutlineCommand::kClose, {}});
    return true;
}

bool CSizedFont::bRender(uint32_t glyph, bool antialiased, const GlyphTransform& transform,
                         double dx, double dy, GlyphBitmap* bitmap) {
    std::lock_guard<std::mutex> guard(lock_);
    const FT_Pos fx = ToFixed26(dx);
    const FT_Pos fy = ToFixed26(dy);
    // Only fractions 0 to 63 fit the six bits each has in the key. A dx of 0.995 rounds to 64 and
    // is rendered uncached rather than spilling into the next field.
    const bool cacheable = transform.bIsIdentity() && fx >= 0 && fx < 64 && fy >= 0 && fy < 64;
    if (!cacheable) return RenderLocked(glyph, antialiased, transform, dx, dy, bitmap);
    // Packs fy in bits 0-5, fx in 6-11, the mode in 12 and the glyph from 13 up. Glyph 5,
    // antialiased, at dx 0.5 and dy 0 gives 40960 + 4096 + 2048 = 47104.
    const uint64_t key = (uint64_t(glyph) << 13) | (uint64_t(antialiased) << 12) |
                         (uint64_t(fx) << 6) | uint64_t(fy);
    if (auto found = rendered_.find(key); found != rendered_.end()) {
        *bitmap = found->second;
        return true;
    }
    if (!RenderLocked(glyph, antialiased, transform, dx, dy, bitmap)) return false;
    constexpr size_t kMaxRendered = 4096;
    // A full cache is emptied outright, which bounds its entry count without tracking use.
    if (rendered_.size() >= kMaxRendered) rendered_.clear();
    rendered_.emplace(key, *bitmap);
    return true;
}

bool CSizedFont::RenderLocked(uint32_t glyph, bool antialiased, const GlyphTransform& transform,
                              double dx, double dy, GlyphBitmap* bitmap) {
    *bitmap = GlyphBitmap();
    int flags = (antialiased ? FT_LOAD_TARGET_NORMAL : FT_LOAD_TARGET_MONO) | FT_LOAD_NO_BITMAP;
    // Hinting fits stems to the upright pixel grid, which no longer applies once the outline is
    // rotated or scaled.
    if (!transform.bIsIdentity()) flags |= FT_LOAD_NO_HINTING;
    if (!bLoad(glyph, flags)) return false;
    FT_GlyphSlot slot = face_->glyph;
    if (slot->format != FT_GLYPH_FORMAT_OUTLINE) return false;
    if (!transform.bIsIdentity()) {
        // FreeType's y grows upwards: conjugate the device-orientation matrix by the flip.
        FT_Matrix matrix{FT_Fixed(std::lround(transform.xx * 0x10000)),
                         FT_Fixed(std::lround(-transform.xy * 0x10000)),
                         FT_Fixed(std::lround(-transform.yx * 0x10000)),
                         FT_Fixed(std::lround(transform.yy * 0x10000))};
        FT_Outline_Transform(&slot->outline, &matrix);
    }
    // Shifting after the transform keeps the pen offset in device pixels, so it is not rotated or
    // scaled with the glyph. dy is negated because the outline's y points up.
    FT_Outline_Translate(&slot->outline, ToFixed26(dx), -ToFixed26(dy));
    if (FT_Render_Glyph(slot, antialiased ? FT_RENDER_MODE_NORMAL : FT_RENDER_MODE_MONO) != 0)
        return false;
    const FT_Bitmap& source = slot->bitmap;
    bitmap->left = slot->bitmap_left;
    bitmap->top = -slot->bitmap_top;
    bitmap->width = int(source.width);
    bitmap->height = int(source.rows);
    // A blank glyph has no rows or columns, so coverage stays empty and the call still succeeds.
    bitmap->coverage.assign(size_t(bitmap->width) * bitmap->height, 0);
    for (int row = 0; row < bitmap->height; ++row) {
        // Rows are stepped by pitch, which is signed and may include padding, while the output
        // rows are packed to the width.
        const unsigned char* line = source.buffer + std::ptrdiff_t(row) * source.pitch;
        unsigned char* out = bitmap->coverage.data() + size_t(row) * bitmap->width;
        for (int column = 0; column < bitmap->width; ++column) {
            // Mono rows hold eight pixels per byte, leftmost in the high bit: column 10 is byte 1,
            // mask 0x20. Set bits widen to 255 so both modes yield the same coverage format.
            if (source.pixel_mode == FT_PIXEL_MODE_MONO)
                out[column] = (line[column >> 3] & (0x80 >> (column & 7))) ? 255 : 0;
            else
                out[column] = line[column];
        }
    }
    return true;
}

}  // namespace qx::fonts
