/*
 * Gives the module a real window to draw on and shows images from its library there. Drawing goes
 * through one device context and one module context, both taken on first need, shared by later
 * calls and dropped together by EndDrawing or the destructor. Showing an image loads it through
 * the module, hooks the window's messages, paints the first frame and starts the animation; timer
 * ticks then come back through OnMessage, which repaints. Module objects are held by counted
 * references, and each must be given back while the window it draws on still exists.
 */
#include "host/components/image_control.h"

#include <optional>
#include <utility>

#include "host/components/module_draw_context.h"
#include "host/components/module_object_refs.h"
#include "host/components/window_placement.h"
#include "host/vm/vm_host.h"
#include "platform/win32/gdi.h"
#include "platform/win32/standin_screen.h"
#include "platform/win32/user.h"
#include "platform/win32/window_timers.h"
#include "vm/protocol/image_library_view.h"

namespace qxhost {

namespace {

constexpr int32_t kImageLibraryProxy = 1;

}  // namespace

ImageControlRef ImageControl::Create(int32_t width, int32_t height, std::string* error) {
    auto fail = [error](const std::string& reason) {
        if (error != nullptr) *error = reason;
        return ImageControlRef();
    };
    if (width <= 0 || height <= 0) return fail("a window needs a positive width and height");
    // The reserved place must be given back on each failure from here on; once the control exists,
    // its destructor does that.
    const std::optional<RECT> place = ReservePlace(width, height);
    if (!place) return fail("the screen has no room for a window of that size");
    HWND window = QxCreateStandInWindow(&*place, &*place);
    if (window == nullptr) {
        ReleasePlace(*place);
        return fail("the stand-in window cannot be made");
    }
    // The control is its own owner: its last Release deletes it.
    return ImageControlRef(new ImageControl(window, *place));
}

// The count starts at zero, and the ImageControlRef made in Create adds the first reference.
ImageControl::ImageControl(HWND window, const RECT& place)
    : window_(window),
      place_(place),
      width_(place.right - place.left),
      height_(place.bottom - place.top) {
    // Another control may have drawn on this part of the screen before: start blank.
    if (HDC dc = GetDC(window_)) {
        const RECT client{0, 0, width_, height_};
        FillRect(dc, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        ReleaseDC(window_, dc);
    }
}

// The order matters: the image's message handler and animation use the window, and so does the
// device context, so both go before DestroyWindow. The place is released last, when no window
// occupies it any more.
ImageControl::~ImageControl() {
    ForgetShown();
    ReleaseDrawing();
    ReleaseAttributes(std::exchange(attributes_, nullptr));
    DestroyWindow(window_);
    ReleasePlace(place_);
}

int32_t ImageControl::AddRef() {
    return ++count_;
}

int32_t ImageControl::Release() {
    // The result is kept in a local because count_ no longer exists after the delete.
    const int32_t left = --count_;
    if (left == 0) delete this;
    return left;
}

IDrawContext* ImageControl::pGetDrawContextDefault(uint32_t flags, int32_t bitsPerPixel) {
    return pGetDrawContext(flags, bitsPerPixel, nullptr);
}

void ImageControl::Invalidate(const void* rect, BOOL erase) {
    InvalidationRecord record;
    record.erase = erase;
    if (rect == nullptr)
        record.whole = true;
    else
        record.box = *static_cast<const RECT*>(rect);
    // For a whole-control request the box stays all zero, so readers must look at the whole flag
    // first.
    invalidations_.push_back(record);
    InvalidateRect(window_, record.whole ? nullptr : &record.box, erase);
}

// The new object is counted before the old one is released: setting the same attributes again
// could otherwise drop their last reference while they are still wanted.
void ImageControl::SetDrawAttributes(IDrawAttributes* attributes) {
    AddRefAttributes(attributes);
    ReleaseAttributes(std::exchange(attributes_, attributes));
}

// Hands out the same cached device context that pGetDrawContext draws on. The caller does not
// release it; it stays valid until EndDrawing.
HDC ImageControl::hGetDC(uint32_t /*flags*/, int32_t /*bitsPerPixel*/) {
    return Dc();
}

// The flag is recorded even when nothing was drawn. A later request for a context simply makes a
// new one.
void ImageControl::EndDrawing(int32_t flag) {
    endings_.push_back(flag);
    ReleaseDrawing();
}

IDrawContext* ImageControl::pGetDrawContext(uint32_t /*flags*/, int32_t /*bitsPerPixel*/,
                                            CXError* /*error*/) {
    if (context_ == nullptr) {
        HDC dc = Dc();
        if (dc == nullptr) return nullptr;
        context_ = NewModuleContextOnDc(dc, kContextFlags);
        if (context_ == nullptr) return nullptr;
    }
    // The caller gets a reference of its own besides the one kept in context_, so its context
    // object outlives EndDrawing until it releases it.
    AddRefContext(context_);
    return context_;
}

COLORREF ImageControl::Pixel(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return CLR_INVALID;
    HDC dc = GetDC(window_);
    if (dc == nullptr) return CLR_INVALID;
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(window_, dc);
    return colour;
}

void ImageControl::ClearRecords() {
    invalidations_.clear();
    endings_.clear();
}

// The image's dynamic types belong to the module, which the vptr check would report.
template <typename Load>
__attribute__((no_sanitize("vptr"))) bool ImageControl::bShow(Load load, std::string* error) {
    auto fail = [error](const char* reason) {
        if (error != nullptr) *error = reason;
        return false;
    };
    const QueryProxyFn query = Vm().Exports().queryProxy;
    IComposanteProxy* proxy = query != nullptr ? query(kImageLibraryProxy) : nullptr;
    if (proxy == nullptr) return fail("the module's image library is not available");
    IImageLibraryView* library = static_cast<IImageLibraryProxyView*>(proxy)->pGetImageLibrary();
    // The proxy is needed only to reach the library, which is released separately below, after
    // both the image and its draw parameters have been asked of it.
    proxy->Release();
    if (library == nullptr) return fail("the module's image library is not available");
    IImageFacadeView* image = load(library);
    IDrawParamsView* params = image != nullptr ? library->pNewDrawParameters() : nullptr;
    library->Release();
    if (image == nullptr) return fail("the image cannot be loaded");
    // The previous image goes only now that the new one is loaded, so a failed load leaves the old
    // one on show and still animated.
    ForgetShown();
    shown_ = image;
    // Without draw parameters an image draws nothing; the defaults show it at natural size.
    if (params != nullptr) {
        shown_->SetDrawParametersFrom(params->pGetParams());
        params->Release();
    }
    SIZE strip{0, 0};
    shown_->GetSize(&strip);
    const int32_t frameWidth = shown_->nGetFrameWidth();
    const int32_t frameHeight = shown_->nGetFrameHeight();
    // Frames lie in a grid: a strip of 128 by 64 with frames of 32 by 32 has 4 * 2 = 8. A frame
    // size that is not positive gives 0 instead of a division by zero.
    shownFrames_ =
        frameWidth > 0 && frameHeight > 0 ? (strip.cx / frameWidth) * (strip.cy / frameHeight) : 0;
    const RECT place{0, 0, frameWidth, frameHeight};
    shown_->bSetDisplayRect(&place);
    // The handler is in place before the animation starts, so that its first tick already finds
    // the control.
    QxSetWindowMessageHandler(window_, &ImageControl::OnMessage, this);
    PaintShown();
    shown_->bStartAnimation(window_, kAnimationTimerId);
    return true;
}

__attribute__((no_sanitize("vptr"))) bool ImageControl::bShowImageFile(std::u16string_view path,
                                                                       std::string* error) {
    // A view need not end in a null character, which the pointer passed to the library relies on;
    // the copy supplies it and lives through the load.
    const std::u16string name(path);
    return bShow(
        [&name](IImageLibraryView* library) {
            return library->pLoadFromFileItf(name.c_str(), nullptr);
        },
        error);
}

__attribute__((no_sanitize("vptr"))) bool ImageControl::bShowImageBytes(
    std::u16string_view name, const std::vector<uint8_t>& bytes, std::string* error) {
    const std::u16string text(name);
    return bShow(
        [&](IImageLibraryView* library) {
            return library->pLoadFromMemoryItf(text.c_str(), bytes.data(),
                                               static_cast<uint32_t>(bytes.size()), nullptr);
        },
        error);
}

// Unhooks the handler first, so that no tick reaches an image that is being stopped and released.
// Does nothing when no image is shown, which lets bShow and the destructor call it freely.
__attribute__((no_sanitize("vptr"))) void ImageControl::ForgetShown() {
    if (shown_ == nullptr) return;
    QxSetWindowMessageHandler(window_, nullptr, nullptr);
    shown_->StopAnimation();
    std::exchange(shown_, nullptr)->Release();
    shownFrames_ = 0;
}

// Callers make sure an image is shown, as shown_ is used unchecked. It pairs its own GetDC with
// ReleaseDC and leaves the cached dc_ alone.
__attribute__((no_sanitize("vptr"))) void ImageControl::PaintShown() {
    HDC dc = GetDC(window_);
    if (dc == nullptr) return;
    shown_->Draw(dc);
    ReleaseDC(window_, dc);
}

// A tick of the shown image's timer: the image moves to its next frame and invalidates where
// it shows, which is painted at once (the stand-in has no message loop to do it later).
__attribute__((no_sanitize("vptr"))) void ImageControl::OnMessage(void* context, HWND /*window*/,
                                                                  UINT message, WPARAM wParam,
                                                                  LPARAM /*lParam*/) {
    // The context is the control that bShow registered with the handler.
    auto* control = static_cast<ImageControl*>(context);
    if (message != WM_TIMER || control->shown_ == nullptr) return;
    if (!control->shown_->bOnAnimationTimer(static_cast<uint32_t>(wParam))) return;
    // The rectangles only tell whether anything was invalidated: the current frame is drawn once
    // as a whole, whichever parts they name.
    RECT invalidated[8];
    if (QxTakeInvalidatedRects(control->window_, invalidated, 8) > 0) control->PaintShown();
}

// A failed GetDC is not remembered, so the next call tries again.
HDC ImageControl::Dc() {
    if (dc_ == nullptr) dc_ = GetDC(window_);
    return dc_;
}

void ImageControl::ReleaseDrawing() {
    // The context draws on the device context: it goes first.
    ReleaseContext(std::exchange(context_, nullptr));
    if (dc_ != nullptr) ReleaseDC(window_, std::exchange(dc_, nullptr));
}

ImageControlRef::ImageControlRef(ImageControl* control) : control_(control) {
    if (control_ != nullptr) control_->AddRef();
}

// Takes over the other's reference without touching the count, and leaves the other empty.
ImageControlRef::ImageControlRef(ImageControlRef&& other) noexcept
    : control_(std::exchange(other.control_, nullptr)) {}

// The parameter already holds its own reference, by copy or by move. After the swap it carries the
// old control and releases it on return, which also makes self-assignment harmless.
ImageControlRef& ImageControlRef::operator=(ImageControlRef other) noexcept {
    std::swap(control_, other.control_);
    return *this;
}

ImageControlRef::~ImageControlRef() {
    if (control_ != nullptr) control_->Release();
}

}  // namespace qxhost
