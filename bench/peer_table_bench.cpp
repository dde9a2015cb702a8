// Every image operation and drawing path the module is measured on, beside the peer a user
// would pick instead, in one run: the module's effects object and BMP codec beside Pillow (and
// single-threaded libvips for the blur) in child processes, the GDI and GDI+ stand-ins beside
// cairo drawing the same shapes, AlphaBlend beside pixman's OVER. Each case runs several times;
// the table shows the medians and their ratio (module / peer, below 1 the module is faster).
#include <cairo.h>
#include <pixman.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <set>

#include "bench_support.h"
#include "codecs/bmp_codec.h"
#include "codecs/dib/bmp_writer.h"
#include "codecs/png/png_writer.h"
#include "draw/bitmap_effects.h"
#include "draw/picture.h"
#include "draw/picture_factories.h"
#include "foundation/xerror.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/gdi.h"
#include "platform/win32/msimg32.h"

namespace {

using namespace qx_bench;

// An odd count gives Median a true middle sample, index 7 / 2 = 3 of the sorted times. The Pillow
// child process is told the same count.
constexpr int kRuns = 7;
constexpr int kCanvas = 1000;
constexpr int kShapes = 10000;
// Half the photo in each direction, so that the enlarging case, whose target is the full photo
// size, scales by 2.
constexpr int32_t kSmallWidth = kPhotoWidth / 2;
constexpr int32_t kSmallHeight = kPhotoHeight / 2;

// The list is taken by value so that sorting leaves the caller's samples alone. An even count
// gives the upper of the two middle values: 1, 2, 3, 4 picks index 2, which is 3. An empty list
// gives -1, the mark for "no time" that Row prints as a dash.
double Median(std::vector<double> values) {
    if (values.empty()) return -1;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Median seconds of `runs` calls after one warm-up call; -1 when a call fails.
double Time(const std::function<bool()>& action, int runs = kRuns) {
    // The warm-up also builds the static canvases and fills the blend pixels inside the drawing
    // functions, work that would otherwise be charged to the first sample.
    if (!action()) return -1;
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        // One failed run throws away the samples already taken, so a case that fails part of the
        // way shows a dash and not a median of fewer runs.
        if (!action()) return -1;
        // The clock stops after the action has returned, so releasing the picture or codec that
        // the action created is part of the measured time.
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    return Median(seconds);
}

// ---- the module's image operations

struct ReleasePicture {
    // Ownership is given up through Release, not delete. unique_ptr skips its deleter for a null
    // pointer, so no null test is needed here.
    void operator()(CPicture* picture) const { picture->Release(); }
};
using PicturePtr = std::unique_ptr<CPicture, ReleasePicture>;
struct ReleaseEffects {
    void operator()(CBitmapEffects* effects) const { effects->Release(); }
};
using EffectsPtr = std::unique_ptr<CBitmapEffects, ReleaseEffects>;
struct ReleaseImage {
    void operator()(CImage* image) const { image->Release(); }
};

// Encodes the generated rows with the module's own PNG writer. The module loads these bytes from
// memory, and main writes the same bytes to disk for the peers, so both sides start from one file.
std::vector<uint8_t> PngOf(int32_t width, int32_t height) {
    const auto rows = PhotoPixels(width, height);
    CWriteStream out;
    bWriteRowsAsPng(out.pGet(), rows.data(), width, height, false);
    return out.Bytes();
}

// Wraps the rows in a packed 24-bit DIB first, because the BMP writer takes a global memory handle
// and not bare rows.
std::vector<uint8_t> BmpOf(int32_t width, int32_t height) {
    CGlobalPackedDib dib(PhotoPixels(width, height), width, height, 24);
    CWriteStream out;
    bWritePackedDibToBmpStream(dib.hGet(), out.pGet(), 0, nullptr);
    return out.Bytes();
}

// A library picture over the decoded file, as the module holds a loaded image.
PicturePtr LoadPicture(const std::vector<uint8_t>& png) {
    PicturePtr loaded(pNewLibraryPicture(nullptr));
    CReadStream stream(png);
    _CXErrorModule61 error;
    // On failure the smart pointer releases the half-loaded picture, and the null result travels
    // on through EffectsOf to the check in main.
    if (loaded == nullptr || !loaded->bLoadFromStream(stream.pGet(), 0, &error)) return nullptr;
    return loaded;
}

// A null picture gives null effects, so a failed load needs no separate test before this call.
EffectsPtr EffectsOf(CPicture* picture) {
    return EffectsPtr(picture ? picture->pCreateBitmapEffects(nullptr, 0, nullptr) : nullptr);
}

bool bRotated(CBitmapEffects* effects, double degrees, int32_t flags, LONG width) {
    const PackedColour black{0, 0, 0, 255};
    PicturePtr rotated(effects->pRotate(degrees, &black, nullptr, nullptr, flags, 0));
    // The width check makes a wrongly sized result count as a failed run. A quarter turn swaps the
    // sides, so main expects the photo's height as the new width there, and the unchanged width
    // for 30 degrees.
    return rotated != nullptr && rotated->nGetWidth() == width;
}

// The resized picture is a new object, released at the end of each call, so repeated runs start
// from the same source size.
bool bResampled(CBitmapEffects* effects, SIZE size) {
    PicturePtr resized(effects->pResample(&size, 1, 0));
    return resized != nullptr && resized->nGetWidth() == size.cx;
}

bool bDecodedBmp(const std::vector<uint8_t>& file) {
    // A new codec for each call keeps a decoded image from one run out of the next.
    std::unique_ptr<CImage, ReleaseImage> image(new CCodecBmp(nullptr));
    CReadStream stream(file);
    _CXErrorModule61 error;
    return image->bLoadFromStream(stream.pGet(), 1, &error);
}

// ---- the drawing stand-ins and their peers

struct Shape {
    // RandomShapes leaves x0 <= x1 and y0 <= y1. Equal values are possible, so a shape may have
    // zero width or height.
    int x0, y0, x1, y1;
    uint32_t colour;  // 0x00RRGGBB
};

std::vector<Shape> RandomShapes(unsigned seed) {
    // A fixed seed gives the same shapes on each run of the program, and the module and its peer
    // draw the very same list.
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> coordinate(0, kCanvas - 1);
    std::uniform_int_distribution<uint32_t> colour(0, 0xFFFFFF);
    std::vector<Shape> shapes(kShapes);
    for (Shape& s : shapes) {
        // Brace initialisation evaluates its items from left to right, so the random draws land in
        // the fields in a fixed order. Function arguments in parentheses would not promise that.
        s = Shape{coordinate(random), coordinate(random), coordinate(random), coordinate(random),
                  colour(random)};
        // The corners are put in order because the cairo and GDI+ paths compute x1 - x0 and y1 -
        // y0 as sizes, which must not be negative.
        if (s.x1 < s.x0) std::swap(s.x0, s.x1);
        if (s.y1 < s.y0) std::swap(s.y0, s.y1);
    }
    return shapes;
}

// COLORREF keeps red in the low byte, the reverse of Shape::colour: 0x112233 becomes 0x332211.
COLORREF ColourRef(uint32_t rgb) {
    return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// Owns a memory device context with a 32-bit DIB section selected into it, so that GDI can draw on
// pixels that the program can also reach directly.
class CDibCanvas {
public:
    CDibCanvas() {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = kCanvas;
        info.bmiHeader.biHeight = kCanvas;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        m_hDc = CreateCompatibleDC(nullptr);
        // GDI allocates the pixels and stores their address in m_pBits. They belong to the bitmap,
        // so the pointer is good until DeleteObject and is not freed by itself.
        m_hBitmap = CreateDIBSection(m_hDc, &info, DIB_RGB_COLORS, &m_pBits, nullptr, 0);
        // The bitmap that came with the context is kept, because the destructor has to put it
        // back.
        m_hPrevious = SelectObject(m_hDc, m_hBitmap);
    }
    ~CDibCanvas() {
        // The order matters: GDI does not delete a bitmap that is still selected into a device
        // context, so the old one is selected first.
        SelectObject(m_hDc, m_hPrevious);
        DeleteObject(m_hBitmap);
        DeleteDC(m_hDc);
    }
    // A copy would delete the same handles a second time.
    CDibCanvas(const CDibCanvas&) = delete;
    CDibCanvas& operator=(const CDibCanvas&) = delete;

    HDC hDc() const { return m_hDc; }
    // At 32 bits a pixel the rows need no padding, so the canvas can be treated as one run of
    // kCanvas * kCanvas values.
    uint32_t* pPixels() const { return static_cast<uint32_t*>(m_pBits); }

private:
    HDC m_hDc = nullptr;
    HBITMAP m_hBitmap = nullptr;
    HGDIOBJ m_hPrevious = nullptr;
    void* m_pBits = nullptr;
};

bool bGdiShapes(const std::vector<Shape>& shapes, bool ellipses) {
    // The canvas survives between runs and is not cleared. The fills are opaque, so what lies
    // underneath does not change the work.
    static CDibCanvas canvas;
    // Without a pen GDI draws no outline, which matches the plain fill on the cairo side.
    SelectObject(canvas.hDc(), GetStockObject(NULL_PEN));
    // The stock DC brush takes its colour from SetDCBrushColor, so the loop creates and deletes no
    // brush for each shape.
    SelectObject(canvas.hDc(), GetStockObject(DC_BRUSH));
    for (const Shape& s : shapes) {
        SetDCBrushColor(canvas.hDc(), ColourRef(s.colour));
        if (ellipses)
            Ellipse(canvas.hDc(), s.x0, s.y0, s.x1, s.y1);
        else
            Rectangle(canvas.hDc(), s.x0, s.y0, s.x1, s.y1);
    }
    return true;
}

struct CairoCanvas {
    // Members are initialised in the order of declaration, so the surface has to stay above the
    // context that is created from it.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kCanvas, kCanvas);
    cairo_t* cr = cairo_create(surface);
    CairoCanvas() = default;
    ~CairoCanvas() {
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    CairoCanvas(const CairoCanvas&) = delete;
    CairoCanvas& operator=(const CairoCanvas&) = delete;
};

bool bCairoShapes(const std::vector<Shape>& shapes, bool ellipses, bool antialias, double alpha) {
    static CairoCanvas canvas;
    cairo_t* cr = canvas.cr;
    // The context is shared by the aliased and antialiased cases, so the mode is set again on each
    // call and not inherited from the previous case.
    cairo_set_antialias(cr, antialias ? CAIRO_ANTIALIAS_GRAY : CAIRO_ANTIALIAS_NONE);
    for (const Shape& s : shapes) {
        // cairo takes channels from 0 to 1 without premultiplied alpha, so 0xFF becomes 1.0 and
        // alpha is passed separately.
        cairo_set_source_rgba(cr, ((s.colour >> 16) & 0xFF) / 255.0,
                              ((s.colour >> 8) & 0xFF) / 255.0, (s.colour & 0xFF) / 255.0, alpha);
        const double w = s.x1 - s.x0, h = s.y1 - s.y0;
        if (!ellipses) {
            cairo_rectangle(cr, s.x0, s.y0, w, h);
        } else if (w > 0 && h > 0) {
            // The ellipse is a unit circle under a scaled transform: x0 = 100 and x1 = 300 give
            // centre 200 and radius 100. Zero sizes are kept out because a zero scale cannot be
            // inverted and would put the context into an error state for later shapes.
            cairo_save(cr);
            cairo_translate(cr, s.x0 + w / 2, s.y0 + h / 2);
            cairo_scale(cr, w / 2, h / 2);
            cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
            // Restoring undoes the transform but keeps the path, which is not part of the saved
            // state, so the fill below still sees the ellipse.
            cairo_restore(cr);
        }
        // Filling also clears the path, so the next shape starts empty. For a skipped ellipse
        // there is no path and nothing is drawn.
        cairo_fill(cr);
    }
    cairo_surface_flush(canvas.surface);
    return true;
}

// Antialiased ellipses through the GDI+ stand-in on a 32-bit ARGB bitmap, the module's own.
bool bGdiplusEllipses(const std::vector<Shape>& shapes, uint32_t alpha) {
    // The bitmap is created once and kept for the rest of the program. With no pixel buffer passed
    // in, GDI+ allocates its own.
    static GpBitmap* bitmap = [] {
        GpBitmap* made = nullptr;
        GdipCreateBitmapFromScan0(kCanvas, kCanvas, 0, PixelFormat32bppARGB, nullptr, &made);
        return made;
    }();
    if (bitmap == nullptr) return false;
    // Graphics and brush are made and deleted within each call, so their small cost is in the
    // time. The static bitmap's creation falls in the warm-up.
    GpGraphics* graphics = nullptr;
    if (GdipGetImageGraphicsContext(bitmap, &graphics) != Ok) return false;
    GdipSetSmoothingMode(graphics, SmoothingModeAntiAlias);
    GpSolidFill* brush = nullptr;
    GdipCreateSolidFill(0xFF000000u, &brush);
    for (const Shape& s : shapes) {
        // The alpha goes into the top byte above the 24-bit colour: 0x80 with 0x336699 gives
        // 0x80336699. This replaces the brush's starting black before the first fill.
        GdipSetSolidFillColor(brush, (alpha << 24) | s.colour);
        GdipFillEllipse(graphics, brush, static_cast<REAL>(s.x0), static_cast<REAL>(s.y0),
                        static_cast<REAL>(s.x1 - s.x0), static_cast<REAL>(s.y1 - s.y0));
    }
    GdipDeleteBrush(brush);
    GdipDeleteGraphics(graphics);
    return true;
}

// A premultiplied source of every alpha over an opaque destination, as the GDI bench does.
void FillBlendPixels(uint32_t* source, uint32_t* dest) {
    for (int i = 0; i < kCanvas * kCanvas; ++i) {
        // Alpha runs through 0 to 255 again and again. Red equals alpha, green is 0 and blue is
        // half of alpha, so no channel exceeds alpha, as premultiplied pixels require: alpha 0x80
        // gives 0x80800040.
        const uint32_t alpha = static_cast<uint32_t>(i) & 0xFF;
        source[i] = (alpha << 24) | (alpha << 16) | (alpha / 2);
        dest[i] = 0xFF336699;
    }
}

bool bAlphaBlend() {
    static CDibCanvas source, dest;
    // The static initialiser fills both canvases once, in the warm-up call. Later runs blend over
    // the earlier result, and the destination stays opaque.
    static const bool filled = (FillBlendPixels(source.pPixels(), dest.pPixels()), true);
    // A constant alpha of 255 adds no fading of its own, so the alpha of each source pixel alone
    // decides the blend, as in pixman's OVER.
    const BLENDFUNCTION blend{AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
    return filled && AlphaBlend(dest.hDc(), 0, 0, kCanvas, kCanvas, source.hDc(), 0, 0, kCanvas,
                                kCanvas, blend) != FALSE;
}

bool bPixmanOver() {
    static std::vector<uint32_t> source(kCanvas * kCanvas), dest(kCanvas * kCanvas);
    static const bool filled = (FillBlendPixels(source.data(), dest.data()), true);
    // pixman wraps the vector's memory without copying it. The last argument is the row length in
    // bytes, 1000 * 4 = 4000.
    pixman_image_t* s =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kCanvas, kCanvas, source.data(), kCanvas * 4);
    pixman_image_t* d =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, kCanvas, kCanvas, dest.data(), kCanvas * 4);
    pixman_image_composite32(PIXMAN_OP_OVER, s, nullptr, d, 0, 0, 0, 0, 0, 0, kCanvas, kCanvas);
    // This frees the wrappers. The pixels stay in the static vectors for the next run.
    pixman_image_unref(s);
    pixman_image_unref(d);
    return filled;
}

// ---- libvips through its command-line tool, one thread

// Seconds of one `vips` command, the median of several runs, less the median of `vips copy`
// between the same files (start-up, loading and saving).
double VipsSeconds(const std::string& operation, const std::string& in, const std::string& out,
                   const std::string& arguments) {
    // The variable is set for this one shell command and holds libvips to a single worker thread.
    const std::string prefix = "VIPS_CONCURRENCY=1 vips ";
    auto run = [&](const std::string& command) {
        // A missing tool makes the shell return a nonzero status, so Time gives up at the warm-up
        // call with -1.
        return Time([&] { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; });
    };
    // The quotes keep a path with spaces in one piece. The arguments are left unquoted so that the
    // shell splits them into words, as "0.25 --kernel linear" needs.
    const double whole = run(prefix + operation + " '" + in + "' '" + out + "' " + arguments);
    const double copy = run(prefix + "copy '" + in + "' '" + out + "'");
    // Noise can make the copy slower than a very quick operation, so the difference stops at 0.
    // For example, 0.9 s less 0.2 s leaves 0.7 s for the operation.
    return whole < 0 || copy < 0 ? -1 : std::max(whole - copy, 0.0);
}

std::string Row(const char* label, double module, const char* peerName, double peer) {
    char text[160];
    auto ms = [](double seconds, char* out, size_t size) {
        if (seconds < 0)
            std::snprintf(out, size, "-");
        else
            std::snprintf(out, size, "%.1f", seconds * 1e3);
    };
    char m[32], p[32], r[32];
    ms(module, m, sizeof m);
    ms(peer, p, sizeof p);
    // A peer time of 0, which VipsSeconds can return, must not reach the division. 0.030 s against
    // 0.060 s prints 0.50x.
    if (module < 0 || peer <= 0)
        std::snprintf(r, sizeof r, "-");
    else
        std::snprintf(r, sizeof r, "%.2fx", module / peer);
    // The column widths repeat those of the heading in main and have to change together with them.
    std::snprintf(text, sizeof text, "%-40s %10s %10s %-18s %8s", label, m, p, peerName, r);
    return text;
}

}  // namespace

// With an argument, only the cases whose name contains it (for working on one row).
int main(int argc, char** argv) {
    const std::string only = argc > 1 ? argv[1] : "";
    // Matches part of a name, so "aa" selects both aa_opaque and aa_alpha.
    auto wanted = [&only](const char* name) {
        return only.empty() || std::string(name).find(only) != std::string::npos;
    };
    ULONG_PTR token = 0;
    GdiplusStartupInput startup{};
    startup.GdiplusVersion = 1;
    // GDI+ has to be started before bGdiplusEllipses creates its bitmap.
    if (GdiplusStartup(&token, &startup, nullptr) != Ok) return 1;

    const std::set<std::string> pillowRows = {"rotate90",   "blur",   "resize_up",  "rotate30",
                                              "bmp_decode", "matrix", "hue_rotate", "resize_down"};
    const bool images = only.empty() || pillowRows.count(only) != 0;
    const std::vector<uint8_t> photoPng =
        images ? PngOf(kPhotoWidth, kPhotoHeight) : std::vector<uint8_t>();
    const std::vector<uint8_t> smallPng =
        images ? PngOf(kSmallWidth, kSmallHeight) : std::vector<uint8_t>();
    const std::vector<uint8_t> photoBmp =
        images ? BmpOf(kPhotoWidth, kPhotoHeight) : std::vector<uint8_t>();
    PicturePtr photo = images ? LoadPicture(photoPng) : nullptr;
    // A second picture from the same bytes. Blur, saturation and hue rotation hand back no new
    // picture, so they work on this one and leave alone the photo that rotation and shrinking
    // read.
    PicturePtr blurred = images ? LoadPicture(photoPng) : nullptr;
    PicturePtr small = images ? LoadPicture(smallPng) : nullptr;
    // The effects objects are declared after their pictures and so are released before them.
    EffectsPtr photoEffects = EffectsOf(photo.get());
    EffectsPtr blurEffects = EffectsOf(blurred.get());
    EffectsPtr smallEffects = EffectsOf(small.get());
    if (images && (photoEffects == nullptr || blurEffects == nullptr || smallEffects == nullptr)) {
        std::fprintf(stderr, "the test pictures could not be loaded\n");
        return 1;
    }

    // A case that was not run has no entry here, which the lookup below turns into -1.
    std::map<std::string, double> module;
    CBitmapEffects* effects = photoEffects.get();
    if (wanted("rotate90"))
        module["rotate90"] = Time([&] { return bRotated(effects, 90, 2, kPhotoHeight); });
    if (wanted("blur")) module["blur"] = Time([&] { return blurEffects->bGaussianBlur(5, 5); });
    if (wanted("resize_up"))
        module["resize_up"] = Time([&] {
            return bResampled(smallEffects.get(), SIZE{kPhotoWidth, kPhotoHeight});
        });
    if (wanted("rotate30"))
        module["rotate30"] = Time([&] { return bRotated(effects, 30, 1, kPhotoWidth); });
    if (wanted("bmp_decode")) module["bmp_decode"] = Time([&] { return bDecodedBmp(photoBmp); });
    if (wanted("matrix")) module["matrix"] = Time([&] { return blurEffects->bSaturate(0.5); });
    if (wanted("hue_rotate"))
        module["hue_rotate"] = Time([&] { return blurEffects->bHueRotate(30); });
    if (wanted("resize_down"))
        module["resize_down"] = Time([&] { return bResampled(effects, SIZE{1000, 750}); });

    // Different seeds give two independent lists. The ellipse list serves the aliased, antialiased
    // and half-alpha cases alike.
    const std::vector<Shape> rectangles = RandomShapes(1);
    const std::vector<Shape> ellipses = RandomShapes(2);
    std::map<std::string, double> native;
    if (wanted("rectangles"))
        module["rectangles"] = Time([&] { return bGdiShapes(rectangles, false); });
    if (wanted("rectangles"))
        native["rectangles"] = Time([&] { return bCairoShapes(rectangles, false, false, 1); });
    if (wanted("ellipses")) module["ellipses"] = Time([&] { return bGdiShapes(ellipses, true); });
    if (wanted("ellipses"))
        native["ellipses"] = Time([&] { return bCairoShapes(ellipses, true, false, 1); });
    if (wanted("aa_opaque"))
        module["aa_opaque"] = Time([&] { return bGdiplusEllipses(ellipses, 0xFF); });
    if (wanted("aa_opaque"))
        native["aa_opaque"] = Time([&] { return bCairoShapes(ellipses, true, true, 1); });
    if (wanted("aa_alpha"))
        module["aa_alpha"] = Time([&] { return bGdiplusEllipses(ellipses, 0x80); });
    // 128 / 255 is the same alpha as the 0x80 given to GDI+.
    if (wanted("aa_alpha"))
        native["aa_alpha"] = Time([&] { return bCairoShapes(ellipses, true, true, 128 / 255.0); });
    if (wanted("alpha_blend")) module["alpha_blend"] = Time(bAlphaBlend);
    if (wanted("alpha_blend")) native["alpha_blend"] = Time(bPixmanOver);

    CScratchFolder scratch;
    std::map<std::string, double> pillow;
    // These stay at -1, printed as a dash, unless the vips commands below succeed.
    double vipsBlur = -1;
    double vipsMatrix = -1;
    double vipsResize = -1;
    if (!scratch.Path().empty() && images) {
        const std::string photoFile = scratch.Write("photo.png", photoPng);
        pillow = RunPeer({"table", photoFile, scratch.Write("small.png", smallPng),
                          scratch.Write("photo.bmp", photoBmp), std::to_string(kRuns)});
        // The photo is first converted to libvips's own uncompressed format, so that PNG decoding
        // stays out of the timed commands. If this fails, the three vips cases are skipped.
        const std::string vipsPhoto = (scratch.Path() / "photo.v").string();
        if (std::system(
                ("vips copy '" + photoFile + "' '" + vipsPhoto + "' >/dev/null 2>&1").c_str()) ==
            0) {
            const std::string out = (scratch.Path() / "out.v").string();
            vipsBlur = VipsSeconds("gaussblur", vipsPhoto, out, "5");
            // The saturation matrix of 0.5, as a 3 x 3 matrix file.
            const std::string matrix =
                "3 3\n0.6065 0.3575 0.036\n0.1065 0.8575 0.036\n0.1065 0.3575 0.536\n";
            // Each row is half the luminance weights 0.213, 0.715, 0.072 plus 0.5 on the diagonal,
            // as in 0.1065 + 0.5 = 0.6065. The rows sum to 1, so greys keep their value.
            const std::string matrixFile =
                scratch.Write("saturate.mat", std::vector<uint8_t>(matrix.begin(), matrix.end()));
            vipsMatrix = VipsSeconds("recomb", vipsPhoto, out, "'" + matrixFile + "'");
            // A factor of 0.25 takes 4000 x 3000 to 1000 x 750, the size asked of the module.
            vipsResize = VipsSeconds("resize", vipsPhoto, out, "0.25 --kernel linear");
        }
    }
    // Uses find because operator[] would insert missing names and cannot be called on a const map.
    auto at = [](const std::map<std::string, double>& times, const char* name) {
        const auto found = times.find(name);
        return found == times.end() ? -1.0 : found->second;
    };
    std::printf("\n%-40s %10s %10s %-18s %8s\n", "median of runs (ms)", "module", "peer", "peer",
                "ratio");
    // The name is the key into the maps of times and must match the one used when measuring. The
    // flag chooses between the in-process peers and Pillow. Rows without times are still printed,
    // with dashes.
    const struct {
        const char* label;
        const char* name;
        const char* peer;
        bool native;
    } rows[] = {
        {"rotate 90 degrees, 4000 x 3000", "rotate90", "Pillow transpose", false},
        {"Gaussian-like blur, radius 5", "blur", "Pillow", false},
        {"resize up 2x, to 4000 x 3000", "resize_up", "Pillow bilinear", false},
        {"rotate 30 degrees, bilinear", "rotate30", "Pillow", false},
        {"BMP decode, 24-bit", "bmp_decode", "Pillow", false},
        {"colour matrix (saturate 0.5)", "matrix", "Pillow convert", false},
        {"hue rotation 30 degrees", "hue_rotate", "Pillow convert", false},
        {"resize down to 1000 x 750, bilinear", "resize_down", "Pillow bilinear", false},
        {"GDI: 10,000 rectangles", "rectangles", "cairo", true},
        {"GDI: 10,000 aliased ellipses", "ellipses", "cairo", true},
        {"GDI+: 10,000 antialiased ellipses", "aa_opaque", "cairo", true},
        {"GDI+: the same at half alpha", "aa_alpha", "cairo", true},
        {"AlphaBlend 1000 x 1000", "alpha_blend", "pixman OVER", true},
    };
    // Pillow has no hue rotation of its own: its matrix convert does the same work.
    if (pillow.count("matrix") != 0) pillow["hue_rotate"] = pillow["matrix"];
    for (const auto& row : rows) {
        const double peer = row.native ? at(native, row.name) : at(pillow, row.name);
        std::printf("%s\n", Row(row.label, at(module, row.name), row.peer, peer).c_str());
        if (std::string(row.name) == "blur") {
            std::printf("%s\n", Row("  the same, beside libvips", at(module, "blur"),
                                    "vips, 1 thread", vipsBlur)
                                    .c_str());
        }
        const std::string name = row.name;
        // recomb applies whatever 3 x 3 matrix it is given, so its single time stands beside both
        // matrix rows.
        if (name == "matrix" || name == "hue_rotate")
            std::printf("%s\n", Row("  the same, beside libvips", at(module, row.name),
                                    "vips recomb", vipsMatrix)
                                    .c_str());
        if (name == "resize_down")
            std::printf("%s\n", Row("  the same, beside libvips", at(module, row.name),
                                    "vips resize", vipsResize)
                                    .c_str());
    }
    if (pillow.empty()) std::printf("(the Pillow peer did not run: install python3-pil)\n");
    if (vipsBlur < 0) std::printf("(vips did not run: install libvips-tools)\n");
    return 0;
}
