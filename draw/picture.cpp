/*
 * Supplies the behaviour that concrete pictures inherit: loading and saving by way of memory
 * streams, working out where a picture lands, and drawing it. The loaders narrow their different
 * sources down to bytes and pass them to the virtual bLoadFromMemory, whose version here wraps
 * them in a stream for bLoadFromStream; saving takes the opposite path through bSaveToStream. Draw
 * first picks the part with GetPlacement, then prepares a bitmap of it, places that with
 * GetPlacementRect and draws it once or as tiles. Both stream operations and the prepared bitmap
 * answer "cannot" here, so a derived class has to replace them before these paths give a result.
 * The picture's scale ties the two halves together: a loader may change it, and placement divides
 * by it.
 */
#include "draw/picture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "draw/display_scale_steps.h"
#include "draw/draw_context.h"
#include "draw/draw_services_impl.h"
#include "draw/draw_surface.h"
#include "draw/model/colour.h"
#include "draw/model/draw_brush.h"
#include "draw/model/draw_params.h"
#include "draw/model/image_draw_params.h"
#include "draw/prepared_bitmap.h"
#include "draw/vm_loader.h"
#include "foundation/container_stream.h"
#include "foundation/counted_ref.h"
#include "foundation/data_source.h"
#include "foundation/mem_block.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "foundation/xerror.h"
#include "platform/win32/files.h"
#include "vm/data_source_value.h"
#include "vm/protocol/image_library_view.h"
#include "vm/vm_value.h"

namespace {

// Results of nMapPictureDisplayMode that GetPlacementRect acts on: the fit modes size by the
// smaller of the two axis ratios, the cover modes by the larger.
constexpr uint32_t kModeFitNatural = 5;
constexpr uint32_t kModeFitCentred = 6;
constexpr uint32_t kModeCoverNatural = 7;
constexpr uint32_t kModeCoverCentred = 8;
// Picture source kind of named memory (the library kind minus 1).
constexpr int32_t kSourceNamedMemory = 3;
// The load mode of a data source's file.
constexpr int32_t kLoadModeDataSourceFile = 2;
// Display flag bits that MakeDrawOptions turns into an interpolation number; when both are set,
// this first one wins.
constexpr uint32_t kHighQualityInterpolation = 0x200000;
constexpr uint32_t kNoSmoothing = 0x800000;
// More tiles than the drawing services' largest surface has pixels are never drawn.
constexpr int64_t kMaxTiles = 100000000;

bool bIsWhole(double value) {
    return std::floor(value) == value;
}

// Integer rectangle of the picture part that lies inside (0, 0, width, height).
CIntRect CutToPicture(const CIntRect& part, int32_t width, int32_t height) {
    // The sums are made in 64 bits because x + width can pass the int32 range. With x -10 and
    // width 50 in a picture 30 wide, left is 0, right is min(40, 30) = 30, and the result is 30
    // wide.
    const int64_t left = std::max<int64_t>(part.x, 0);
    const int64_t top = std::max<int64_t>(part.y, 0);
    const int64_t right = std::min<int64_t>(int64_t{part.x} + part.width, width);
    const int64_t bottom = std::min<int64_t>(int64_t{part.y} + part.height, height);
    // A part wholly outside, or with a negative side, becomes the zero rectangle at the origin;
    // its position is not kept.
    if (right <= left || bottom <= top) return CIntRect(0, 0, 0, 0);
    return CIntRect(static_cast<int32_t>(left), static_cast<int32_t>(top),
                    static_cast<int32_t>(right - left), static_cast<int32_t>(bottom - top));
}

// An empty rectangle within the bounds passes, and so does one that exactly reaches the right or
// bottom edge.
bool bInside(const CIntRect& part, int32_t width, int32_t height) {
    return part.x >= 0 && part.y >= 0 && part.width >= 0 && part.height >= 0 &&
           int64_t{part.x} + part.width <= width && int64_t{part.y} + part.height <= height;
}

// The whole picture placed in a box of the target's size, where both rectangle queries start:
// false when the target, the asked rectangle or the picture is empty.
bool bPlaceWhole(CPicture& picture, CDrawParams* params, const SIZE* target, const CDblRect* asked,
                 SIZE* natural, CDblRect* placed) {
    const int32_t width = picture.nGetWidth();
    const int32_t height = picture.nGetHeight();
    if (target == nullptr || asked == nullptr || target->cx == 0 || target->cy == 0 ||
        asked->width == 0 || asked->height == 0 || width == 0 || height == 0) {
        return false;
    }
    // The box starts at (0, 0), so the placement comes out in the coordinates of the target
    // itself, and the whole picture serves as both the part and the natural size.
    const CDblRect box{0, 0, static_cast<double>(target->cx), static_cast<double>(target->cy)};
    const CIntRect whole(0, 0, width, height);
    *natural = SIZE{width, height};
    picture.GetPlacementRect(placed, params, &box, &whole, natural);
    return true;
}

}  // namespace

