/*
 * Turns a font request into a shared CFont with its metrics in pixels. pGet looks in a
 * process-wide cache and otherwise has pMake resolve the face, open the file, choose the em size
 * and stretch, and call ComputeMetrics. pFallbackFor later adds further fonts, at the same size,
 * for characters the primary font lacks. The cache has a lock of its own, and each font has
 * another for its fallback lists.
 */
#include "platform/fonts/font.h"

#include <cmath>
#include <list>
#include <unordered_map>

namespace qx::fonts {
namespace {

constexpr size_t kFontCacheSize = 256;
// Larger sizes are drawn at this one: a glyph's bitmap stays within a few megabytes.
constexpr int kMaxPixelHeight = 4096;

// Rounds to the nearest integer, with halves going away from zero, so positive and negative
// distances are treated alike.
int Scale(double value, double scale) {
    return int(std::lround(value * scale));
}

// Fixed pitch wins over the PANOSE class. With a first byte of 2, a second byte of 11 gives
// FF_SWISS and 4 gives FF_ROMAN; 0 and 1 name no style and end at FF_SWISS.
uint8_t FamilyBits(const FaceDesignMetrics& design) {
    if (design.fixedPitch) return FF_MODERN;
    // PANOSE Latin text: serif styles 11 to 13 are sans serif.
    if (design.panose[0] == 2) {
        uint8_t serif = design.panose[1];
        if (serif >= 11 && serif <= 13) return FF_SWISS;
        if (serif >= 2) return FF_ROMAN;
    }
    if (design.panose[0] == 3) return FF_SCRIPT;
    if (design.panose[0] == 4) return FF_DECORATIVE;
    return FF_SWISS;
}

// Keeps the most recently used fonts: the list runs from newest to oldest use, and the index maps
// each request to its list node. Both must change together under the lock.
class CFontCache {
public:
    std::shared_ptr<const CFont> pFind(const FontRequest& request) {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = index_.find(request);
        if (found == index_.end()) return nullptr;
        // Moves the node to the front without copying it, so the iterator stored in the index
        // stays valid.
        order_.splice(order_.begin(), order_, found->second);
        return found->second->second;
    }
    // Returns the font that is in the cache afterwards, which need not be the one passed in.
    // Threads that built the same font at once thus end up sharing one.
    std::shared_ptr<const CFont> pInsert(const FontRequest& request,
                                         std::shared_ptr<const CFont> font) {
        std::lock_guard<std::mutex> guard(lock_);
        auto found = index_.find(request);
        if (found != index_.end()) return found->second->second;  // another thread was first
        order_.emplace_front(request, std::move(font));
        index_.emplace(request, order_.begin());
        if (order_.size() > kFontCacheSize) {
            // The key is read from the last node, so the index entry must go before the node does.
            index_.erase(order_.back().first);
            order_.pop_back();
        }
        return order_.front().second;
    }
    void Clear() {
        std::lock_guard<std::mutex> guard(lock_);
        index_.clear();
        order_.clear();
    }

private:
    using Entry = std::pair<FontRequest, std::shared_ptr<const CFont>>;
    std::mutex lock_;
    std::list<Entry> order_;
    std::unordered_map<FontRequest, std::list<Entry>::iterator, FontRequestHash> index_;
};

CFontCache& Cache() {
    static CFontCache* cache = new CFontCache();  // kept for the process, past static exit
    return *cache;
}

}  // namespace

// The font is built without holding the cache lock, so a slow load does not block other lookups. A
// failure is not remembered and is tried again on the next call.
std::shared_ptr<const CFont> CFont::pGet(const FontRequest& request) {
    if (auto cached = Cache().pFind(request)) return cached;
    auto font = pMake(request);
    if (!font) return nullptr;
    return Cache().pInsert(request, std::move(font));
}

std::shared_ptr<const CFont> CFont::pMake(const FontRequest& request) {
    std::optional<ResolvedFace> face = ResolveFace(request);
    if (!face) return nullptr;
    std::shared_ptr<const CFontFile> file = CFontFile::pGet(face->file, face->index);
    if (!file) return nullptr;
    const FaceDesignMetrics& design = file->Design();

    // Negative heights are em heights; positive ones are cells (ascent + descent).
    int cellHeight = 0, ppem = 0;
    // The cell converts to an em size by the font's own proportions: with 2048 units per em and a
    // winCell of 2288, a height of 16 gives 16 * 2048 / 2288 = 14.3, so 14. A height of -16 gives
    // 16 directly.
    int winCell = design.winAscent + design.winDescent;
    if (request.height < 0) {
        // Widened before the sign changes, because the lowest int has no positive counterpart.
        ppem = int(std::min<long long>(-static_cast<long long>(request.height), kMaxPixelHeight));
    } else {
        cellHeight =
            request.height == 0 ? kDefaultCellHeight : std::min(request.height, kMaxPixelHeight);
        ppem = std::max(1, int(std::lround(double(cellHeight) * design.unitsPerEm / winCell)));
    }
    std::shared_ptr<CFont> font(new CFont());
    font->request_ = request;
    font->face_ = *face;

    // 1000 stands for the natural width; only a requested width changes it.
    SizedFontKey key{face->file, face->index,         ppem,
                     1000,       face->syntheticBold, face->syntheticItalic};
    if (request.width > 0 && request.width <= kMaxPixelHeight) {
        // lfWidth is the average character width: stretch the face horizontally to it.
        double natural = double(design.xAvgCharWidth) * ppem / design.unitsPerEm;
        // With an average of 1000 units, 2000 units per em and 20 pixels per em, the natural width
        // is 10. A request for 12 then gives 1200.
        if (natural > 0)
            key.xScale1000 = std::max(1, int(std::lround(request.width * 1000.0 / natural)));
    }
    font->primary_ = CSizedFont::pGet(key);
    if (!font->primary_) return nullptr;
    font->ComputeMetrics(cellHeight);
    return font;
}

// Needs primary_, request_ and face_ to be set already. cellHeight is 0 when the request gave an
// em height.
void CFont::ComputeMetrics(int cellHeight) {
    const FaceDesignMetrics& d = primary_->File().Design();
    double sy = primary_->dScaleY(), sx = primary_->dScaleX();
    FontMetrics& m = metrics_;
    int winCell = d.winAscent + d.winDescent;
    if (cellHeight > 0) {
        m.ascent = int(std::lround(double(d.winAscent) * cellHeight / winCell));
        // Taken as the remainder, so that ascent and descent add up to exactly the height asked
        // for: 16 with an ascent of 13 leaves 3. Rounding each alone could miss by a pixel.
        m.descent = cellHeight - m.ascent;
    } else {
        m.ascent = Scale(d.winAscent, sy);
        m.descent = Scale(d.winDescent, sy);
    }
    m.height = m.ascent + m.descent;
    m.emHeight = primary_->nPpem();
    m.internalLeading = std::max(0, m.height - m.emHeight);
    int hheaCell = d.hheaAscender - d.hheaDescender;
    // The line gap counts only as far as the win cell has not used it up: a gap of 100 with a win
    // cell 60 units taller than the hhea cell leaves 40, and a negative rest becomes 0.
    m.externalLeading = std::max(0, Scale(d.hheaLineGap - (winCell - hheaCell), sy));
    m.aveCharWidth = request_.width > 0 && request_.width <= kMaxPixelHeight
                         ? request_.width
                         : std::max(1, Scale(d.xAvgCharWidth, sx));
    m.maxCharWidth = std::max(1, Scale(d.bboxXMax - d.bboxXMin, sx));
    m.weight = face_.syntheticBold ? 700 : d.weightClass;
    if (m.weight <= 0) m.weight = request_.EffectiveWeight();
    m.firstChar = char16_t(std::min<unsigned>(d.firstChar, 0xFFFF));
    m.lastChar = char16_t(std::min<unsigned>(d.lastChar, 0xFFFF));
    // Without a default character in the font, the one just before the first is used, such as 31
    // for a first of 32; a first of 0 gives 0.
    m.defaultChar = d.defaultChar != 0 ? char16_t(d.defaultChar)
                                       : char16_t(m.firstChar > 0 ? m.firstChar - 1 : 0);
    m.breakChar = char16_t(d.breakChar != 0 ? d.breakChar : 0x20);
    m.italic = request_.italic || d.italic;
    m.underlined = request_.underline;
    m.struckOut = request_.strikeOut;
    // The Win32 fixed-pitch bit has a reversed meaning: it is set for fonts of variable pitch.
    m.pitchAndFamily =
        uint8_t(FamilyBits(d) | kTmpfVector | kTmpfTrueType | (d.fixedPitch ? 0 : kTmpfFixedPitch));
    m.charSet = request_.charSet == kDefaultCharset ? kAnsiCharset : request_.charSet;

    m.emSquare = unsigned(d.unitsPerEm);
    m.underlinePosition = Scale(d.underlinePosition, sy);
    m.underlineThickness = std::max(1, Scale(d.underlineThickness, sy));
    m.strikeoutPosition = Scale(d.strikeoutPosition, sy);
    m.strikeoutSize = std::max(1, Scale(d.strikeoutSize, sy));
    m.typoAscender = Scale(d.typoAscender, sy);
    m.typoDescender = Scale(d.typoDescender, sy);
    m.typoLineGap = Scale(d.typoLineGap, sy);
    m.xHeight = Scale(d.xHeight, sy);
    m.capHeight = Scale(d.capHeight, sy);
    m.macAscent = Scale(d.hheaAscender, sy);
    m.macDescent = Scale(d.hheaDescender, sy);
    m.macLineGap = Scale(d.hheaLineGap, sy);
    m.bboxLeft = Scale(d.bboxXMin, sx);
    m.bboxRight = Scale(d.bboxXMax, sx);
    m.bboxTop = Scale(d.bboxYMax, sy);
    m.bboxBottom = Scale(d.bboxYMin, sy);
    m.fsSelection = d.fsSelection;
    m.panose = d.panose;
}

// Searches the fallbacks already found for this language first, so neighbouring characters tend to
// share a face and fontconfig is asked less often. The lock is held throughout, since this const
// method changes both lists.
std::shared_ptr<CSizedFont> CFont::pFallbackFor(char32_t codePoint, const std::string& lang) const {
    std::lock_guard<std::mutex> guard(fallbackLock_);
    for (const Fallback& fallback : fallbacks_)
        if (fallback.lang == lang && fallback.font->bHasGlyph(codePoint)) return fallback.font;
    auto key = std::make_pair(codePoint, lang);
    if (uncovered_.count(key) != 0) return nullptr;
    std::shared_ptr<CSizedFont> font;
    if (auto face = ResolveFallbackFace(codePoint, lang, request_)) {
        // The fallback face at the same em size as the primary one.
        SizedFontKey sized{face->file,          face->index,
                           primary_->nPpem(),   primary_->Key().xScale1000,
                           face->syntheticBold, face->syntheticItalic};
        font = CSizedFont::pGet(sized);
    }
    // The loaded font is asked again, so a face enters the list only if it really has a glyph for
    // the character.
    if (font && font->bHasGlyph(codePoint)) {
        fallbacks_.push_back({lang, font});
        return font;
    }
    // Remembers the miss so that the search is not repeated. Past 4096 entries new misses are no
    // longer stored, which bounds the memory and costs only repeated searches.
    if (uncovered_.size() < 4096) uncovered_.insert(key);
    return nullptr;
}

// Drops only the cache's references: a font still held elsewhere stays valid, and the next pGet
// for its request builds a new one.
void ClearFontCache() {
    Cache().Clear();
}

}  // namespace qx::fonts
