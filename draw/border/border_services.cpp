/*
 * Adapts the border services interface to the free functions that draw, clip, fill and scale, and
 * to CRoundBorder for creation. pNewBorderServices hands out the object with one reference, and
 * the Release that brings the count to 0 destroys it. Integer rectangles become doubles holding
 * position and size before drawing or clipping, while the D variants pass theirs on unchanged.
 */
#include "draw/border/border_services.h"

#include <atomic>

#include "draw/border/border_renderer.h"
#include "draw/border/round_border.h"

namespace {

class CBorderServices final : public IBorderServices {
public:
    int32_t AddRef() override { return ++m_nRefCount; }
    int32_t Release() override {
        // The result is kept in a local because the object no longer exists after the delete.
        const int32_t count = --m_nRefCount;
        if (count == 0) delete this;
        return count;
    }
    int32_t nGetVersion() override { return kVersion; }
    IRoundBorder* pCreateBorder() override { return new CRoundBorder(); }
    void DrawBorder(IDrawContext* context, const RECT* rect, IRoundBorder* border,
                    IBorderUnits* units) override {
        if (rect == nullptr) return;
        const CDblRect area = DblRectFromRect(*rect);
        ::DrawBorder(context, &area, border, units);
    }
    bool bHasVisibleSide(IRoundBorder* border) override {
        return border != nullptr && border->bHasVisibleSide();
    }
    void ClipToBorder(IDrawContext* context, IRoundBorder* border, const RECT* rect,
                      IBorderUnits* units) override {
        if (rect == nullptr) return;
        const CDblRect area = DblRectFromRect(*rect);
        ::ClipToBorder(border, context, &area, units);
    }
    void FillInsideBorder(IDrawContext* context, IRoundBorder* border, const RECT* rect,
                          IBorderUnits* units, bool clip) override {
        ::FillInsideBorder(context, border, rect, units, clip, nullptr);
    }
    // The leading :: is needed: the method has the same parameters as the free function, so an
    // unqualified call would find the method and recurse without end.
    void ScaleBorder(IRoundBorder* border, double factor) override {
        ::ScaleBorder(border, factor);
    }
    void DrawBorderD(IDrawContext* context, const CDblRect* rect, IRoundBorder* border,
                     IBorderUnits* units) override {
        ::DrawBorder(context, rect, border, units);
    }
    void ClipToBorderD(IDrawContext* context, IRoundBorder* border, const CDblRect* rect,
                       IBorderUnits* units) override {
        ::ClipToBorder(border, context, rect, units);
    }

private:
    ~CBorderServices() = default;

    std::atomic<int32_t> m_nRefCount{1};
};

}  // namespace

IBorderServices* pNewBorderServices() {
    return new CBorderServices();
}