// Reduces the composite modes to the few that GetPlacementRect can size. Modes 9, 10 and 20 to 23
// depend on the fit: mode 22 becomes natural centred when the picture fits and cover centred (8)
// when it does not. Modes 15 to 19 map the same way whatever the fit, and a mode without a case
// passes through unchanged.
uint32_t nMapPictureDisplayMode(uint32_t flags, bool fits) {
    // The high bits are put back at the end because GetPlacementRect tests the alignment and
    // square flags on the mapped value.
    const uint32_t high = flags & ~CDrawParams::kModeMask;
    uint32_t mode = flags & CDrawParams::kModeMask;
    switch (mode) {
        case 9:
        case 20:
            mode = fits ? CDrawParams::kModeNatural : kModeFitNatural;
            break;
        case 10:
        case 21:
            mode = fits ? CDrawParams::kModeNaturalCentred : kModeFitCentred;
            break;
        case 22:
        case 23:
            mode = fits ? CDrawParams::kModeNaturalCentred : kModeCoverCentred;
            break;
        case 15:
            mode = CDrawParams::kModeNaturalCentred;
            break;
        case 16:
            mode = kModeFitNatural;
            break;
        case 17:
            mode = kModeFitCentred;
            break;
        case 18:
            mode = kModeCoverNatural;
            break;
        case 19:
            mode = kModeCoverCentred;
            break;
        default:
            break;
    }
    return high | mode;
}

// ---- Reference count

int32_t CPicture::AddRef() {
    // fetch_add answers the count before the addition, hence the + 1. The count starts at 0, so
    // the first owner has to add its reference too.
    return m_nReferences.fetch_add(1, std::memory_order_acq_rel) + 1;
}

int32_t CPicture::Release() {
    // The new count is kept in a local because the object, and its counter with it, is gone after
    // the delete. Acquire-release ordering makes the writes of earlier releasers visible to the
    // destructor.
    const int32_t count = m_nReferences.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (count == 0) delete this;
    return count;
}

// ---- What the root cannot do: each picture class that can replaces these.

bool CPicture::bSaveToFile(LPCWSTR, const CImageDrawParams*, CXError*) {
    return false;
}

bool CPicture::bSaveToStream(CStreamHolder*, const CImageDrawParams*, CXError*) {
    return false;
}

bool CPicture::bLoadFromFile(LPCWSTR, int32_t, CXError*) {
    return false;
}

bool CPicture::bLoadFromStream(CStreamHolder*, int32_t, CXError*) {
    return false;
}

bool CPicture::bLoadFromContainer(IDataContainer*, LPCWSTR, LPCWSTR, CXError*) {
    return false;
}

CPicture* CPicture::pToBitmapPicture(IDrawContext*, const SIZE*, int32_t, int32_t) {
    return nullptr;
}

CBitmapEffects* CPicture::pCreateBitmapEffects(const int32_t*, int32_t, void*) {
    return nullptr;
}

int32_t CPicture::nGetSaveKind(int32_t, int32_t) {
    return 2;
}

bool CPicture::bGetProperty(int32_t, CVMValue*) {
    return false;
}

bool CPicture::bSetProperty(int32_t, const CVMValue*, CXError*) {
    return false;
}

// The loader is told the current scale as an index and may answer with another one, for bytes made
// for a different scale. The mode argument is not used; the flag passed on to bLoadFromMemory is
// the one in the request.
bool CPicture::bLoadFromLoader(IVMLoader* loader, LPCWSTR name, int32_t, CXError* error) {
    if (loader == nullptr) return false;
    CMemBlock bytes;
    STLoaderRequest request{name, &bytes, error, nScaleToIndex(dGetScale()), 0};
    if (!loader->bFetch(&request)) return false;
    // Set before decoding, so the picture already has its new scale while it loads. The new scale
    // stays even when the decoding then fails.
    SetScale(dScaleFromIndex(request.nScaleIndex));
    const STMemoryBytes memory{bytes.pGetData(),
                               static_cast<size_t>(std::max(0, bytes.nGetSize()))};
    return bLoadFromMemory(&memory, request.nFlag, error);
}

