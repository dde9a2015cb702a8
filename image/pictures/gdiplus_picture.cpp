/*
 * Wraps one GDI+ image as a picture: loading, size, pages, format name, depth and property items.
 * A load first resets the picture, then offers the source to GDI+, and only after a refusal to a
 * library picture whose result is taken over. The queries read the held image directly, except
 * that width and height are cached until the image or the selected page changes. Most GDI+ calls
 * pass through nKeep, which remembers the last failure and is not cleared by a later success.
 */
#include "image/pictures/gdiplus_picture.h"

#include <cstring>
#include <memory>
#include <vector>

#include "draw/picture_factories.h"
#include "foundation/com_stream.h"
#include "foundation/grow_array.h"
#include "foundation/memory_stream.h"
#include "foundation/module_def.h"
#include "foundation/stream_holder.h"
#include "foundation/xerror.h"
#include "image/pictures/gdiplus_property_value.h"
#include "platform/gdiplus/gdiplus_codec_types.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/files.h"
#include "vm/vm_value.h"

namespace {

constexpr uint32_t kErrorNoPropertyType = 250008;

// Loads through a COM wrapper over the stream; GDI+ keeps its own reference on the wrapper.
Status nLoadFromXStream(IXStream* stream, GpImage** image) {
    CXComStream* wrapper = CXComStream::pCreate(stream);
    if (wrapper == nullptr) return OutOfMemory;
    const Status status = GdipLoadImageFromStream(wrapper, image);
    wrapper->Release();
    return status;
}

struct ReleasePicture {
    void operator()(CPicture* picture) const { picture->Release(); }
};
using PicturePtr = std::unique_ptr<CPicture, ReleasePicture>;

bool bSameGuid(const GUID& a, const GUID& b) {
    return std::memcmp(&a, &b, sizeof(GUID)) == 0;
}

}  // namespace

CGdiplusPicture::~CGdiplusPicture() {
    Reset();
}

void CGdiplusPicture::Reset() {
    // The image goes before the pixel memory, because a bitmap made from caller's rows points into
    // that memory until it is disposed.
    if (m_pImage != nullptr) GdipDisposeImage(m_pImage);
    m_pImage = nullptr;
    m_pixelMemory.clear();
    m_pixelMemory.shrink_to_fit();
    m_bHoldsSourceBytes = false;
    m_nWidth = -1;
    m_nHeight = -1;
    m_pAnimation.reset();
    m_bAnimationTried = false;
}

// The picture owns the image from here on and disposes it at the next Reset. The image already
// held must not be passed, since Reset would dispose it first.
void CGdiplusPicture::SetImage(GpImage* image) {
    Reset();
    m_pImage = image;
}

bool CGdiplusPicture::bLoadFromFile(LPCWSTR name, int32_t mode, CXError* error) {
    Reset();
    // A missing name or file fails here, before either decoder is asked, so the last status stays
    // untouched.
    if (name == nullptr || GetFileAttributesW(name) == INVALID_FILE_ATTRIBUTES) return false;
    GpImage* image = nullptr;
    if (nKeep(GdipLoadImageFromFile(name, &image)) == Ok && image != nullptr) {
        m_pImage = image;
        return true;
    }
    if (!m_bLibraryFallback) return false;
    const PicturePtr library(pNewLibraryPicture(pGetOwner()));
    return library && library->bLoadFromFile(name, mode, error) &&
           bTakeFromLibraryPicture(library.get());
}

bool CGdiplusPicture::bLoadFromStream(CStreamHolder* stream, int32_t kind, CXError* error) {
    Reset();
    if (stream == nullptr || stream->pGetStream() == nullptr) return false;
    // GDI+ reads from the current position; so does the library when GDI+ refuses.
    const uint64_t start = stream->nGetPosition();
    GpImage* image = nullptr;
    if (nKeep(nLoadFromXStream(stream->pGetStream(), &image)) == Ok && image != nullptr) {
        m_pImage = image;
        return true;
    }
    // The failed attempt may have moved the stream, so it is sought back to where GDI+ began.
    // bSeek takes a signed offset, hence the upper limit on the start.
    if (!m_bLibraryFallback || start > uint64_t{INT64_MAX} ||
        !stream->bSeek(static_cast<int64_t>(start), kSeekBegin))
        return false;
    const PicturePtr library(pNewLibraryPicture(pGetOwner()));
    return library && library->bLoadFromStream(stream, kind, error) &&
           bTakeFromLibraryPicture(library.get());
}

