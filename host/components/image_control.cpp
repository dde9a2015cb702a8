#include "host/components/image_control.h"

#include <optional>
#include <utility>

#include "host/components/module_draw_context.h"
#include "host/components/module_object_refs.h"
#include "host/components/window_placement.h"
#include "platform/win32/gdi.h"
#include "platform/win32/standin_screen.h"
#include "platform/win32/user.h"

namespace qxhost {

ImageControlRef ImageControl::Create(int32_t width, int32_t height, std::string* error) {
    auto fail = [error](const std::string& reason) {
        if (error != nullptr) *error = reason;
        return ImageControlRef();
    };
    if (width <= 0 || height <= 0) return fail("a window needs a positive width and height");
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

ImageControl::~ImageControl() {
    ReleaseDrawing();
    ReleaseAttributes(std::exchange(attributes_, nullptr));
    DestroyWindow(window_);
    ReleasePlace(place_);
}

int32_t ImageControl::AddRef() {
    return ++count_;
}

int32_t ImageControl::Release() {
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
    invalidations_.push_back(record);
    InvalidateRect(window_, record.whole ? nullptr : &record.box, erase);
}

void ImageControl::SetDrawAttributes(IDrawAttributes* attributes) {
    AddRefAttributes(attributes);
    ReleaseAttributes(std::exchange(attributes_, attributes));
}

HDC ImageControl::hGetDC(uint32_t /*flags*/, int32_t /*bitsPerPixel*/) {
    return Dc();
}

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

ImageControlRef::ImageControlRef(ImageControlRef&& other) noexcept
    : control_(std::exchange(other.control_, nullptr)) {}

ImageControlRef& ImageControlRef::operator=(ImageControlRef other) noexcept {
    std::swap(control_, other.control_);
    return *this;
}

ImageControlRef::~ImageControlRef() {
    if (control_ != nullptr) control_->Release();
}

}  // namespace qxhost