// Tries the forms a source can take in a fixed order: file name, held data, data or an image
// obtained on demand, a whole container block, and last a loaded copy. The first form that applies
// decides the result; a failure there does not move on to the next.
bool CPicture::bLoadFromDataSource(IVMLoader* loader, CXDataSource* source, CXError* error) {
    if (source == nullptr) return false;
    constexpr uint32_t kFileFirst = 0x8000;
    // A negative size is raised to 0 before the cast, since it would otherwise turn into a huge
    // size_t; bLoadFromMemory here refuses 0 bytes.
    const auto fromBlob = [&](const CXBlob& blob) {
        const STMemoryBytes memory{blob.pGetData(),
                                   static_cast<size_t>(std::max(0, blob.nGetSize()))};
        return bLoadFromMemory(&memory, 0, error);
    };
    LPCWSTR name = source->pGetFileName();
    const uint32_t flags = source->nGetFlags();
    const bool held = (flags & CXDataSource::kHasData) != 0;
    // Bit 0x8000 chooses the name even when data is held. Without it, the name counts only if
    // there is no held data and the name is not empty.
    if ((flags & kFileFirst) != 0 || (!held && name != nullptr && name[0] != 0)) {
        // With a loader the name is resolved by the loader, otherwise it is opened as a file.
        return loader != nullptr ? bLoadFromLoader(loader, name, 0, error)
                                 : bLoadFromFile(name, kLoadModeDataSourceFile, error);
    }
    if (held) return fromBlob(source->pGetData());
    if (source->nGetValue20() != 0) {
        const CXBlob& data = source->pGetData();
        // Bytes are preferred; the callback is asked for an image object only when the blob is
        // empty.
        if (!data.bIsEmpty()) return fromBlob(data);
        DataSourceObjectCallback callback = source->pGetObjectCallback();
        if (callback == nullptr) return false;
        IUnknown* object = callback(source);
        if (object == nullptr) return false;
        // The callback answers an image of the library (typed as a COM object): the picture
        // takes its own reference and the callback's is given back through the image.
        const bool taken = bSetFromImageFacade(reinterpret_cast<IImageFacade*>(object));
        // The result is already stored in a local, because the image may not outlive this release.
        reinterpret_cast<IImageFacadeView*>(object)->Release();
        return taken;
    }
    // Both range ends at kNoRange mean the whole block, the one case that bLoadFromContainer can
    // serve, as it takes no range.
    const bool whole = source->nGetRangeLow() == CXDataSource::kNoRange &&
                       source->nGetRangeHigh() == CXDataSource::kNoRange;
    if (IDataContainer* container = source->pGetContainer(); container != nullptr && whole) {
        return bLoadFromContainer(container, source->pGetBlockName1(), source->pGetBlockName2(),
                                  error);
    }
    if (source->pGetContainer() == nullptr && source->pGetSource() == nullptr) return false;
    // A part of a block, or the bytes of the source object, through a loaded copy.
    CVMValue* value = pLoadDataSourceAsVMValue(source, nullptr);
    if (value == nullptr) return false;
    CXBlob bytes;
    // The conditions run left to right, so decoding starts only with a non-empty buffer, and it
    // finishes before the value is freed. Keep that order: it makes no difference then whether the
    // blob shares the value's memory.
    const bool loaded =
        value->nGetBuffer(bytes) == kVMValueOk && !bytes.bIsEmpty() && fromBlob(bytes);
    FreeHeapVMValue(value);
    return loaded;
}

bool CPicture::bSetPixels(const void*, int32_t, const SIZE*, int32_t, int32_t, CXError*) {
    return false;
}

// ---- Memory

bool CPicture::bLoadFromMemory(const STMemoryBytes* bytes, int32_t, CXError* error) {
    // Empty input fails here, before a stream is made.
    if (bytes == nullptr || bytes->nSize == 0 || bytes->pData == nullptr) return false;
    // The memory stream addresses at most 4 GB.
    if (bytes->nSize > UINT32_MAX) return false;
    CXMemoryStream* memory = new (std::nothrow) CXMemoryStream();
    if (memory == nullptr) return false;
    CStreamHolder holder;
    // The holder takes over the stream; no path below deletes it, and the raw pointer is used only
    // while the holder is in scope.
    holder.Attach(memory);
    // Read in place: the stream never writes through an OPEN_EXISTING read-only open.
    memory->bAttach(const_cast<void*>(bytes->pData), static_cast<uint32_t>(bytes->nSize));
    if (!holder.bOpen(nullptr, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0,
                      nullptr)) {
        return false;
    }
    return bLoadFromStream(&holder, kSourceNamedMemory, error);
}

bool CPicture::bSaveToMemory(CMemBlock* block, const CImageDrawParams* options, CXError* error) {
    if (block == nullptr) return false;
    CXMemoryStream* memory = new (std::nothrow) CXMemoryStream();
    if (memory == nullptr) return false;
    CStreamHolder holder;
    holder.Attach(memory);
    // CREATE_ALWAYS starts the stream empty, so its size afterwards is the size of the written
    // picture.
    if (!holder.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      CREATE_ALWAYS, 0, nullptr)) {
        return false;
    }
    if (!bSaveToStream(&holder, options, error)) return false;
    const int64_t size = memory->nGetSize();
    // The block counts its bytes in an int32, so a larger result fails instead of being cut. A
    // size of 0 is let through; bSaveToDataBlock refuses it itself.
    if (size < 0 || size > INT32_MAX) return false;
    return block->Assign(memory->pGetData(), static_cast<int32_t>(size));
}

