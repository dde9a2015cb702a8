/*
 * Builds an ICO file in memory from an array of image records and writes it to a stream in one go.
 * bWriteIcon walks the records, fetches the packed DIB of each image and turns it into entry bytes
 * through bEncodePng or bBuildIconDib; the directory and its offsets are laid out once the entry
 * sizes are known. bBuildIconDib copies rows where the depth already fits, and otherwise has
 * CIconRendering draw the image and bConvertInto bring it to the wanted depth. bBuildMask makes a
 * drawing of its own to find the transparent pixels.
 */
#include "image/library/icon_writer.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "codecs/dib/packed_dib_layout.h"
#include "codecs/raster/octree_quantizer.h"
#include "codecs/raster/raster_image.h"
#include "draw/codec_save_options.h"
#include "draw/model/draw_params.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "image/dib_geometry.h"
#include "image/image.h"
#include "image/image_facade.h"
#include "image/library/global_dib_block.h"
#include "image/library/image_packed_dib.h"
#include "image/library/image_saving.h"
#include "platform/win32/files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"

namespace {

// The ICO header: a reserved word, the type and the image count, two bytes each.
constexpr size_t kDirectoryBytes = 6;
constexpr size_t kEntryBytes = 16;
// The format stores a side in one byte, 0 standing for 256.
constexpr int32_t kLargestSide = 256;

// Images with pixels; vector and other types cannot become icon entries.
bool bIsRasterType(int32_t type) {
    return (type >= 1 && type <= 9) || (type >= 12 && type <= 16) || type == 18;
}

bool bIsIconDepth(int32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24;
}

// ICO fields are little-endian, so the low byte goes first: 0x0102 is stored as 02 01. The caller
// must make sure that at + 1 lies inside the vector.
void Put16(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    out[at] = static_cast<uint8_t>(value);
    out[at + 1] = static_cast<uint8_t>(value >> 8);
}

void Put32(std::vector<uint8_t>& out, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A 24-bit DIB section the image is drawn into, deleted at the end of the scope.
class CIconRendering {
public:
    // When a GDI step fails, m_pBits stays null and hGet returns null even if the bitmap exists,
    // so callers need to test hGet alone.
    CIconRendering(IImageFacade* image, int32_t width, int32_t height, COLORREF background) {
        BITMAPINFO info{};
        info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
        info.bmiHeader.biWidth = width;
        // A positive height makes the section bottom-up, the row order an icon's planes use too.
        info.bmiHeader.biHeight = height;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 24;
        info.bmiHeader.biCompression = BI_RGB;
        void* bits = nullptr;
        m_hBitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        if (m_hBitmap == nullptr) return;
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = dc != nullptr ? SelectObject(dc, m_hBitmap) : nullptr;
        HBRUSH brush = CreateSolidBrush(background & 0xFFFFFF);
        if (old != nullptr && brush != nullptr) {
            const RECT area{0, 0, width, height};
            FillRect(dc, &area, brush);
            // The image at its natural size over the whole bitmap; its rectangles are set
            // back afterwards.
            RECT display{};
            RECT clip{};
            image->GetDisplayRect(&display);
            image->GetClipRect(&clip);
            CImage* inner = image->pGetImage();
            const RECT source = inner != nullptr ? inner->rGetSourceRect() : RECT{};
            image->bSetDisplayRect(&area);
            image->SetClipRect(&area);
            // Drawn with fresh parameters at its natural size, never greyed; its own
            // parameters are given back afterwards.
            CDrawParamsRef* own = inner != nullptr ? inner->pGetDrawParameters() : nullptr;
            // This reference keeps the image's own parameters alive while the fresh ones take
            // their place; it is given up after they are back.
            if (own != nullptr) own->AddRef();
            CDrawParamsRef* fresh = inner != nullptr ? new CDrawParamsRef() : nullptr;
            if (fresh != nullptr) {
                fresh->SetDisplayFlags(CDrawParams::kModeNatural);
                fresh->SetTransparencyMode(CDrawParams::kTransparencyImage);
                inner->SetDrawParameters(fresh);
                fresh->Release();
            }
            const int32_t enabled = image->nSetEnabled(0);
            image->Draw(dc);
            image->nSetEnabled(enabled);
            if (inner != nullptr) inner->SetDrawParameters(own);
            if (own != nullptr) own->Release();
            image->bSetDisplayRect(&display);
            image->SetClipRect(&clip);
            if (inner != nullptr) image->SetSourceRect(&source);
            // GDI may batch drawing calls. The flush makes sure the pixels have arrived before
            // anyone reads the section's memory directly.
            GdiFlush();
            m_pBits = static_cast<const uint8_t*>(bits);
        }
        if (brush != nullptr) DeleteObject(brush);
        // The bitmap has to leave the DC first: GDI does not delete a bitmap that is still
        // selected, and the destructor deletes this one.
        if (old != nullptr) SelectObject(dc, old);
        if (dc != nullptr) DeleteDC(dc);
    }
    ~CIconRendering() {
        if (m_hBitmap != nullptr) DeleteObject(m_hBitmap);
    }
    CIconRendering(const CIconRendering&) = delete;
    CIconRendering& operator=(const CIconRendering&) = delete;

    HBITMAP hGet() const { return m_pBits != nullptr ? m_hBitmap : nullptr; }
    // Bottom-up rows of nDibStride(width, 24, 1) bytes.
    const uint8_t* pBits() const { return m_pBits; }

private:
    HBITMAP m_hBitmap = nullptr;
    const uint8_t* m_pBits = nullptr;
};

// The image drawn and brought to `bits` through the raster core; its table and rows copied
// into the entry, each row cut or zero-padded to the entry's stride.
bool bConvertInto(IImageFacade* image, int32_t width, int32_t height, int32_t bits,
                  const RGBQUAD* palette, uint8_t* table, uint64_t tableBytes, uint8_t* rows,
                  uint64_t stride) {
    // The background is black because an icon's XOR pixels are combined with the screen where the
    // AND bit is 1, and black leaves the screen unchanged there.
    CIconRendering rendering(image, width, height, 0);
    if (rendering.hGet() == nullptr) return false;
    CRasterImage raster;
    raster.CreateFromBitmapHandle(rendering.hGet(), false);
    // The row loop below relies on these dimensions, so a raster of another size is refused before
    // anything is copied.
    if (raster.bIsEmpty() || raster.nWidth() != width || raster.nHeight() != height) return false;
    // Without a table of the caller's, 4 and 8 bits take the image's own colours (octree)
    // rather than a fixed palette.
    std::array<RGBQUAD, 256> own{};
    if (palette == nullptr && (bits == 4 || bits == 8)) {
        // 1 << bits gives 16 colours at 4 bits and 256 at 8, which is as many as the array holds.
        // At 1 bit no palette is built here, and a null one is passed on.
        COctreeQuantizer quantizer(1 << bits);
        if (!quantizer.bAddColors(raster.pDib(), raster.nDibBytes())) return false;
        quantizer.GetPalette(own.data());
        palette = own.data();
    }
    // At most one of the two conversions applies: going from 24 to 8 bits reduces, and a raster
    // already at the target depth passes both untouched.
    if (bits < raster.nBitsPerPixel() && !raster.bReduceBitsPerPixel(bits, palette)) return false;
    if (bits > raster.nBitsPerPixel() && !raster.bExpandBitsPerPixel(bits)) return false;
    if (raster.nBitsPerPixel() != bits) return false;
    // The copy is capped by the room reserved in the entry: 64 bytes at 4 bits, and 0 at 24 bits,
    // where no table is stored.
    if (raster.pPaletteEntries() != nullptr)
        std::memcpy(table, raster.pPaletteEntries(),
                    std::min<uint64_t>(uint64_t{raster.nPaletteCount()} * 4, tableBytes));
    const uint64_t copied = std::min<uint64_t>(raster.nRowBytes(), stride);
    for (int32_t y = 0; y < height; ++y)
        std::memcpy(rows + y * stride, raster.pPixelRows() + uint64_t(y) * raster.nRowBytes(),
                    copied);
    return true;
}

// White (1) in the AND plane wherever the image drawn over its transparent colour shows that
// colour.
bool bBuildMask(IImageFacade* image, int32_t width, int32_t height, COLORREF transparent,
                uint8_t* mask, uint64_t maskStride) {
    // Drawing over the key colour catches the pixels the image leaves uncovered as well as those
    // it paints in exactly that colour.
    CIconRendering rendering(image, width, height, transparent);
    if (rendering.hGet() == nullptr) return false;
    const uint64_t stride = static_cast<uint64_t>(nDibStride(width, 24, 1));
    const uint8_t red = GetRValue(transparent);
    const uint8_t green = GetGValue(transparent);
    const uint8_t blue = GetBValue(transparent);
    for (int32_t y = 0; y < height; ++y) {
        const uint8_t* pixel = rendering.pBits() + y * stride;
        // Both planes run bottom-up, so row y of the rendering belongs to row y of the mask. Bits
        // are only set here and not cleared, so the plane must come in zeroed.
        uint8_t* row = mask + y * maskStride;
        for (int32_t x = 0; x < width; ++x, pixel += 3) {
            // DIB pixels are stored blue, green, red. The leftmost pixel takes the highest bit of
            // its byte: x = 10 sets 0x20 in byte 1.
            if (pixel[0] == blue && pixel[1] == green && pixel[2] == red)
                row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
        }
    }
    return true;
}

// The record at `index`, as many bytes read as the array's version gives it; the rest zero.
STIconImageRecord RecordAt(const void* records, size_t stride, int32_t index) {
    // Zeroing first gives shorter records usable defaults: a version 1 record ends up with target
    // depth 0, which keeps the depth, and a null palette.
    STIconImageRecord record{};
    std::memcpy(&record, static_cast<const uint8_t*>(records) + stride * size_t(index),
                std::min(stride, sizeof record));
    return record;
}

// The entry as a PNG file: the image's own pixels and alpha when it has a DIB, else its
// rendering. False when the encoder fails.
bool bEncodePng(CImageLibrary* library, const STIconImageRecord& record, HGLOBAL dib,
                std::vector<uint8_t>* out) {
    CXMemoryStream* memory = pNewStream<CXMemoryStream>();
    if (memory == nullptr) return false;
    CStreamHolder holder;
    // The savers write through the holder, while the result is read back from the memory stream
    // itself, so both are kept at hand.
    holder.Attach(memory);
    if (!holder.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                      CREATE_ALWAYS, 0, nullptr))
        return false;
    STPngSaveOptions png{};
    png.nAlphaMode = 1;
    png.bTransparentColour = record.bMask != 0 ? 1 : 0;
    png.transparentColour = record.transparentColour;
    png.bSourceHasAlpha = record.pImage->bHasAlphaChannel() ? 1 : 0;
    // The options travel as an integer that holds the address of png, so png has to stay alive
    // until the saver returns.
    const auto options = reinterpret_cast<intptr_t>(&png);
    const bool encoded =
        dib != nullptr ? bSaveDibToStream(library, dib, &holder, kSaveCodecPng, options, nullptr)
                       : bSaveDrawableToStream(library, record.pImage, &holder, kSaveCodecPng,
                                               options, nullptr, kSaveWhite);
    const int64_t size = memory->nGetSize();
    if (!encoded || size <= 0 || size > INT32_MAX || memory->pGetData() == nullptr) return false;
    // Copied out here because the local holder and its stream are not available to the caller.
    out->assign(memory->pGetData(), memory->pGetData() + size);
    return true;
}

}  // namespace