bool CGdiplusPicture::bLoadFromMemory(const STMemoryBytes* bytes, int32_t, CXError* error) {
    Reset();
    // The write below takes a 32-bit count, so larger blocks are refused rather than cut short.
    if (bytes == nullptr || bytes->pData == nullptr || bytes->nSize == 0 ||
        bytes->nSize > UINT32_MAX)
        return false;
    // The stream owns a copy of the bytes and lives as long as GDI+ holds it.
    CXMemoryStream* memory = pNewStream<CXMemoryStream>();
    if (memory == nullptr) return false;
    CStreamHolder holder;
    holder.Attach(memory);
    uint32_t written = 0;
    // Writing leaves the position at the end of the bytes, so the stream is rewound before GDI+
    // reads from the current position.
    if (!holder.bOpen(nullptr, GENERIC_READ | GENERIC_WRITE, 0, CREATE_ALWAYS, 0, nullptr) ||
        !holder.bWrite(bytes->pData, static_cast<uint32_t>(bytes->nSize), &written) ||
        written != bytes->nSize || !holder.bSeek(0, kSeekBegin))
        return false;
    // The flag is set after the load because bLoadFromStream resets the picture and clears it.
    // pToBitmapPicture reads it when choosing between copying and rendering.
    m_bHoldsSourceBytes = bLoadFromStream(&holder, 3, error);
    return m_bHoldsSourceBytes;
}

void CGdiplusPicture::ComputeSize() {
    // A width of -1 means not yet asked. A failed query is cached as 0, so it is not repeated
    // until Reset or a page or frame selection sets -1 again.
    if (m_nWidth >= 0) return;
    UINT width = 0, height = 0;
    if (m_pImage != nullptr) {
        nKeep(GdipGetImageWidth(m_pImage, &width));
        nKeep(GdipGetImageHeight(m_pImage, &height));
    }
    m_nWidth = width > INT32_MAX ? 0 : static_cast<int32_t>(width);
    m_nHeight = height > INT32_MAX ? 0 : static_cast<int32_t>(height);
}

int32_t CGdiplusPicture::nGetWidth() {
    ComputeSize();
    return m_nWidth;
}

int32_t CGdiplusPicture::nGetHeight() {
    ComputeSize();
    return m_nHeight;
}

bool CGdiplusPicture::bHasTransparency() {
    if (m_pImage == nullptr) return true;
    UINT flags = 0;
    PixelFormat format = 0;
    nKeep(GdipGetImageFlags(m_pImage, &flags));
    nKeep(GdipGetImagePixelFormat(m_pImage, &format));
    // Both signs of alpha must agree. A failed query leaves its variable at 0 and so answers
    // false.
    return (flags & ImageFlagsHasAlpha) != 0 && (format & PixelFormatAlpha) != 0;
}

int32_t CGdiplusPicture::nGetPageCount() {
    if (m_pImage == nullptr) return 0;
    UINT count = 0;
    if (nKeep(GdipImageGetFrameDimensionsCount(m_pImage, &count)) != Ok || count == 0) return 0;
    std::vector<GUID> dimensions(count);
    if (nKeep(GdipImageGetFrameDimensionsList(m_pImage, dimensions.data(), count)) != Ok) return 0;
    // Summed in 64 bits and capped at INT32_MAX. A dimension whose count cannot be read adds
    // nothing: readable counts of 3 and 1 give 4.
    int64_t total = 0;
    for (const GUID& dimension : dimensions) {
        UINT frames = 0;
        if (nKeep(GdipImageGetFrameCount(m_pImage, &dimension, &frames)) == Ok) total += frames;
    }
    return total > INT32_MAX ? INT32_MAX : static_cast<int32_t>(total);
}

bool CGdiplusPicture::bSelectPage(int32_t page) {
    if (m_pImage == nullptr || page < 0) return false;
    // Pages may differ in size, so the cached size is dropped even when the selection then fails.
    m_nWidth = -1;
    m_nHeight = -1;
    return nKeep(GdipImageSelectActiveFrame(m_pImage, &FrameDimensionPage,
                                            static_cast<UINT>(page))) == Ok;
}

LPCWSTR CGdiplusPicture::pGetFormatName() {
    if (m_pImage == nullptr) return u"";
    ImageType type = ImageTypeUnknown;
    nKeep(GdipGetImageType(m_pImage, &type));
    // Metafiles are answered by image type, before the raw format is looked at, so they all share
    // one name.
    if (type == ImageTypeMetafile) return u"EMF";
    GUID format{};
    if (nKeep(GdipGetImageRawFormat(m_pImage, &format)) != Ok) return u"";
    struct Name {
        const GUID* pFormat;
        LPCWSTR pName;
    };
    for (const Name& name : {Name{&ImageFormatJPEG, u"JPG"}, Name{&ImageFormatBMP, u"BMP"},
                             Name{&ImageFormatGIF, u"GIF"}, Name{&ImageFormatPNG, u"PNG"},
                             Name{&ImageFormatIcon, u"ICO"}, Name{&ImageFormatTIFF, u"TIF"},
                             Name{&ImageFormatMemoryBMP, u"MEM"}}) {
        if (bSameGuid(format, *name.pFormat)) return name.pName;
    }
    return u"";
}