bool CPicture::bSaveToDataBlock(IDataContainer* container, LPCWSTR name1, LPCWSTR name2,
                                CXError* error) {
    CXContainerStream* block = pNewStream<CXContainerStream>(container, name1, name2);
    if (block == nullptr) return false;
    CStreamHolder holder;
    holder.Attach(block);
    // The block is opened before the picture is encoded, so a container that refuses costs no
    // encoding work.
    if (!holder.bOpen(nullptr, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING, 0,
                      nullptr)) {
        // The holder keeps its own error object. It is copied only when it holds an error and is
        // not the caller's object already.
        CXError* cause = holder.pGetError();
        if (error != nullptr && cause != nullptr && cause != error && cause->bIsError()) {
            error->CopyAll(*cause);
        }
        return false;
    }
    CImageDrawParams options;
    // The picture names its own format here, as the caller passes no options.
    options.nKind = nGetSaveKind(1, 1);
    // Every write hands the container a whole block: the picture is written once it is
    // complete, never piece by piece.
    CMemBlock bytes;
    // The size test also makes the cast to uint32_t below valid, and it keeps an empty picture
    // from replacing the block.
    if (!bSaveToMemory(&bytes, &options, error) || bytes.nGetSize() <= 0) return false;
    return holder.bWrite(bytes.pGetData(), static_cast<uint32_t>(bytes.nGetSize()), nullptr);
}

// ---- Rendered copies

bool CPicture::bSaveRendered(CStreamHolder* stream, const CImageDrawParams* options,
                             CDrawParams* params, const SIZE* size, const CDblRect* clip) {
    // Draws the picture on a bitmap context of the asked size, takes a snapshot of the surface and
    // lets that snapshot write itself in the options' format. The picture being saved therefore
    // needs to be able to draw, not to encode.
    if (stream == nullptr) return false;
    // Without a size the copy has the picture's own width and height.
    const SIZE target = size != nullptr ? *size : SIZE{nGetWidth(), nGetHeight()};
    CDrawServices services(m_pOwner);
    // A 32-bit GDI bitmap: pictures do not draw themselves on GDI+ bitmaps yet.
    auto context = CXCountedRef<IDrawContext>::Adopt(
        services.pCreateBitmapContext(&target, 2, draw_services_flags::kGdi));
    if (!context) return false;
    // Records long enough to hold the background word, with a colour in it, fill first.
    constexpr int32_t kBackgroundRecordBytes = 33;
    // The record's own size is checked before the colour is read, because a shorter record does
    // not reach that field. The fill comes before Draw so that the colour lies under the picture.
    if (options != nullptr && options->nSize >= kBackgroundRecordBytes &&
        options->keyColour.nValue != kColourNotGiven) {
        const CDrawBrush brush(&options->keyColour);
        const CIntRect box(0, 0, target.cx, target.cy);
        context->DrawRectFilled(&brush, nullptr, &box);
    }
    const CDblRect whole{0, 0, static_cast<double>(target.cx), static_cast<double>(target.cy)};
    // No part is given, so the whole picture is drawn, or the frame that the draw parameters
    // select.
    Draw(context.pGet(), params, &whole, nullptr, clip);
    const auto surface = CXCountedRef<IDrawSurface>::Adopt(context->pGetSurface());
    if (!surface) return false;
    const auto snapshot = CXCountedRef<CPicture>::Adopt(surface->pSnapshotImage());
    return snapshot && snapshot->bSaveToStream(stream, options, nullptr);
}

CPicture* CPicture::pRenderToBitmap(int32_t flags) {
    const SIZE size{nGetWidth(), nGetHeight()};
    CDrawServices services(m_pOwner);
    // A 32-bit GDI bitmap: pictures do not draw themselves on GDI+ bitmaps yet.
    IDrawContext* context = services.pCreateBitmapContext(&size, 2, draw_services_flags::kGdi);
    // Pictures of up to 24 bits per pixel ask for a 24-bit copy (mode 1), deeper ones for 32 bits
    // (mode 2). A failed context is passed on as null, so replacements of pToBitmapPicture must
    // accept that.
    CPicture* copy = pToBitmapPicture(context, &size, nGetBitsPerPixel(0) < 25 ? 1 : 2, flags);
    if (context != nullptr) context->Release();
    return copy;
}

CPicture* CPicture::pGetBitmap(int32_t flags) {
    return pRenderToBitmap(flags);
}

// ---- Placement

bool CPicture::GetPlacement(CDrawParams* params, CIntRect* part, const CIntRect* given) {
    // A 1 x 1 grid says that the picture has no frames of its own, which leaves the draw
    // parameters' grid in force.
    return bPlaceInGrid(params, part, given, nGetWidth(), nGetHeight(), 1, 1);
}