// With 8-byte pointers the strides are 28, 32 and 40 bytes. At 28 the second record is not aligned
// for its pointer field, so records must be copied out as RecordAt does, not read through a struct
// pointer.
size_t nIconRecordStride(int32_t version) {
    if (version < 2) return offsetof(STIconImageRecord, nTargetBits);
    if (version == 2) return offsetof(STIconImageRecord, pPalette);
    return sizeof(STIconImageRecord);
}

// After a false return, out may already be sized and partly filled, so the caller must discard it.
bool bBuildIconDib(const uint8_t* dib, uint64_t dibBytes, int32_t iconWidth, int32_t iconHeight,
                   const STIconImageRecord& record, IImageFacade* image,
                   std::vector<uint8_t>* out) {
    STPackedDibLayout layout{};
    const bool hasDib = dib != nullptr && bReadPackedDibLayout(dib, dibBytes, &layout);
    // A null DIB is allowed and leads to drawing, but one that is present and does not validate is
    // a failure.
    if (dib != nullptr && !hasDib) return false;
    const BITMAPINFOHEADER* source = hasDib ? layout.pHeader : nullptr;
    const int32_t ownBits = source != nullptr ? source->biBitCount : 24;
    // The distance between records follows the first record's version, whereas this test reads the
    // version of the record at hand.
    const bool wanted = record.nVersion >= 2 && bIsIconDepth(record.nTargetBits);
    int32_t bits = wanted ? record.nTargetBits : ownBits;
    // Rows are copied as they are only from plain RGB DIBs; others are drawn at their depth
    // when an icon can hold it, else at 24 bits.
    const bool copyRows = source != nullptr && bits == ownBits && source->biCompression == BI_RGB;
    // A 16-bit DIB with bit fields gets here: its rows cannot be copied and no icon depth fits, so
    // it is drawn at 24 bits. A run-length coded 8-bit DIB is drawn too, but stays at 8.
    if (!copyRows && !wanted && !bIsIconDepth(bits)) bits = 24;

    // Four bytes per colour: 8 bytes at 1 bit, 64 at 4 and 1024 at 8.
    const uint64_t tableBytes = bits <= 8 ? uint64_t{4} << bits : 0;
    // DIB rows are padded to four bytes. For 33 pixels a 24-bit row takes 100 bytes and an AND row
    // 8.
    const auto xorStride = static_cast<uint64_t>(nDibStride(iconWidth, uint16_t(bits), 1));
    const auto andStride = static_cast<uint64_t>(nDibStride(iconWidth, 1, 1));
    const uint64_t height = static_cast<uint64_t>(iconHeight);
    const uint64_t headerBytes = sizeof(BITMAPINFOHEADER);
    // The zero fill is relied on: without a mask the AND plane stays 0, which means opaque, and
    // rows or tables shorter than their room end in zeros.
    out->assign(headerBytes + tableBytes + (xorStride + andStride) * height, 0);
    uint8_t* table = out->data() + headerBytes;
    uint8_t* rows = table + tableBytes;
    uint8_t* mask = rows + xorStride * height;

    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = iconWidth;
    // An icon's header counts the XOR and AND planes together, so 32 rows are declared as 64.
    header.biHeight = iconHeight * 2;
    header.biPlanes = 1;
    header.biBitCount = static_cast<uint16_t>(bits);
    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<uint32_t>((xorStride + andStride) * height);
    if (source != nullptr) {
        header.biXPelsPerMeter = source->biXPelsPerMeter;
        header.biYPelsPerMeter = source->biYPelsPerMeter;
    }
    std::memcpy(out->data(), &header, sizeof header);

    if (copyRows) {
        // The colour table lies between the header and the pixels, so their distance is its size.
        // An 8-bit DIB with 16 colours brings 64 bytes, and the other 960 stay zero.
        const uint64_t ownTable = layout.nPixelOffset - source->biSize;
        std::memcpy(table, dib + source->biSize, std::min(ownTable, tableBytes));
        // The icon's width comes from the display rectangle in bWriteIcon and can differ from the
        // DIB's, so the shorter row decides how much is copied.
        const uint64_t copied = std::min(layout.nStride, xorStride);
        const uint64_t shared = std::min<uint64_t>(layout.nRows, height);
        for (uint64_t y = 0; y < shared; ++y) {
            // The entry is bottom-up: of 32 top-down rows, stored row 31 becomes row 0.
            const uint64_t stored = layout.bTopDown ? layout.nRows - 1 - y : y;
            std::memcpy(rows + y * xorStride, dib + layout.nPixelOffset + stored * layout.nStride,
                        copied);
        }
    } else if (!bConvertInto(image, iconWidth, iconHeight, bits, record.pPalette, table, tableBytes,
                             rows, xorStride)) {
        return false;
    }
    if (record.bMask != 0 &&
        !bBuildMask(image, iconWidth, iconHeight, record.transparentColour, mask, andStride))
        return false;
    return true;
}

