// Function 1: an image file or buffer decoded into a VM array of pixel values (0x00BBGGRR with
// the asked channels) or of black-and-white bits. Every count is taken in 64 bits from the
// decoded size; what the array or the heap cannot hold is refused with 610006 (the bytes
// asked) and the array is left as it was.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "component/drawing_composante.h"
#include "component/functions/black_and_white.h"
#include "component/functions/offscreen_picture.h"
#include "component/functions/vm_array.h"
#include "component/image_type/counted_ref.h"
#include "draw/bitmap_effects.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/picture.h"
#include "draw/pixel_buffer_view.h"
#include "foundation/memory_stream.h"
#include "foundation/module_def.h"
#include "foundation/stream_holder.h"
#include "foundation/xblob.h"
#include "image/library/main_image_library.h"
#include "platform/win32/files.h"

namespace {

constexpr int32_t kRed = 0x1;
constexpr int32_t kGreen = 0x2;
constexpr int32_t kBlue = 0x4;
constexpr int32_t kGrey = 0x8;
constexpr int32_t kAdaptiveBlackAndWhite = 0x1000;
constexpr int32_t kBlackAndWhite = 0x2000;
constexpr int32_t kFitVga = 0x4000;
constexpr double kVgaWidth = 640.0;
constexpr double kVgaHeight = 480.0;
constexpr uint32_t kErrorNoMemory = 610006;
// The load kind of a stream opened for function 1.
constexpr int32_t kStreamLoad = 3;
// VM arrays are indexed with 32 bits.
constexpr int64_t kMaxArrayElements = std::numeric_limits<int32_t>::max();
// The layout list the effects object is asked with.
constexpr int32_t kEffectsLayout[] = {1, 2, 0, 3};

int32_t nClampToCount(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, 0, std::numeric_limits<int32_t>::max()));
}

void ReportNoMemory(CDrawingComposante& instance, int64_t bytes) {
    instance.SetError(gModuleDef, kErrorNoMemory, nClampToCount(bytes));
}

// The array shaped as `across` x `down` values: [across][down] for a two-dimensional array,
// else one dimension of across x down elements, row after row.
class CArrayFill {
public:
    explicit CArrayFill(IVMArray* array)
        : m_pArray(array), m_bTwoDimensions(array->nGetDimensionCount() == 2) {}

    bool bShape(CDrawingComposante& instance, int64_t across, int64_t down) {
        m_nAcross = across;
        const int64_t total = across * down;
        const int64_t bytes = total * 4;
        if (total > kMaxArrayElements) {
            ReportNoMemory(instance, bytes);
            return false;
        }
        const int64_t flat[] = {total};
        const int64_t grid[] = {across, down};
        const bool shaped =
            m_bTwoDimensions ? m_pArray->bResize(2, grid) : m_pArray->bResize(1, flat);
        if (!shaped) ReportNoMemory(instance, bytes);
        return shaped;
    }
    void Set(int64_t x, int64_t y, uint32_t value) const {
        const int64_t flat[] = {y * m_nAcross + x};
        const int64_t grid[] = {x, y};
        m_pArray->bSetInteger(m_bTwoDimensions ? grid : flat, static_cast<int32_t>(value));
    }

private:
    IVMArray* m_pArray;
    bool m_bTwoDimensions;
    int64_t m_nAcross = 0;
};

// Pixel (x, y from the top) of a locked 24- or 32-bit view, as B, G, R.
const uint8_t* pPixel(const CPixelBufferView& view, int32_t x, int32_t y) {
    const POINT point{x, y};
    return view.pPixelAtPoint(&point);
}

void CopyPixelsToArray(CDrawingComposante& instance, const CPixelBufferView& view, IVMArray* array,
                       int32_t flags) {
    CArrayFill fill(array);
    if (!fill.bShape(instance, view.nWidth, view.nHeight)) return;
    const uint32_t redMask = (flags & kRed) != 0 ? 0xFFu : 0;
    const uint32_t greenMask = (flags & kGreen) != 0 ? 0xFF00u : 0;
    const uint32_t blueMask = (flags & kBlue) != 0 ? 0xFF0000u : 0;
    const uint32_t mask = redMask | greenMask | blueMask;
    for (int32_t y = 0; y < view.nHeight; ++y) {
        for (int32_t x = 0; x < view.nWidth; ++x) {
            const uint8_t* pixel = pPixel(view, x, y);
            uint32_t blue = pixel[0], green = pixel[1], red = pixel[2];
            if ((flags & kGrey) != 0) {
                const auto grey =
                    static_cast<uint32_t>(std::trunc(0.59 * green + 0.3 * red + 0.11 * blue));
                blue = green = red = grey;
            }
            fill.Set(x, y, (red | green << 8 | blue << 16) & mask);
        }
    }
}