bool CPicture::bPlaceInGrid(CDrawParams* params, CIntRect* part, const CIntRect* given,
                            int32_t width, int32_t height, int32_t framesX, int32_t framesY) {
    // Narrows the picture in steps: the given part, then one frame cell, then the inset, and last
    // a cut to the picture's bounds.
    const CIntRect whole(0, 0, width, height);
    CIntRect result = whole;
    // A given rectangle that reaches outside the picture is ignored altogether, not cut; the whole
    // picture is used in its place.
    const bool ownPart =
        given != nullptr && bInside(*given, width, height) && !given->bEquals(whole);
    if (ownPart) result = *given;

    if (params != nullptr && (params->nGetFrameColumns() > 1 || params->nGetFrameRows() > 1)) {
        const int32_t frame = std::max(0, params->nGetCurrentFrame());
        int32_t columns = std::max(1, params->nGetFrameColumns());
        int32_t rows = std::max(1, params->nGetFrameRows());
        // The image's own grid replaces the one asked for, but only inside this branch: the
        // parameters must ask for more than one column or row before a single frame is chosen.
        if (framesX >= 2 || framesY >= 2) {
            columns = std::max(1, framesX);
            rows = std::max(1, framesY);
        }
        // Integer division leaves the remainder outside the grid: a width of 100 in 3 columns
        // gives cells of 33, and the last pixel column belongs to no frame.
        const int32_t cellWidth = width / columns;
        const int32_t cellHeight = height / rows;
        const int32_t column = frame % columns;
        // Frames count along the rows. In a 3 x 2 grid, frame 4 is column 1, row 1. A frame past
        // the end stays in the last row while its column still wraps: frame 7 is also column 1,
        // row 1.
        const int32_t row = std::min(frame / columns, rows - 1);
        CIntRect cell(column * cellWidth, row * cellHeight, cellWidth, cellHeight);
        // The cell is measured on the whole picture and then moved by the part's corner, so it may
        // reach past the edge; the cut below deals with that.
        if (ownPart) {
            cell.x += result.x;
            cell.y += result.y;
        }
        result = cell;
    }
    const int32_t inset = params != nullptr ? params->nGetSourceInset() : 0;
    // The inset comes off both sides: a cell 20 wide with an inset of 2 leaves 16. An inset of
    // half the side or more leaves nothing, which the cut turns into the zero rectangle.
    if (inset > 0) {
        result.x += inset;
        result.y += inset;
        result.width -= 2 * inset;
        result.height -= 2 * inset;
    }
    result = CutToPicture(result, width, height);
    if (part != nullptr) *part = result;
    return !result.bEquals(whole);
}

CDblRect* CPicture::GetPlacementRect(CDblRect* out, CDrawParams* params, const CDblRect* target,
                                     const CIntRect* part, const SIZE* natural) {
    if (out == nullptr) return out;
    const CDblRect box = target != nullptr ? *target : CDblRect{};
    const uint32_t flags =
        params != nullptr ? params->nGetDisplayFlags() : CDrawParams::kModeNatural;
    const double scale = dGetScale();
    // Target units per picture pixel: at scale 2 a picture of 100 pixels takes 50 units. A scale
    // of 0 counts as 1 to avoid the division.
    const double unit = (flags & CDrawParams::kIgnoreScale) || scale == 0.0 ? 1.0 : 1.0 / scale;
    const double naturalWidth = natural != nullptr ? natural->cx : nGetWidth();
    const double naturalHeight = natural != nullptr ? natural->cy : nGetHeight();
    // The part's size serves only the fit test; the size of the result comes from the natural
    // size, or from the box.
    const double partWidth = part != nullptr ? part->width : naturalWidth;
    const double partHeight = part != nullptr ? part->height : naturalHeight;
    // The box is converted to picture pixels before the comparison: 60 units at scale 2 hold 120
    // pixels, so a part 100 wide fits.
    const bool fits = box.width * scale >= partWidth && box.height * scale >= partHeight;
    const uint32_t mapped = nMapPictureDisplayMode(flags, fits);

    CDblRect result = box;
    double available[2] = {box.width, box.height};
    // Takes the largest centred square: a 200 x 100 box gives a side of 100, starting 50 units
    // further right.
    if (mapped & CDrawParams::kKeepSquare) {
        const double side = std::min(box.width, box.height);
        result =
            CDblRect{box.x + (box.width - side) / 2, box.y + (box.height - side) / 2, side, side};
        available[0] = available[1] = side;
    }
    double width = 0.0;
    double height = 0.0;
    bool centre = false;
    // For 100 x 50 in a 200 x 200 box the axis ratios are 2 and 4: fitting uses 2 and gives 200 x
    // 100, covering uses 4 and gives 400 x 200. A natural side of 0 gives a ratio of 0 instead of
    // a division by zero.
    const auto ratio = [&](bool larger) {
        const double rx = naturalWidth > 0 ? available[0] / naturalWidth : 0.0;
        const double ry = naturalHeight > 0 ? available[1] / naturalHeight : 0.0;
        return larger ? std::max(rx, ry) : std::min(rx, ry);
    };
    switch (mapped & CDrawParams::kModeMask) {
        case CDrawParams::kModeNaturalCentred:
            centre = true;
            [[fallthrough]];
        case CDrawParams::kModeNatural:
            width = naturalWidth * unit;
            height = naturalHeight * unit;
            break;
        case CDrawParams::kModeStretched:
            *out = CDblRect{result.x, result.y, available[0], available[1]};
            return out;
        case kModeFitCentred:
            centre = true;
            [[fallthrough]];
        case kModeFitNatural:
            width = naturalWidth * ratio(false);
            height = naturalHeight * ratio(false);
            break;
        case kModeCoverCentred:
            centre = true;
            [[fallthrough]];
        case kModeCoverNatural:
            width = naturalWidth * ratio(true);
            height = naturalHeight * ratio(true);
            break;
        // Modes without a case get the box itself, or its square. Tiling depends on this:
        // DrawPrepared uses the answer as the area to fill.
        default:
            *out = result;
            return out;
    }
    // Negative when the picture is larger than the box; centring then lets it overhang both sides
    // equally.
    const double freeWidth = available[0] - width;
    const double freeHeight = available[1] - height;
    double offsetX = 0.0;
    double offsetY = 0.0;
    if (centre) {
        offsetX = freeWidth / 2;
        offsetY = freeHeight / 2;
        // Keeps a picture of whole size on whole pixels, since a half-pixel offset would make it
        // blur. A free width of 5 gives an offset of 2, and -5 gives -2, because trunc rounds
        // towards zero.
        if (scale == 1.0 && bIsWhole(available[0]) && bIsWhole(available[1]) && bIsWhole(width) &&
            bIsWhole(height)) {
            offsetX = std::trunc(offsetX);
            offsetY = std::trunc(offsetY);
        }
    } else {
        // The alignment flags matter only to the modes that do not centre by themselves, and on
        // each axis centring wins over the far edge.
        if (mapped & CDrawParams::kCentreVertically) {
            offsetY = freeHeight / 2;
        } else if (mapped & CDrawParams::kAlignBottom) {
            offsetY = freeHeight;
        }
        if (mapped & CDrawParams::kCentreHorizontally) {
            offsetX = freeWidth / 2;
        } else if (mapped & CDrawParams::kAlignRight) {
            offsetX = freeWidth;
        }
    }
    *out = CDblRect{result.x + offsetX, result.y + offsetY, width, height};
    return out;
}

