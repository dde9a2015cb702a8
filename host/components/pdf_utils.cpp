/*
 * Loads PDF documents with poppler and renders their pages with cairo into 32-bit pixels. A
 * PdfUtils object hands out independent PdfPicture objects, each with one document and one
 * selected page. Both ways of loading end in bLoadBytes, which opens the first page; selecting
 * another goes through the same bOpenPage, where the size limits are enforced. Pixels come either
 * from a rendering the picture keeps or from drawing straight into the caller's buffer, and
 * bRender does the work for both.
 */
#include "host/components/pdf_utils.h"

#include <cairo.h>
#include <poppler.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <string>

#include "host/components/regular_file.h"
#include "platform/fonts/text_utf.h"
#include "vm/protocol/pdf_component.h"

namespace qxhost {

namespace {

struct GObjectUnref {
    void operator()(gpointer object) const { g_object_unref(object); }
};
struct SurfaceDestroy {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDestroy {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};
using Document = std::unique_ptr<PopplerDocument, GObjectUnref>;
using Page = std::unique_ptr<PopplerPage, GObjectUnref>;
using Surface = std::unique_ptr<cairo_surface_t, SurfaceDestroy>;
using Context = std::unique_ptr<cairo_t, ContextDestroy>;

// PDF sizes are in points of 1/72 inch, and pixels are counted at 96 to the inch.
constexpr double kPixelsPerPoint = 96.0 / 72.0;

// Rounds up so that a partly covered pixel still counts: 595 points are 793.33 pixels and give
// 794. The small subtraction keeps a product that lands just above a whole number through rounding
// error from gaining a pixel.
int32_t nPixels(double points) {
    return static_cast<int32_t>(std::ceil(points * kPixelsPerPoint - 1e-6));
}

// Paints the page white, then the page scaled to the surface.
bool bRender(PopplerPage* page, cairo_surface_t* surface, int32_t width, int32_t height) {
    double pageWidth = 0;
    double pageHeight = 0;
    poppler_page_get_size(page, &pageWidth, &pageHeight);
    // Written as a negated test so that a NaN size is refused too.
    if (!(pageWidth > 0 && pageHeight > 0)) return false;
    const Context context(cairo_create(surface));
    cairo_set_source_rgb(context.get(), 1, 1, 1);
    cairo_paint(context.get());
    // Each axis has its own factor, so the page fills the surface exactly and is stretched when
    // the proportions differ. A 612-point width on 816 pixels is scaled by 1.333.
    cairo_scale(context.get(), width / pageWidth, height / pageHeight);
    poppler_page_render(page, context.get());
    const bool drawn = cairo_status(context.get()) == CAIRO_STATUS_SUCCESS;
    // Cairo may hold drawing back; the flush makes it reach the memory that callers read directly.
    cairo_surface_flush(surface);
    return drawn;
}

// page_ is set only while document_ is, and width_, height_ and current_ describe it. rendered_,
// when set, is the picture of that page at that size. The object starts with one reference, which
// belongs to whoever asked for it.
class PdfPicture final : public IPdfPicture {
public:
    int32_t AddRef() override { return ++refs_; }
    int32_t Release() override {
        const int32_t left = --refs_;
        if (left == 0) delete this;
        return left;
    }

    bool bLoadFromFile(LPCWSTR name) override {
        // The old document goes before the new one is tried, so a failed load leaves the picture
        // empty.
        Clear();
        if (name == nullptr) return false;
        std::string bytes;
        // The file is read here: poppler gets bytes only and never opens a path itself.
        if (!bReadRegularFile(qx::fonts::Utf16ToUtf8(name), &bytes)) return false;
        return bLoadBytes(bytes.data(), bytes.size());
    }
    bool bLoadFromMemory(const void* data, size_t size) override {
        Clear();
        if (data == nullptr || size == 0) return false;
        return bLoadBytes(data, size);
    }

    int32_t nGetWidth() override { return width_; }
    int32_t nGetHeight() override { return height_; }
    // Without a document this answers 1, while the width and height are then 0.
    int32_t nGetPageCount() override { return document_ ? pageCount_ : 1; }
    int32_t nGetCurrentPage() override { return current_; }
    // Pages count from zero. A refused page leaves the current one selected.
    bool bSelectPage(int32_t page) override {
        if (!document_ || page < 0 || page >= pageCount_) return false;
        return bOpenPage(page);
    }

