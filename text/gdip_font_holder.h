// CGdipFontHolder: a GDI+ font made for a font object at one resolution, shared through the
// font cache. Deletes the GDI+ font when the last reference goes.
#pragma once

#include <atomic>

#include "draw/gdiplus/gdip_font_maker.h"
#include "text/font_cache.h"

class CGdipFontHolder final : public IFontCacheHolder {
public:
    CGdipFontHolder() = default;
    CGdipFontHolder(const CGdipFontHolder&) = delete;
    CGdipFontHolder& operator=(const CGdipFontHolder&) = delete;

    void AddRef() override { ++m_nRefCount; }
    void Release() override;

    STGdipFont font;
    double dSize = 0.0;

private:
    ~CGdipFontHolder();
    std::atomic<int32_t> m_nRefCount{1};
};