bool CGdiplusPicture::bGetProperty(int32_t number, CVMValue* out) {
    if (m_pImage == nullptr || out == nullptr) return false;
    const auto id = static_cast<PROPID>(number);
    UINT size = 0;
    if (nKeep(GdipGetPropertyItemSize(m_pImage, id, &size)) != Ok || size < sizeof(PropertyItem))
        return false;
    // GDI+ writes the header and its value into one block. The 64-bit elements align the header,
    // and the size is rounded up to whole words.
    std::vector<uint64_t> buffer((size + 7) / 8);
    auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
    if (nKeep(GdipGetPropertyItem(m_pImage, id, size, item)) != Ok) return false;
    // The value must lie inside what GDI+ wrote.
    const auto* start = reinterpret_cast<const uint8_t*>(buffer.data());
    const auto* value = static_cast<const uint8_t*>(item->value);
    // The length is compared with the bytes left after the value's start: in a block of 40 with
    // the value at offset 32, at most 8 pass. An item of length 0 skips the check, as it has no
    // bytes to read.
    if (item->length > 0 &&
        (value < start || value > start + size || item->length > size_t(start + size - value)))
        return false;
    return bPropertyToValue(*item, out);
}

bool CGdiplusPicture::bSetProperty(int32_t number, const CVMValue* value, CXError* error) {
    if (m_pImage == nullptr || value == nullptr) return false;
    const auto id = static_cast<PROPID>(number);
    // The type of an item already present is handed to the conversion; 0 stands for none, also
    // when the old item cannot be read.
    WORD existing = 0;
    UINT size = 0;
    if (GdipGetPropertyItemSize(m_pImage, id, &size) == Ok && size >= sizeof(PropertyItem)) {
        std::vector<uint64_t> buffer((size + 7) / 8);
        auto* item = reinterpret_cast<PropertyItem*>(buffer.data());
        if (GdipGetPropertyItem(m_pImage, id, size, item) == Ok) existing = item->type;
    }
    std::vector<uint8_t> bytes;
    PropertyItem item{};
    if (!bValueToProperty(id, *value, existing, bytes, &item)) {
        // The error carries the property number and is set only when the conversion fails. A
        // refusal by GDI+ shows in the return value and the last status.
        if (error != nullptr) error->SetError(gModuleDef, kErrorNoPropertyType, number);
        return false;
    }
    return nKeep(GdipSetPropertyItem(m_pImage, &item)) == Ok;
}

void CGdiplusPicture::pGetPropertyList(CXGrowArray* numbers) {
    if (numbers == nullptr) return;
    // Emptied first, so any failure below leaves an empty list rather than the caller's old
    // entries.
    numbers->RemoveAll();
    if (m_pImage == nullptr) return;
    UINT count = 0;
    if (nKeep(GdipGetPropertyCount(m_pImage, &count)) != Ok || count == 0) return;
    std::vector<PROPID> ids(count);
    if (nKeep(GdipGetPropertyIdList(m_pImage, count, ids.data())) != Ok) return;
    for (const PROPID id : ids) {
        const auto number = static_cast<int32_t>(id);
        numbers->Append(&number);
    }
}

GpImage* CGdiplusPicture::pGetGdiplusImage() {
    if (m_pImage == nullptr) return nullptr;
    ImageType type = ImageTypeUnknown;
    GdipGetImageType(m_pImage, &type);
    // A failed type query leaves the type unknown, and the image is then still handed out.
    return type == ImageTypeMetafile ? nullptr : m_pImage;
}

bool CGdiplusPicture::bGetResolution(int32_t* x, int32_t* y) {
    if (m_pImage == nullptr) return false;
    REAL dpiX = 0, dpiY = 0;
    nKeep(GdipGetImageHorizontalResolution(m_pImage, &dpiX));
    nKeep(GdipGetImageVerticalResolution(m_pImage, &dpiY));
    // Written as a negated comparison so that NaN is refused along with zero, which is also what a
    // failed query leaves.
    if (!(dpiX > 0) || !(dpiY > 0)) return false;
    ComputeSize();
    // Inches times 25.4 give millimetres: 300 pixels at 300 dpi are one inch, about 25400
    // thousandths. The cast drops any fraction.
    if (x != nullptr) *x = static_cast<int32_t>(25.4 / dpiX * m_nWidth * 1000);
    if (y != nullptr) *y = static_cast<int32_t>(25.4 / dpiY * m_nHeight * 1000);
    return true;
}

int32_t CGdiplusPicture::nGetBitsPerPixel(int32_t) {
    if (m_pImage == nullptr) return 32;
    PixelFormat format = 0;
    if (nKeep(GdipGetImagePixelFormat(m_pImage, &format)) != Ok) return 32;
    // The second byte of a GDI+ pixel format is its depth: 24bppRGB is 0x21808, which gives 0x18,
    // or 24.
    return static_cast<int32_t>((format >> 8) & 0xFF);
}
