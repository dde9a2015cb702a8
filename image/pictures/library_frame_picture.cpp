#include "image/pictures/library_frame_picture.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "draw/bitmap_effects.h"
#include "draw/frame_list.h"
#include "draw/gdiplus_runtime.h"
#include "draw/model/image_draw_params.h"
#include "draw/picture_frame.h"
#include "foundation/held_reference.h"
#include "foundation/mem_block.h"
#include "foundation/stream_holder.h"
#include "image/dib_data.h"
#include "image/image.h"
#include "image/image_facade.h"
#include "image/pictures/gdiplus_picture.h"
#include "image/pictures/indexed_colour_table.h"
#include "image/pictures/library_picture.h"
#include "image/pictures/save_options.h"
#include "platform/win32/files.h"

namespace {

using PicturePtr = std::unique_ptr<CPicture, PictureRelease>;
using FramePtr = std::unique_ptr<CPictureFrame, void (*)(CPictureFrame*)>;

constexpr int32_t kIconFileType = 1;
constexpr int32_t kJpegQuality = 80;
constexpr int32_t kSaveKindJpeg = 3;

void ReleaseFrame(CPictureFrame* frame) {
    if (frame != nullptr) frame->Release();
}

PicturePtr NewLibraryPicture(CImageLibrary* owner) {
    PicturePtr picture(new (std::nothrow) CLibraryPicture(owner));
    if (picture) picture->AddRef();
    return picture;
}

// A colour key for an image of that colour table: the first magenta-like colour
// (R 255, G g, B 255) the table does not hold, or black when it holds all 256.
COLORREF KeyColourOutside(const uint32_t* table, int32_t count) {
    for (uint32_t green = 0; green <= 255; ++green) {
        bool held = false;
        for (int32_t i = 0; i < count && !held; ++i) {
            RGBQUAD entry;
            std::memcpy(&entry, &table[i], sizeof entry);
            held = entry.rgbRed == 255 && entry.rgbGreen == green && entry.rgbBlue == 255;
        }
        if (!held) return RGB(255, green, 255);
    }
    return 0;
}

// The image's own colour table (its palette) of 2^bits entries; those a short table does not
// store are black. Empty without one.
std::vector<uint32_t> OwnColourTable(IImageFacade* image, int32_t bits) {
    CImage* inner = image->pGetImage();
    const CImageData* data = inner != nullptr ? inner->pGetData() : nullptr;
    if (data == nullptr || data->nGetKind() != kImageDataDib) return {};
    const auto* dib = static_cast<const CDibData*>(data);
    uint64_t stored = 0;
    const uint8_t* table = pDibTableBytes(dib->pGetHeader(), dib->nGetHeaderBytes(), &stored);
    if (table == nullptr) return {};
    std::vector<uint32_t> entries(size_t{1} << bits, 0);
    std::memcpy(entries.data(), table, std::min<uint64_t>(stored, entries.size() * 4));
    return entries;
}

// The save options of one icon image: PNG when it has alpha, else BMP of its depth with its
// colour table and a key colour outside the table.
void FillIconOptions(IImageFacade* image, int32_t bits, CImageDrawParams* options) {
    // 32-bit icon images carry alpha whether or not the reader flags it.
    const bool alpha = image->bHasAlphaChannel() || bits == 32;
    SetSaveFormat(*options, alpha ? kSaveFormatPng : kSaveFormatBmp);
    SetSaveValue(*options, bits);
    if (!alpha && bits >= 1 && bits <= 8) {
        std::vector<uint32_t> table = OwnColourTable(image, bits);
        if (table.empty()) table = IndexedColourTable(image->hGetBitmap(), bits);
        options->SetColourTable(table.data(), static_cast<int32_t>(table.size()));
    }
    if (bits == 32) {
        options->nTransparentColourSet = 0;
        options->nReserved[0] &= ~0xFF;
        return;
    }
    options->nTransparentColourSet = 1;
    options->transparentColour = 0xFF00FF;
    if (options->nColourCount > 0) {
        options->transparentColour = KeyColourOutside(options->pColourTable, options->nColourCount);
    }
}

PicturePtr NewGdiplusPicture(CImageLibrary* owner) {
    PicturePtr picture(new (std::nothrow) CGdiplusPicture(owner));
    if (picture) picture->AddRef();
    return picture;
}

// Whether any pixel of the picture has an alpha other than 0; true when its pixels cannot be
// read, so that the picture is kept as it loaded.
bool bHasSomeAlpha(CPicture* picture) {
    Held<CBitmapEffects> effects(picture->pCreateBitmapEffects(nullptr, 0, nullptr));
    if (!effects || effects->pLock() == nullptr) return true;
    const int32_t width = picture->nGetWidth();
    const int32_t height = picture->nGetHeight();
    bool some = false;
    for (int32_t x = 0; x < width && !some; ++x) {
        for (int32_t y = 0; y < height && !some; ++y) {
            const POINT point{x, y};
            PackedColour colour;
            some = effects->nGetPixel(&point, &colour) != 0 && colour.nAlpha != 0;
        }
    }
    effects->Unlock();
    return some;
}

// The selected icon image as a GDI+ picture: 32-bit images with their alpha channel; the
// others, and 32-bit images whose alpha is 0 everywhere, through PNG with the frame's key
// colour made transparent. Null when GDI+ does not take the pixels.
PicturePtr GdiplusFramePicture(CLibraryPicture* icon, IImageFacade* image, int32_t bits,
                               const CImageDrawParams& frameOptions) {
    // The drawing layer starts GDI+ for its contexts; frames may be loaded before any of them.
    if (!bStartGdiplusOnce()) return nullptr;
    PicturePtr picture = NewGdiplusPicture(icon->pGetOwner());
    if (!picture) return nullptr;
    auto* gdiplus = static_cast<CGdiplusPicture*>(picture.get());
    if (bits == 32) {
        icon->MakePixelsStraight();
        // Small images without alpha are refused here and rendered instead.
        if (!gdiplus->bLoadFromAlphaBitmap(image->hGetBitmap())) return nullptr;
        if (bHasSomeAlpha(picture.get())) return picture;
    }
    CImageDrawParams png;
    SetSaveFormat(png, kSaveFormatPng);
    png.nTransparentColourSet = 1;
    png.transparentColour = frameOptions.transparentColour;
    CMemBlock bytes;
    if (!icon->bSaveToMemory(&bytes, &png, nullptr) || bytes.nGetSize() <= 0) return nullptr;
    const STMemoryBytes memory{bytes.pGetData(), static_cast<size_t>(bytes.nGetSize())};
    if (!picture->bLoadFromMemory(&memory, 0, nullptr)) return nullptr;
    return picture;
}

}  // namespace