    // Renders on the first call and reuses the result afterwards. The picture keeps the pixels:
    // the pointer given out is valid until a page is selected, a load begins or the last reference
    // goes.
    bool bLockPixels(STPdfPixels* out) override {
        if (out == nullptr || !page_) return false;
        if (!rendered_) {
            Surface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width_, height_));
            if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
            if (!bRender(page_.get(), surface.get(), width_, height_)) return false;
            rendered_ = std::move(surface);
        }
        *out = {cairo_image_surface_get_data(rendered_.get()), width_, height_,
                cairo_image_surface_get_stride(rendered_.get())};
        return true;
    }

    bool bDrawPage(uint8_t* bits, int32_t width, int32_t height, int32_t stride) override {
        // The product is taken in 64 bits, because 100000 by 100000 would overflow 32. The stride
        // must hold a full row of four-byte pixels as cairo lays them out.
        if (!page_ || bits == nullptr || width <= 0 || height <= 0 ||
            static_cast<int64_t>(width) * height > kPdfMaxPagePixels ||
            stride < cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width)) {
            return false;
        }
        // The surface wraps the caller's memory without copying or owning it, and is destroyed
        // before the return. The kept rendering is not touched.
        Surface surface(
            cairo_image_surface_create_for_data(bits, CAIRO_FORMAT_ARGB32, width, height, stride));
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return false;
        return bRender(page_.get(), surface.get(), width, height);
    }

private:
    ~PdfPicture() = default;

    void Clear() {
        rendered_.reset();
        page_.reset();
        document_.reset();
        pageCount_ = 0;
        current_ = 0;
        width_ = 0;
        height_ = 0;
    }

    bool bLoadBytes(const void* data, size_t size) {
        // g_bytes_new copies the data, so the caller's buffer may go after the load. The document
        // keeps its own reference to the bytes, which is why this one is dropped at once.
        GBytes* bytes = g_bytes_new(data, size);
        GError* error = nullptr;
        // The null argument is the password, so a document that needs one to open fails to load.
        Document document(poppler_document_new_from_bytes(bytes, nullptr, &error));
        g_bytes_unref(bytes);
        if (error != nullptr) g_error_free(error);
        if (!document) return false;
        const int pages = poppler_document_get_n_pages(document.get());
        if (pages <= 0) return false;
        // bOpenPage reads document_, so it is stored first and cleared again if the first page is
        // refused.
        document_ = std::move(document);
        pageCount_ = pages;
        if (bOpenPage(0)) return true;
        Clear();
        return false;
    }

    // Selects the page when it has a size within the drawing services' limit.
    bool bOpenPage(int32_t index) {
        Page page(poppler_document_get_page(document_.get(), index));
        if (!page) return false;
        double pageWidth = 0;
        double pageHeight = 0;
        poppler_page_get_size(page.get(), &pageWidth, &pageHeight);
        // Bounding the size at 1e9 keeps the conversion to int32_t in nPixels within range.
        if (!(pageWidth > 0 && pageHeight > 0) || pageWidth * kPixelsPerPoint > 1e9 ||
            pageHeight * kPixelsPerPoint > 1e9) {
            return false;
        }
        const int32_t width = nPixels(pageWidth);
        const int32_t height = nPixels(pageHeight);
        if (width <= 0 || height <= 0 || static_cast<int64_t>(width) * height > kPdfMaxPagePixels)
            return false;
        // Nothing changes until all checks have passed. The old rendering must go together with
        // the old page, or bLockPixels would return the wrong one.
        rendered_.reset();
        page_ = std::move(page);
        current_ = index;
        width_ = width;
        height_ = height;
        return true;
    }

    std::atomic<int32_t> refs_{1};
    Document document_;
    Page page_;
    Surface rendered_;
    int32_t pageCount_ = 0;
    int32_t current_ = 0;
    int32_t width_ = 0;
    int32_t height_ = 0;
};

class PdfUtils final : public IPdfUtils {
public:
    int32_t nGetProtocol() override { return 1; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override { return kPdfUtilsKind; }
    void Release() override {
        if (--refs_ == 0) delete this;
    }
    void SetSearchState(int32_t state) override { searchState_ = state; }
    // The new picture does not depend on this object and may outlive it.
    IPdfPicture* pNewPdfPicture(int32_t) override { return new PdfPicture(); }

private:
    ~PdfUtils() = default;

    std::atomic<int32_t> refs_{1};
    std::atomic<int32_t> searchState_{1};
};

}  // namespace

// The caller owns the one reference the object starts with and ends it with Release.
IPdfUtils* NewPdfUtils() {
    return new PdfUtils();
}

}  // namespace qxhost