// Maps a rectangle of the target back to picture pixels, the inverse of GetSourceRect. With a 100
// x 50 picture placed at (0, 0) as 200 x 100, the rectangle (20, 20, 40, 40) gives (10, 10, 20,
// 20). Empty or missing input gives the zero rectangle.
CDblRect* CPicture::GetDestinationRect(CDblRect* out, CDrawParams* params, const SIZE* target,
                                       const CDblRect* rect) {
    if (out == nullptr) return out;
    *out = CDblRect{};
    SIZE natural;
    CDblRect placed;
    if (!bPlaceWhole(*this, params, target, rect, &natural, &placed)) return out;
    const int32_t width = natural.cx;
    const int32_t height = natural.cy;
    CDblRect under;
    rect->Intersect(&under, placed);
    // The placed size is the divisor below, and it can be 0 even though the picture and the target
    // are not empty.
    if (placed.width == 0 || placed.height == 0) return out;
    *out = CDblRect{(under.x - placed.x) / placed.width * width,
                    (under.y - placed.y) / placed.height * height,
                    width * (under.width / placed.width), height * (under.height / placed.height)};
    return out;
}

// Maps a part of the picture to where it appears on the target. With the same 100 x 50 picture
// placed as 200 x 100, the part (10, 10, 20, 20) gives (20, 20, 40, 40).
CDblRect* CPicture::GetSourceRect(CDblRect* out, CDrawParams* params, const SIZE* target,
                                  const CDblRect* part) {
    if (out == nullptr) return out;
    *out = CDblRect{};
    SIZE natural;
    CDblRect placed;
    if (!bPlaceWhole(*this, params, target, part, &natural, &placed)) return out;
    const int32_t width = natural.cx;
    const int32_t height = natural.cy;
    const CDblRect picture{0, 0, static_cast<double>(width), static_cast<double>(height)};
    CDblRect inside;
    // The part is cut to the picture first, so pixels outside it add nothing. The divisions that
    // follow need no guard, since bPlaceWhole has refused a picture with a zero side.
    part->Intersect(&inside, picture);
    *out = CDblRect{inside.x / width * placed.width + placed.x,
                    inside.y / height * placed.height + placed.y,
                    inside.width / width * placed.width, inside.height / height * placed.height};
    return out;
}

// ---- Drawing