bool bWriteIcon(CImageLibrary* library, const void* records, int32_t count, CStreamHolder* stream) {
    // The upper limit is what the directory's 16-bit count can hold.
    if (records == nullptr || stream == nullptr || count <= 0 || count > 0xFFFF) return false;
    int32_t version = 0;
    // The version is the first field, so it can be read before the record size is known.
    std::memcpy(&version, records, sizeof version);
    const size_t stride = nIconRecordStride(version);

    struct STEntry {
        uint8_t width, height, colours;
        uint16_t planes, bits;
        std::vector<uint8_t> data;
    };
    std::vector<STEntry> entries;
    for (int32_t i = 0; i < count; ++i) {
        const STIconImageRecord record = RecordAt(records, stride, i);
        IImageFacade* image = record.pImage;
        // A frame that was never filled has nothing to write.
        if (image == nullptr) continue;
        if (!bIsRasterType(image->nGetTypeId())) return false;
        // Declared before the lock, so that at the end of the round the block is unlocked first
        // and then freed.
        CGlobalDibBlock own(hPackedDibFromImage(image));
        CGlobalDibLock lock(own.hGet());
        STPackedDibLayout layout{};
        if (own.hGet() != nullptr && !bReadPackedDibLayout(lock.pData(), lock.nSize(), &layout))
            return false;
        const BITMAPINFOHEADER* dib = own.hGet() != nullptr ? layout.pHeader : nullptr;
        RECT display{};
        image->GetDisplayRect(&display);
        const int32_t width = display.right - display.left;
        const int32_t height =
            dib != nullptr ? static_cast<int32_t>(layout.nRows) : display.bottom - display.top;
        if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide)
            return false;

        STEntry entry{};
        // The cast turns a side of 256 into 0.
        entry.width = static_cast<uint8_t>(width);
        entry.height = static_cast<uint8_t>(height);
        // 4 bits give 16; 8 bits give 256, which the cast turns into 0, the format's value for 256
        // or more colours.
        entry.colours = dib != nullptr && dib->biBitCount <= 8
                            ? static_cast<uint8_t>(1u << dib->biBitCount)
                            : uint8_t{0};
        entry.planes = dib != nullptr ? dib->biPlanes : uint16_t{1};
        entry.bits = dib != nullptr ? dib->biBitCount : uint16_t{32};
        if (record.bPng != 0) {
            // An image the PNG encoder refuses is left out of the icon.
            if (!bEncodePng(library, record, own.hGet(), &entry.data)) continue;
        } else if (!bBuildIconDib(lock.pData(), lock.nSize(), width, height, record, image,
                                  &entry.data)) {
            return false;
        }
        entries.push_back(std::move(entry));
    }
    if (entries.empty()) return false;

    // The first image's data follows the directory: with three entries it starts at 6 + 3 * 16 =
    // 54.
    uint64_t offset = kDirectoryBytes + kEntryBytes * entries.size();
    uint64_t total = offset;
    for (const STEntry& entry : entries)
        total += entry.data.size();
    // Sizes and offsets are 32-bit fields, and so is the length passed to bWrite. This check keeps
    // the casts below from losing bits.
    if (total > UINT32_MAX) return false;
    std::vector<uint8_t> file(offset);
    // Type 1 marks an icon. The reserved word at 0 and the reserved byte in each entry keep the
    // zeros the vector was created with.
    Put16(file, 2, 1);
    Put16(file, 4, static_cast<uint32_t>(entries.size()));
    for (size_t i = 0; i < entries.size(); ++i) {
        const STEntry& entry = entries[i];
        const size_t at = kDirectoryBytes + kEntryBytes * i;
        file[at] = entry.width;
        file[at + 1] = entry.height;
        file[at + 2] = entry.colours;
        Put16(file, at + 4, entry.planes);
        Put16(file, at + 6, entry.bits);
        Put32(file, at + 8, static_cast<uint32_t>(entry.data.size()));
        Put32(file, at + 12, static_cast<uint32_t>(offset));
        // With two entries the first lies at 38; if it holds 1000 bytes, the second is listed at
        // 1038.
        offset += entry.data.size();
    }
    file.reserve(total);
    // The data must follow in the order of the directory, since the offsets were summed that way.
    for (const STEntry& entry : entries)
        file.insert(file.end(), entry.data.begin(), entry.data.end());
    uint32_t written = 0;
    // A write that reports success but fewer bytes counts as a failure.
    return stream->bWrite(file.data(), static_cast<uint32_t>(file.size()), &written) &&
           written == file.size();
}
