// Test helpers for the drawing functions: a destination over a 32-bit GDI bitmap context that
// keeps its attributes and records what the functions tell it, and small holders for the
// instance and for language values.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "component/draw_attributes.h"
#include "component/drawing_composante.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/picture.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"
#include "vm/protocol/vm_object.h"
#include "vm/zep_image.h"

namespace qx_test {

inline constexpr COLORREF kPaper = RGB(255, 255, 255);

// Drawing on a white bitmap of width x height (no context for a size of 0).
class TestDestination final : public IZEPImage {
public:
    struct Options {
        bool keepsAlpha = false;
        bool hasDC = false;
        bool keepsAttributes = true;
    };

    TestDestination(int32_t width, int32_t height) : TestDestination(width, height, Options{}) {}
    TestDestination(int32_t width, int32_t height, Options options)
        : m_width(width), m_height(height), m_options(options), m_services(nullptr) {
        const SIZE size{width, height};
        m_context = m_services.pCreateBitmapContext(&size, 2, draw_services_flags::kGdi);
        if (m_context != nullptr) {
            IDrawSurface* surface = m_context->pGetSurface();
            m_dc = surface->pGetDcSide()->hGetDC();  // the context keeps the surface alive
            surface->Release();
            Fill(kPaper);
        }
    }
    ~TestDestination() {
        if (m_attributes != nullptr) m_attributes->Release();
        if (m_context != nullptr) m_context->Release();
    }
    TestDestination(const TestDestination&) = delete;
    TestDestination& operator=(const TestDestination&) = delete;

    void Fill(COLORREF colour) const {
        HBRUSH brush = CreateSolidBrush(colour);
        const RECT all{0, 0, m_width, m_height};
        FillRect(m_dc, &all, brush);
        DeleteObject(brush);
    }
    COLORREF Pixel(int32_t x, int32_t y) const { return GetPixel(m_dc, x, y); }
    // Pixels of the colour within {x, y, w, h}.
    int32_t nCount(int32_t x, int32_t y, int32_t w, int32_t h, COLORREF colour) const {
        int32_t n = 0;
        for (int32_t j = y; j < y + h; ++j) {
            for (int32_t i = x; i < x + w; ++i)
                n += Pixel(i, j) == colour ? 1 : 0;
        }
        return n;
    }
    int32_t nCountAll(COLORREF colour) const { return nCount(0, 0, m_width, m_height, colour); }

    IDrawAttributes* pAttributes() const { return m_attributes; }
    int32_t nReferences() const { return m_references; }
    int32_t nContextsOut() const { return m_contextsHandedOut; }

    // What the functions told the destination: invalidated boxes (null: all, as an empty
    // optional), their erase flags, and the flags EndDrawing was given.
    struct Invalidation {
        bool all;
        RECT box;
        BOOL erase;
    };
    std::vector<Invalidation> invalidations;
    std::vector<int32_t> endings;
    std::vector<uint32_t> dcFlags;
    // The content handed out as a picture (a reference added each time), and what it was asked
    // with ({request, bits per pixel, background}); the pictures it was given back.
    CPicture* pictureToGive = nullptr;
    std::vector<std::vector<uint32_t>> pictureRequests;
    std::vector<CPicture*> picturesSet;

    // ---- IZEPImage ----
    int32_t AddRef() override { return ++m_references; }
    int32_t Release() override { return --m_references; }
    void Invalidate(const void* rect, BOOL erase) override {
        Invalidation record{rect == nullptr, {}, erase};
        if (rect != nullptr) record.box = *static_cast<const RECT*>(rect);
        invalidations.push_back(record);
    }
    int32_t nGetWidth() override { return m_width; }
    int32_t nGetHeight() override { return m_height; }
    IDrawAttributes* pGetDrawAttributes() override { return m_attributes; }
    void SetDrawAttributes(IDrawAttributes* attributes) override {
        if (!m_options.keepsAttributes) return;
        if (attributes != nullptr) attributes->AddRef();
        if (m_attributes != nullptr) m_attributes->Release();
        m_attributes = attributes;
    }
    HDC hGetDC(uint32_t flags, int32_t /*bitsPerPixel*/) override {
        dcFlags.push_back(flags);
        return m_dc;
    }
    void EndDrawing(int32_t flag) override { endings.push_back(flag); }
    BOOL bKeepsAlpha() override { return m_options.keepsAlpha ? TRUE : FALSE; }
    BOOL bHasDC() override { return m_options.hasDC ? TRUE : FALSE; }
    CPicture* pGetPicture(int32_t request, int32_t bitsPerPixel, uint32_t background) override {
        pictureRequests.push_back(
            {static_cast<uint32_t>(request), static_cast<uint32_t>(bitsPerPixel), background});
        if (pictureToGive != nullptr) pictureToGive->AddRef();
        return pictureToGive;
    }
    void SetPicture(CPicture* picture) override { picturesSet.push_back(picture); }
    IDrawContext* pGetDrawContext(uint32_t /*flags*/, int32_t /*bitsPerPixel*/,
                                  CXError* /*error*/) override {
        if (m_context == nullptr) return nullptr;
        m_context->AddRef();
        ++m_contextsHandedOut;
        return m_context;
    }

private:
    int32_t m_width;
    int32_t m_height;
    Options m_options;
    CDrawServices m_services;
    IDrawContext* m_context = nullptr;
    HDC m_dc = nullptr;
    IDrawAttributes* m_attributes = nullptr;
    int32_t m_references = 0;
    int32_t m_contextsHandedOut = 0;
};

struct ReleaseComposante {
    void operator()(CXComposante* instance) const { instance->Release(); }
};
// A drawing-component instance for one test. Declare it after the destinations it draws on:
// it releases its current destination when it goes.
class DrawingInstance {
public:
    DrawingInstance() : m_instance(NewDrawingComposante()) {}
    CDrawingComposante* operator->() const { return Get(); }
    CDrawingComposante* Get() const { return static_cast<CDrawingComposante*>(m_instance.get()); }

private:
    std::unique_ptr<CXComposante, ReleaseComposante> m_instance;
};

struct ReleaseObject {
    void operator()(IVMObject* object) const {
        if (object != nullptr) object->Release();
    }
};
// A language value made by its type's create function, released at the end of the test.
using ObjectHold = std::unique_ptr<IVMObject, ReleaseObject>;

inline PackedColour Packed(COLORREF colour, uint8_t alpha = 255) {
    return {GetBValue(colour), GetGValue(colour), GetRValue(colour), alpha};
}

}  // namespace qx_test