namespace {

// Prepared bitmaps are released at the end of a scope.
struct PreparedRelease {
    void operator()(IPreparedBitmap* prepared) const {
        if (prepared != nullptr) prepared->Release();
    }
};
using PreparedPtr = std::unique_ptr<IPreparedBitmap, PreparedRelease>;

// A scale of the draw parameters too small to mean anything counts as none.
double dUsableScale(double scale) {
    // The absolute value is tested, so a negative scale of usable size is kept.
    return std::fabs(scale) < 1e-8 ? 1.0 : scale;
}

// Translates the draw parameters into options for the prepared bitmap. The key colour is not
// filled in here, because it is read from the bitmap; DrawPrepared does that for transparency mode
// 3.
STPreparedDrawOptions MakeDrawOptions(const CDrawParams& params) {
    const uint32_t flags = params.nGetDisplayFlags();
    STPreparedDrawOptions options;
    options.nTransparencyMode = params.nGetTransparencyMode();
    options.nOpacity = params.nGetEffectiveOpacity();
    if (flags & kHighQualityInterpolation) {
        options.nInterpolation = 2;
    } else {
        options.nInterpolation = (flags & kNoSmoothing) ? 0 : 1;
    }
    options.bDeviceUnits = (params.nGetOptions2() & 0x4) != 0 ? 1 : 0;
    // This bit works in reverse: setting it gives 0, leaving it clear gives 1.
    options.nBlend = (params.nGetOptions2() & 0x10) != 0 ? 0 : 1;
    return options;
}

// Offset of a block of `block` units in `available` by the alignment bits of one axis.
double dAlignOffset(uint32_t flags, uint32_t centre, uint32_t end, double available, double block) {
    // A block larger than the space gives a negative offset, so it starts before the edge.
    if (flags & centre) return (available - block) / 2;
    if (flags & end) return available - block;
    return 0.0;
}

// The tiles of one axis: where the first starts and how many cover [origin, origin + length)
// (at most `limit` when it is above 0). False when the tile side cannot tile.
bool bTileAxis(double origin, double length, double side, int32_t limit, uint32_t flags,
               uint32_t centre, uint32_t end, double* start, int64_t* count) {
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(side > 0.0) || !std::isfinite(side) || !(length > 0.0)) return false;
    const double needed = std::ceil(length / side);
    // Tested while still a double, because converting a value too large for int64_t is undefined.
    if (needed > static_cast<double>(kMaxTiles)) return false;
    int64_t tiles = static_cast<int64_t>(needed);
    if (limit > 0) tiles = std::min<int64_t>(tiles, limit);
    // A length of 100 with a side of 30 needs 4 tiles, 120 in all: centred they start 10 before
    // the origin, aligned to the end 20 before it. With a limit of 2 the 60 units start 20 after
    // the origin when centred, and the rest stays bare.
    double first =
        origin + dAlignOffset(flags, centre, end, length, static_cast<double>(tiles) * side);
    // Without a limit the tiles cover the whole length, so only rounding can leave the start to
    // the right of the origin. The count is then made again from the moved start.
    if (limit <= 0 && first > origin) {
        // Unlimited tiling only shifts the phase of the grid: start at or left of the edge.
        first -= std::ceil((first - origin) / side) * side;
        tiles = static_cast<int64_t>(std::ceil((origin + length - first) / side));
    }
    *start = first;
    *count = tiles;
    return true;
}

}  // namespace

int32_t CPicture::Draw(IDrawContext* context, CDrawParams* params, const CDblRect* target,
                       const CIntRect* part, const CDblRect* clip) {
    if (context == nullptr || target == nullptr) return 0;
    CDrawParams defaults;
    if (params == nullptr) params = &defaults;
    CIntRect drawn;
    // The answer is not needed here, since the part is written to drawn in either case.
    GetPlacement(params, &drawn, part);
    // Transparency mode 5 puts the picture on white instead of on what the context already shows.
    if (params->nGetTransparencyMode() == 5) {
        const ColourValue white(0xFFFFFF);
        const CDrawBrush brush(&white);
        CIntRect box;
        box.SetRounded(target);
        context->DrawRectFilled(&brush, nullptr, &box);
    }
    // DrawPrepared adds clips of its own and returns early in several places. Keeping it between
    // this save and the restore means that none of those returns can leave a clip behind on the
    // context.
    context->SaveState();
    if (clip != nullptr) {
        CIntRect box;
        box.SetRounded(clip);
        context->ClipToRect(&box, 0);
    }
    DrawPrepared(context, params, target, &drawn);
    context->RestoreState();
    // 1 says only that there was a context and a target; it is also the answer when no bitmap
    // could be prepared.
    return 1;
}