void BinarizeToBitArray(CDrawingComposante& instance, const CPixelBufferView& view, IVMArray* array,
                        int32_t flags) {
    const int64_t width = view.nWidth;
    const int64_t height = view.nHeight;
    const int64_t wordsPerRow = nWordsPerRow(view.nWidth);
    std::vector<uint8_t> grey;
    std::vector<uint32_t> bits;
    try {
        grey.resize(static_cast<size_t>(width * height));
    } catch (const std::bad_alloc&) {
        ReportNoMemory(instance, width * height);
        return;
    }
    try {
        bits.assign(static_cast<size_t>(wordsPerRow * height), 0);
    } catch (const std::bad_alloc&) {
        ReportNoMemory(instance, wordsPerRow * height * 4);
        return;
    }
    for (int32_t y = 0; y < view.nHeight; ++y) {
        for (int32_t x = 0; x < view.nWidth; ++x) {
            const uint8_t* pixel = pPixel(view, x, y);
            grey[static_cast<size_t>(y * width + x)] = nBitGrey(pixel[2], pixel[1], pixel[0]);
        }
    }
    const STGreyImage image{grey.data(), view.nWidth, view.nHeight};
    if ((flags & kAdaptiveBlackAndWhite) != 0) {
        const auto across = static_cast<int32_t>((width + 7) / 8);
        const auto down = static_cast<int32_t>((height + 7) / 8);
        ThresholdBlocks(image, across, down, pBlockLevels(image, across, down), bits.data());
    } else {
        const std::vector<int32_t> histogram = MiddleHistogram(image);
        const int32_t threshold =
            nHistogramThreshold(histogram.data(), static_cast<int32_t>(histogram.size())) * 8;
        ThresholdAll(image, threshold, bits.data());
    }
    CArrayFill fill(array);
    if (!fill.bShape(instance, wordsPerRow, height)) return;
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t word = 0; word < wordsPerRow; ++word)
            fill.Set(word, y, bits[static_cast<size_t>(y * wordsPerRow + word)]);
    }
}

// An effects object on the picture's pixels; a picture that has none is first drawn into a
// 24-bit bitmap picture of its size, which `copy` keeps.
CBitmapEffects* pEffectsOf(CPicture* picture, TCountedRef<CPicture>& copy) {
    if (CBitmapEffects* effects = picture->pCreateBitmapEffects(kEffectsLayout, 4, nullptr))
        return effects;
    const SIZE size{picture->nGetWidth(), picture->nGetHeight()};
    TCountedRef<IDrawContext> context(pNewOffscreenContext(size.cx, size.cy, false));
    if (!context) return nullptr;
    copy.Reset(picture->pToBitmapPicture(context.Get(), &size, 1, 0));
    return copy ? copy->pCreateBitmapEffects(kEffectsLayout, 4, nullptr) : nullptr;
}

void LoadImageIntoArray(CDrawingComposante& instance, CStreamHolder& stream, IVMArray* array,
                        int32_t flags) {
    CDrawServices services(pMainImageLibrary());
    TCountedRef<CPicture> picture(services.pNewImageProxy(nullptr, 1, nullptr));
    if (!picture) return;
    stream.bSeek(0, 0);
    if (!picture->bLoadFromStream(&stream, kStreamLoad, nullptr)) return;

    TCountedRef<CPicture> copy;
    TCountedRef<CBitmapEffects> effects(pEffectsOf(picture.Get(), copy));
    if (!effects) return;
    TCountedRef<CPicture> fitted;
    if ((flags & kFitVga) != 0) {
        const double width = picture->nGetWidth();
        const double height = picture->nGetHeight();
        if (!(width > 0 && height > 0)) return;
        // Small images are enlarged as well.
        const double factor = std::min(kVgaWidth / width, kVgaHeight / height);
        const SIZE size{static_cast<LONG>(std::trunc(width * factor)),
                        static_cast<LONG>(std::trunc(height * factor))};
        fitted.Reset(effects->pResample(&size, 0, 0));
        if (!fitted) return;
        effects.Reset(fitted->pCreateBitmapEffects(kEffectsLayout, 4, nullptr));
        if (!effects) return;
    }
    const CPixelBufferView* view = effects->pLock();
    if (view == nullptr) return;
    if ((flags & (kAdaptiveBlackAndWhite | kBlackAndWhite)) != 0) {
        BinarizeToBitArray(instance, *view, array, flags);
    } else {
        CopyPixelsToArray(instance, *view, array, flags);
    }
    effects->Unlock();
}

// The stream opened for reading as function 1 opens its sources.
bool bOpenForReading(CStreamHolder& holder, LPCWSTR name) {
    return holder.bOpen(name, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING,
                        FILE_FLAG_RANDOM_ACCESS, nullptr);
}

}  // namespace

void CDrawingComposante::ImageFileToArray(LPCWSTR fileName, void* array, int32_t flags) {
    if (fileName == nullptr || array == nullptr) return;
    CStreamHolder holder;
    if (!bOpenForReading(holder, fileName)) return;
    LoadImageIntoArray(*this, holder, static_cast<IVMArray*>(array), flags);
}

void CDrawingComposante::ImageBufferToArray(const CXBlob& buffer, void* array, int32_t flags) {
    if (array == nullptr || buffer.bIsEmpty()) return;
    CXMemoryStream* memory = new (std::nothrow) CXMemoryStream();
    if (memory == nullptr) return;
    CStreamHolder holder;
    holder.Attach(memory);
    // Read in place: a read-only open of attached memory never writes to it.
    memory->bAttach(buffer.pGetData(), static_cast<uint32_t>(buffer.nGetSize()));
    if (!bOpenForReading(holder, u"")) return;
    LoadImageIntoArray(*this, holder, static_cast<IVMArray*>(array), flags);
}