bool CLibraryFramePicture::bLoadFrames(CStreamHolder* stream, int32_t kind, CXError* error) {
    if (stream == nullptr) return false;
    const uint64_t start = stream->nGetPosition();
    uint8_t header[6] = {};
    uint32_t read = 0;
    const bool whole = stream->bRead(header, sizeof header, &read) && read == sizeof header;
    stream->bSeek(static_cast<int64_t>(start), FILE_BEGIN);
    // Reserved 0, type 1: icons only, cursors (type 2) are refused.
    if (!whole || header[0] != 0 || header[1] != 0 || header[2] != kIconFileType ||
        header[3] != 0) {
        return false;
    }
    PicturePtr icon = NewLibraryPicture(pGetOwner());
    if (!icon || !icon->bLoadFromStream(stream, kind, error)) return false;
    std::unique_ptr<CFrameList, void (*)(CFrameList*)> list(pGetFrameList(),
                                                            [](CFrameList* l) { l->Release(); });
    for (int32_t page = 0; page < icon->nGetPageCount(); ++page) {
        if (!icon->bSelectPage(page) && page != 0) continue;
        IImageFacade* image = icon->pGetImageFacade();
        if (image == nullptr) continue;
        FramePtr frame(pNewFrame(), ReleaseFrame);
        if (!frame) continue;
        CImageDrawParams options;
        const int32_t bits = icon->nGetBitsPerPixel(0);
        FillIconOptions(image, bits, &options);
        PicturePtr picture =
            GdiplusFramePicture(static_cast<CLibraryPicture*>(icon.get()), image, bits, options);
        if (!picture) picture.reset(icon->pRenderToBitmap(0));
        frame->SetPicture(picture.get());
        frame->CopyOptions(&options);
        list->AddFrame(frame.get());
    }
    return true;
}

CPicture* CLibraryFramePicture::pGetFramePictureForSave(CPictureFrame* frame) {
    CPicture* picture = frame != nullptr ? frame->pGetPicture() : nullptr;
    if (picture == nullptr) return nullptr;
    if (picture->pGetImageFacade() != nullptr) {
        picture->AddRef();
        return picture;
    }
    // Other pictures are written into a codec-backed picture first.
    CImageDrawParams options;
    const int32_t kind = picture->nGetSaveKind(1, 1);
    SetSaveFormat(options, kind);
    if (kind == kSaveKindJpeg) SetSaveValue(options, kJpegQuality);
    CMemBlock bytes;
    if (!picture->bSaveToMemory(&bytes, &options, nullptr) || bytes.nGetSize() <= 0) return nullptr;
    PicturePtr copy = NewLibraryPicture(pGetOwner());
    if (!copy) return nullptr;
    const CImageDrawParams* own = frame->pGetOptions();
    if (kind == kSaveFormatPng && nGetSaveFormat(*own) == kSaveFormatPng &&
        own->nTransparentColourSet == 0) {
        static_cast<CLibraryPicture*>(copy.get())->SetUseGdiplusCodecs(1);
    }
    const STMemoryBytes memory{bytes.pGetData(), static_cast<size_t>(bytes.nGetSize())};
    if (!copy->bLoadFromMemory(&memory, 0, nullptr)) return nullptr;
    return copy.release();
}
