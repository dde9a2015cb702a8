// A logical font resolved for drawing: the request, the face it resolved to, that face at the
// request's pixel size, its metrics, and the per-script fallback faces for text the face
// cannot show. Immutable apart from the fallback cache, which is locked: fonts are shared
// between threads through the font cache.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/fonts/face_resolver.h"
#include "platform/fonts/font_metrics.h"
#include "platform/fonts/font_request.h"
#include "platform/fonts/sized_font.h"

namespace qx::fonts {

class CFont {
public:
    // The shared font for a request (made once, kept in a bounded cache); null only when no
    // font at all is installed.
    static std::shared_ptr<const CFont> pGet(const FontRequest& request);
    // Made directly, bypassing the cache.
    static std::shared_ptr<const CFont> pMake(const FontRequest& request);

    const FontRequest& Request() const { return request_; }
    const ResolvedFace& Face() const { return face_; }
    // The face name GDI reports for this font.
    const std::u16string& FaceName() const { return face_.faceName; }
    const FontMetrics& Metrics() const { return metrics_; }
    CSizedFont& Primary() const { return *primary_; }
    std::shared_ptr<CSizedFont> pPrimary() const { return primary_; }
    bool bAntialiased() const { return bQualityAntialiased(request_.quality); }

    // A face at this font's size for a code point the primary face lacks (`lang`: language tag
    // that steers Han fallback), or null when no installed face has it.
    std::shared_ptr<CSizedFont> pFallbackFor(char32_t codePoint, const std::string& lang) const;

private:
    CFont() = default;
    void ComputeMetrics(int cellHeight);

    FontRequest request_;
    ResolvedFace face_;
    std::shared_ptr<CSizedFont> primary_;
    FontMetrics metrics_;
    mutable std::mutex fallbackLock_;
    struct Fallback {
        std::string lang;
        std::shared_ptr<CSizedFont> font;
    };
    mutable std::vector<Fallback> fallbacks_;  // faces found so far, tried before fontconfig
    mutable std::set<std::pair<char32_t, std::string>> uncovered_;
};

// Empties the font cache (tests, and module stop).
void ClearFontCache();

}  // namespace qx::fonts
