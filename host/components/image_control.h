// ImageControl: a stand-in for the runtime's image controls, the windows that display an
// image. It is a stand-in window with its own area of the stand-in screen, and it offers the
// destination interface as such a control does: it always has a device context (the window's),
// its drawing context comes from the loaded module's drawing services on that device context,
// and it keeps the module's drawing attributes. It records the repaint requests and the ends of
// drawing it receives, so that tests can check them.
//
// Like the runtime's control it can show an image of the module's image library: the image
// draws its current frame at the control's top left corner and runs its animation on the
// window's timer, whose ticks the control routes to it and after which it repaints what the
// image invalidated.
//
// Once drawn on or showing an image, a control holds objects of the module (its context and
// attributes, the image): its last reference must go before the module is unloaded.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/win32/gdi_types.h"
#include "vm/protocol/zep_image.h"

class IImageFacadeView;

namespace qxhost {

// One IZEPImage::Invalidate: the box {left, top, right, bottom}, or the whole control.
struct InvalidationRecord {
    bool whole = false;
    RECT box{};
    BOOL erase = FALSE;
};

class ImageControlRef;

class ImageControl final : public IZEPImage {
public:
    // Back-end of the drawing context: GDI, so that the raster operation the module sets on
    // the device context governs what the context draws.
    static constexpr uint32_t kContextFlags = 0x01;

    // A control with a white client area of that size; empty, with the reason, when the size
    // is not positive or the screen has no room for it.
    static ImageControlRef Create(int32_t width, int32_t height, std::string* error);

    ImageControl(const ImageControl&) = delete;
    ImageControl& operator=(const ImageControl&) = delete;

    // ---- IZEPImage ----
    int32_t AddRef() override;
    int32_t Release() override;  // the control goes with its last reference
    IDrawContext* pGetDrawContextDefault(uint32_t flags, int32_t bitsPerPixel) override;
    void Invalidate(const void* rect, BOOL erase) override;
    int32_t nGetWidth() override { return width_; }
    int32_t nGetHeight() override { return height_; }
    IDrawAttributes* pGetDrawAttributes() override { return attributes_; }
    void SetDrawAttributes(IDrawAttributes* attributes) override;
    HDC hGetDC(uint32_t flags, int32_t bitsPerPixel) override;
    // Releases the drawing context and gives the window's device context back.
    void EndDrawing(int32_t flag) override;
    BOOL bKeepsAlpha() override { return FALSE; }
    BOOL bHasDC() override { return TRUE; }
    // The module's drawing context on the window's device context, made on first need and
    // kept until drawing ends; null when the module offers no drawing services.
    IDrawContext* pGetDrawContext(uint32_t flags, int32_t bitsPerPixel, CXError* error) override;

    // ---- The host's side ----
    HWND Window() const { return window_; }
    // The client-area pixel at (x, y) as 0x00BBGGRR; CLR_INVALID outside the client area.
    COLORREF Pixel(int32_t x, int32_t y) const;
    int32_t InvalidateCount() const { return static_cast<int32_t>(invalidations_.size()); }
    const std::vector<InvalidationRecord>& Invalidations() const { return invalidations_; }
    // The flags of every EndDrawing, in order.
    const std::vector<int32_t>& EndDrawingFlags() const { return endings_; }
    void ClearRecords();

    // Shows the image of a file, or of bytes whose name tells the format, in place of the one
    // shown before: its first frame is drawn and its animation started. False, with the
    // reason, when the module's image library is missing or cannot load it.
    bool bShowImageFile(std::u16string_view path, std::string* error);
    bool bShowImageBytes(std::u16string_view name, const std::vector<uint8_t>& bytes,
                         std::string* error);
    // The frame count of the image shown (1 for a still image, 0 without one).
    int32_t nShownFrameCount() const { return shownFrames_; }
    // The timer id the shown image's animation runs with.
    static constexpr uint32_t kAnimationTimerId = 1;

private:
    ImageControl(HWND window, const RECT& place);
    ~ImageControl();
    // The window's device context, taken on first need.
    HDC Dc();
    void ReleaseDrawing();
    template <typename Load>
    bool bShow(Load load, std::string* error);
    void ForgetShown();
    void PaintShown();
    static void OnMessage(void* context, HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::atomic<int32_t> count_{0};
    HWND window_;
    RECT place_;
    int32_t width_;
    int32_t height_;
    HDC dc_ = nullptr;
    IDrawContext* context_ = nullptr;        // one reference held
    IDrawAttributes* attributes_ = nullptr;  // one reference held
    std::vector<InvalidationRecord> invalidations_;
    std::vector<int32_t> endings_;
    IImageFacadeView* shown_ = nullptr;  // one reference held
    int32_t shownFrames_ = 0;
};

// A counted reference to a control (copies share it).
class ImageControlRef {
public:
    ImageControlRef() = default;
    // Adds a reference to the control.
    explicit ImageControlRef(ImageControl* control);
    ImageControlRef(const ImageControlRef& other) : ImageControlRef(other.control_) {}
    ImageControlRef(ImageControlRef&& other) noexcept;
    ImageControlRef& operator=(ImageControlRef other) noexcept;
    ~ImageControlRef();

    explicit operator bool() const { return control_ != nullptr; }
    ImageControl* Get() const { return control_; }
    ImageControl* operator->() const { return control_; }

private:
    ImageControl* control_ = nullptr;
};

}  // namespace qxhost