void CPicture::DrawPrepared(IDrawContext* context, CDrawParams* params, const CDblRect* target,
                            const CIntRect* drawn) {
    PreparedPtr prepared(pCreatePreparedBitmap(context, drawn));
    if (!prepared) return;
    const uint32_t flags = params->nGetDisplayFlags();
    STPreparedDrawOptions options = MakeDrawOptions(*params);
    // Mode 3 takes the first pixel as the key colour. It is read before the mirroring below, which
    // could put a different pixel first.
    if (options.nTransparencyMode == 3)
        options.keyColour = prepared->nGetFirstPixel(&options.nKeyAlpha);

    prepared->ApplyMirror(params);
    const CDblRect bounds = prepared->GetBounds();
    double scaleX = 1.0;
    double scaleY = 1.0;
    if (params->bIsScaled()) {
        params->GetScale(&scaleX, &scaleY);
        scaleX = dUsableScale(scaleX);
        scaleY = dUsableScale(scaleY);
    }
    const bool tiled = (flags & CDrawParams::kModeMask) == CDrawParams::kModeTiled;
    double size[2] = {bounds.width, bounds.height};
    // Tiles are not resampled here; their scale goes into the size of the tile rectangle further
    // down.
    if (params->bIsScaled() && !tiled) {
        size[0] *= scaleX;
        size[1] *= scaleY;
        PreparedPtr scaled(prepared->pCreateScaled(nullptr, size, &options));
        // If no scaled bitmap can be made, the original is kept. The size is scaled all the same,
        // so the final draw stretches the original to the same place.
        if (scaled) prepared = std::move(scaled);
    }
    // The placement works from the bitmap as prepared, with mirror and scale applied, and
    // fractions are dropped: 33.9 becomes 33.
    const SIZE natural{static_cast<int32_t>(size[0]), static_cast<int32_t>(size[1])};
    CDblRect destination;
    GetPlacementRect(&destination, params, target, drawn, &natural);
    // The square flag also rounds the picture off: everything drawn from here on is clipped to the
    // ellipse inside the destination.
    if (flags & CDrawParams::kKeepSquare) {
        CIntRect box;
        box.SetRounded(&destination);
        context->ClipToEllipse(&box, 0);
    }

    CIntRect targetBox;
    targetBox.SetRounded(target);
    if (tiled) {
        const double scale = dGetScale();
        // The same unit as in GetPlacementRect, so a tile has the size of the picture drawn once:
        // 64 pixels at picture scale 2 take 32 units.
        const double unit = (flags & CDrawParams::kIgnoreScale) || scale == 0.0 ? 1.0 : 1.0 / scale;
        const double tileWidth = bounds.width * scaleX * unit;
        const double tileHeight = bounds.height * scaleY * unit;
        double startX = 0.0;
        double startY = 0.0;
        // The counts are 64-bit because each axis alone may come close to 100000000 tiles, and
        // their product has to be tested without overflowing.
        int64_t columns = 0;
        int64_t rows = 0;
        // An empty tile, or more tiles than any surface has pixels, draws nothing.
        if (!bTileAxis(destination.x, destination.width, tileWidth, params->nGetTileColumns(),
                       flags, CDrawParams::kCentreHorizontally, CDrawParams::kAlignRight, &startX,
                       &columns) ||
            !bTileAxis(destination.y, destination.height, tileHeight, params->nGetTileRows(), flags,
                       CDrawParams::kCentreVertically, CDrawParams::kAlignBottom, &startY, &rows) ||
            columns * rows > kMaxTiles) {
            return;
        }
        // The outer tiles can overhang the target, for instance when centring starts the grid
        // before its edge.
        context->ClipToRect(&targetBox, 0);
        for (int64_t column = 0; column < columns; ++column) {
            for (int64_t row = 0; row < rows; ++row) {
                // Each position is computed from the index instead of by adding up steps, so
                // rounding errors do not grow across a long row.
                const CDblRect tile{startX + static_cast<double>(column) * tileWidth,
                                    startY + static_cast<double>(row) * tileHeight, tileWidth,
                                    tileHeight};
                prepared->Draw(context, &tile, &options);
            }
        }
        return;
    }
    // Natural size does not shrink a picture that is too large, so the overhang is clipped here.
    // The clip is set only when an edge really passes the target.
    if ((flags & CDrawParams::kModeMask) == CDrawParams::kModeNatural &&
        (destination.x < target->x || destination.y < target->y ||
         destination.x + destination.width > target->x + target->width ||
         destination.y + destination.height > target->y + target->height)) {
        context->ClipToRect(&targetBox, 0);
    }
    prepared->Draw(context, &destination, &options);
}

void CPicture::DrawInRect(IDrawContext* context, const CDblRect* rect, int32_t stretch) {
    if (context == nullptr) return;
    CDrawParams params;
    params.SetDisplayFlags(stretch ? CDrawParams::kModeStretched : CDrawParams::kModeNatural);
    const CDblRect whole{0, 0, static_cast<double>(nGetWidth()), static_cast<double>(nGetHeight())};
    // Without a rectangle the picture goes to (0, 0) at its own pixel size.
    const CDblRect target = rect != nullptr ? *rect : whole;
    // A stretched picture fills its rectangle exactly and needs no clip; at natural size the
    // rectangle also serves as the clip.
    Draw(context, &params, &target, nullptr, rect != nullptr && !stretch ? rect : nullptr);
}
