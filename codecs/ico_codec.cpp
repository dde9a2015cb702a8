/*
 * Loads icon and cursor files into a list of entries and shows one of them at a time as the
 * object's DIB. Loading copies the bytes of each directory item, then either decodes them as a PNG
 * or has DeriveDib work out where the colour and mask rows lie. Showing goes through bShowFrom,
 * which picks an entry, and bShowEntry, which relies on those offsets. The entries keep their
 * bytes, so selecting another page needs no stream, and hGetIcon builds its handle from the raw
 * bytes and not from the shown DIB.
 */
#include "codecs/ico_codec.h"

#include <cstring>
#include <new>

#include "codecs/png_codec.h"
#include "codecs/stream_probe.h"
#include "foundation/memory_stream.h"
#include "foundation/stream_holder.h"
#include "image/byte_block.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "image/drawing/gdi_scopes.h"
#include "image/image_types.h"
#include "platform/win32/files.h"
#include "platform/win32/user_icons.h"

namespace {

// Only the width is tested against this, and a width of exactly 1000 still passes.
constexpr int32_t kWidestShownEntry = 1000;
constexpr uint64_t kNoMask = UINT64_MAX;

}  // namespace

// One directory item. The two offsets index into `bytes`, so that vector must keep its contents
// and size once they are derived. The destructor gives up the PNG reference and destroys the icon
// handle.
struct CCodecIco::STEntry {
    int32_t nWidth = 0;
    int32_t nHeight = 0;
    uint16_t nBitCount = 0;
    std::vector<uint8_t> bytes;
    bool bShowable = false;      // a PNG that decoded, or a DIB whose sizes fit its bytes
    uint64_t nColourOffset = 0;  // colour rows, from the start of the bytes
    uint64_t nMaskOffset = kNoMask;
    CCodecPng* pPng = nullptr;  // one reference
    HICON hIcon = nullptr;

    ~STEntry() {
        if (pPng) pPng->Release();
        if (hIcon) DestroyIcon(hIcon);
    }
};

namespace {

bool bReadExactly(CStreamHolder* stream, void* buffer, uint32_t size) {
    uint32_t read = 0;
    return stream->bRead(buffer, size, &read) && read == size;
}

// The PNG entry decoded from its bytes, or null.
CCodecPng* pDecodePng(CImageLibrary* owner, std::vector<uint8_t>& bytes) {
    // The memory stream takes a 32-bit length, so a larger block would be cut by the cast below.
    if (bytes.size() > UINT32_MAX) return nullptr;
    CCodecPng* png = new (std::nothrow) CCodecPng(owner);
    if (png == nullptr) return nullptr;
    CStreamHolder holder;
    CXMemoryStream* stream = pNewStream<CXMemoryStream>();
    stream->bAttach(bytes.data(), static_cast<uint32_t>(bytes.size()));
    stream->bOpen(u"entry.png", GENERIC_READ, 0, OPEN_EXISTING, 0, nullptr);
    holder.Attach(stream);
    if (!png->bLoadFromStream(&holder, 4, nullptr)) {
        // A failed decode drops the reference made by new; on success that same reference passes
        // to the caller, and STEntry's destructor releases it.
        png->Release();
        return nullptr;
    }
    return png;
}

// The DIB fields of an entry from its bytes; the sizes must fit them or the entry is not
// shown.
void DeriveDib(CCodecIco::STEntry& e) {
    // Each early return leaves bShowable false, which makes bShowFrom pass over the entry; it
    // still counts as a page.
    const uint64_t size = e.bytes.size();
    if (size < sizeof(BITMAPINFOHEADER)) return;
    BITMAPINFOHEADER header;
    std::memcpy(&header, e.bytes.data(), sizeof(header));
    if (header.biSize < sizeof(BITMAPINFOHEADER) || header.biSize > size) return;
    // The stored height counts the colour rows and the mask rows together, so 2 is the least that
    // gives one image row. Zero and negative heights are refused here.
    if (header.biWidth <= 0 || header.biHeight <= 1 || header.biPlanes == 0) return;
    const uint32_t bits = uint32_t{header.biPlanes} * header.biBitCount;
    if (bits == 0 || bits > 32) return;
    e.nWidth = header.biWidth;
    // A 32 x 32 icon stores a height of 64.
    e.nHeight = header.biHeight / 2;
    e.nBitCount = static_cast<uint16_t>(bits);
    uint64_t table = 0;
    // Without an explicit count the table is full size: 4 bits give 4 << 4 = 64 bytes, 8 bits give
    // 1024, and deeper images have none.
    if (header.biClrUsed != 0)
        table = uint64_t{header.biClrUsed} * 4;
    else if (bits <= 8)
        table = uint64_t{4} << bits;
    if (header.biCompression == BI_BITFIELDS) table += 12;
    const uint64_t colour = uint64_t{header.biSize} + table;
    // Rows are padded to 32 bits. For 32 x 32 at 4 bits, (128 + 31) >> 5 = 4 words, so 16 bytes a
    // row and 512 in all; with a 40-byte header and 64 bytes of table the colour rows start at 104
    // and the 128 mask bytes at 616.
    const uint64_t xorBytes = ((uint64_t{bits} * e.nWidth + 31) >> 5) * 4 * uint64_t(e.nHeight);
    // The first test guards the second: `size - colour` would wrap around if the colour offset lay
    // past the end.
    if (colour > size || xorBytes > size - colour) return;
    e.nColourOffset = colour;
    const uint64_t maskBytes = ((uint64_t(e.nWidth) + 31) >> 5) * 4 * uint64_t(e.nHeight);
    // A missing AND mask means no mask.
    if (maskBytes <= size - colour - xorBytes) e.nMaskOffset = colour + xorBytes;
    // The size is written back into the kept bytes, so both bShowEntry's copy of the header and
    // the icon made by hGetIcon see it.
    if (header.biSizeImage == 0) {
        header.biSizeImage = static_cast<DWORD>(xorBytes);
        std::memcpy(e.bytes.data(), &header, sizeof(header));
    }
    e.bShowable = true;
}

}  // namespace

CCodecIco::CCodecIco(CImageLibrary* owner) : CDibImage(owner) {
    SetOwnTransparency(true);
}

// Defined here because deleting the entries through unique_ptr needs the complete STEntry, which
// the header only declares.
CCodecIco::~CCodecIco() = default;

// Reads from the current position and leaves the stream at the first directory item. The type word
// is asked of the virtual nDirectoryType, so the same code serves cursors.
int32_t CCodecIco::nReadImageCount(CStreamHolder* stream) {
    uint8_t words[6] = {};
    for (int i = 0; i < 3; ++i)
        if (!bReadExactly(stream, words + 2 * i, 2)) return -1;
    if (nLe16(words) != 0 || nLe16(words + 2) != nDirectoryType()) return -1;
    return nLe16(words + 4);
}

bool CCodecIco::bLoadFromStream(CStreamHolder* stream, int32_t, CXError*) {
    if (stream == nullptr) return false;
    m_entries.clear();
    m_nCurrentEntry = 0;
    const int32_t count = nReadImageCount(stream);
    if (count <= 0) return false;
    // The count is a 16-bit word, so the directory takes at most 65535 * 16 = 1048560 bytes.
    std::vector<uint8_t> directory(static_cast<size_t>(count) * 16);
    if (!bReadExactly(stream, directory.data(), static_cast<uint32_t>(directory.size())))
        return false;
    const int64_t streamSize = stream->nGetSize();
    for (int32_t i = 0; i < count; ++i) {
        // Only the byte count and the offset are used; width, height and depth come from the
        // entry's own data later.
        const uint8_t* item = directory.data() + i * 16;
        const uint32_t size = nLe32(item + 8);
        const uint32_t offset = nLe32(item + 12);
        // The size is checked against the file before anything is allocated.
        if (size == 0 || streamSize < 0 || offset > uint64_t(streamSize) ||
            size > uint64_t(streamSize) - offset) {
            return false;
        }
        auto entry = std::make_unique<STEntry>();
        // A size that fits the file can still be too much for memory; that ends the load with
        // false instead of an exception.
        try {
            entry->bytes.resize(size);
        } catch (const std::bad_alloc&) {
            return false;
        }
        // Offsets count from the start of the stream and may come in any order, so each entry is
        // sought separately.
        if (!stream->bSeek(offset, kSeekBegin) || !bReadExactly(stream, entry->bytes.data(), size))
            return false;
        const STMemoryRange range{entry->bytes.data(), static_cast<uint32_t>(entry->bytes.size())};
        // This object serves only for its signature test; pDecodePng makes the one that is kept.
        CCodecPng probe(nullptr);
        if (probe.bMatchBuffer(range)) entry->pPng = pDecodePng(pGetOwner(), entry->bytes);
        if (entry->pPng) {
            entry->nWidth = entry->pPng->nGetFrameWidth();
            entry->nHeight = entry->pPng->nGetFrameHeight();
            entry->nBitCount = static_cast<uint16_t>(entry->pPng->nGetBitsPerPixel());
            entry->bShowable = true;
        } else {
            // Also reached by a PNG that failed to decode. Its signature read as a header size is
            // 1196314761, more than an ordinary entry holds, so DeriveDib leaves it unshowable.
            DeriveDib(*entry);
        }
        m_entries.push_back(std::move(entry));
    }
    size_t shown = 0;
    // The result is dropped because a file without a showable entry still counts as loaded.
    // m_nCurrentEntry stays 0 even when a later entry is the one shown.
    bShowFrom(0, &shown);
    return true;
}

bool CCodecIco::bSelectPage(int32_t index) {
    if (index < 0 || static_cast<size_t>(index) >= m_entries.size()) return false;
    size_t shown = 0;
    if (!bShowFrom(static_cast<size_t>(index), &shown)) return false;
    const STEntry& entry = *m_entries[shown];
    const RECT whole = {0, 0, entry.nWidth, entry.nHeight};
    SetSourceRect(&whole);
    // The requested index is recorded, not the shown one: asking for page 1 when entry 1 cannot be
    // shown displays entry 2, say, while the current page reads 1.
    m_nCurrentEntry = index;
    return true;
}

// Searches forward only and never wraps to earlier entries. The first candidate decides the
// result: if bShowEntry fails on it, later ones are not tried. `shown` is written only when there
// is a candidate.
bool CCodecIco::bShowFrom(size_t start, size_t* shown) {
    for (size_t i = start; i < m_entries.size(); ++i) {
        STEntry& entry = *m_entries[i];
        if (!entry.bShowable || entry.nWidth > kWidestShownEntry) continue;
        *shown = i;
        return bShowEntry(entry);
    }
    return false;
}

bool CCodecIco::bShowEntry(STEntry& entry) {
    // The previous entry's bitmap, data and alpha flag go first, so none of them can carry over to
    // an entry of another kind.
    DropDeviceBitmap();
    DetachData();
    SetAlpha(false);
    if (entry.pPng) {
        AttachData(entry.pPng->pGetData());
        SetAlpha(entry.pPng->bHasAlphaChannel());
        return true;
    }
    // The header as shown: the image's own height, the XOR rows' size with a mask.
    std::vector<uint8_t> header(entry.bytes.begin(), entry.bytes.begin() + entry.nColourOffset);
    // This edits a copy of the header and colour table. The entry's own bytes must keep the
    // doubled height, which hGetIcon halves again.
    auto* info = reinterpret_cast<BITMAPINFOHEADER*>(header.data());
    info->biHeight = entry.nHeight;
    if (entry.nMaskOffset != kNoMask)
        info->biSizeImage = static_cast<DWORD>(entry.nMaskOffset - entry.nColourOffset);
    const uint8_t* colour = entry.bytes.data() + entry.nColourOffset;
    const uint8_t* mask =
        entry.nMaskOffset != kNoMask ? entry.bytes.data() + entry.nMaskOffset : nullptr;
    if (!bSetDibData(reinterpret_cast<const BITMAPINFO*>(header.data()),
                     static_cast<uint32_t>(header.size()), colour,
                     static_cast<uint32_t>(entry.bytes.size() - entry.nColourOffset), mask,
                     entry.nBitCount, nGetUserValue() != 0)) {
        return false;
    }
    const RECT whole = {0, 0, entry.nWidth, entry.nHeight};
    SetFrameSourceRect(whole);
    StoreSourceRect(whole);
    SetDeviceFrame(0);
    CDibData* data = pGetDibData();
    CScreenDcScope screen;
    if (data && bCreateBitmap(screen.hGet(), false) && data->bHasMaskPlane()) {
        const uint64_t maskBytes = ((uint64_t(entry.nWidth) + 31) >> 5) * 4 * entry.nHeight;
        // The mask becomes a 1-bit DIB of its own: 40 bytes of header and two colours make 48,
        // then the rows. A 32 x 32 mask adds 128 bytes, 176 in all.
        const uint64_t headerBytes = sizeof(BITMAPINFOHEADER) + 2 * sizeof(RGBQUAD);
        CByteBlock block = pAllocBytes(headerBytes + maskBytes, true);
        if (block) {
            auto* maskInfo = reinterpret_cast<BITMAPINFO*>(block.get());
            maskInfo->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
            maskInfo->bmiHeader.biWidth = data->pGetHeader()->bmiHeader.biWidth;
            maskInfo->bmiHeader.biHeight = data->pGetHeader()->bmiHeader.biHeight;
            maskInfo->bmiHeader.biPlanes = 1;
            maskInfo->bmiHeader.biBitCount = 1;
            // Colour 0 stays black from the zeroed block, so set mask bits are white.
            maskInfo->bmiColors[1] = {255, 255, 255, 0};
            std::memcpy(block.get() + headerBytes, data->pGetMaskPlane(), maskBytes);
            data->SetMaskHeader(std::move(block), headerBytes + maskBytes, headerBytes);
        }
    }
    return true;
}

// Takes the first entry that is not a PNG, showable or not, and looks no further even if no icon
// can be made from it. The entry owns the handle, which dies with it, at the latest when the next
// load clears the list.
HICON CCodecIco::hGetIcon() {
    for (const auto& entry : m_entries) {
        if (entry->pPng) continue;
        if (entry->hIcon == nullptr && entry->bytes.size() >= sizeof(BITMAPINFOHEADER)) {
            BITMAPINFOHEADER header;
            std::memcpy(&header, entry->bytes.data(), sizeof(header));
            const auto size = static_cast<DWORD>(entry->bytes.size());
            entry->hIcon =
                CreateIconFromResourceEx(entry->bytes.data(), size, TRUE, 0x00030000,
                                         header.biWidth, header.biHeight / 2, LR_DEFAULTCOLOR);
            // The second try passes no wanted size; 16-bit images do not get it.
            if (entry->hIcon == nullptr && header.biBitCount != 16)
                entry->hIcon = CreateIconFromResource(entry->bytes.data(), size, TRUE, 0x00030000);
        }
        return entry->hIcon;
    }
    return nullptr;
}

CImage* CCodecIco::pClone() {
    CCodecIco* clone = new (std::nothrow) CCodecIco(pGetOwner());
    if (clone == nullptr) return nullptr;
    // Only the shown data is shared, not the entries, so on the clone bSelectPage fails for every
    // index and hGetIcon gives null.
    clone->AttachData(pGetData());
    CopyRasterCloneFields(*clone);
    return clone;
}

bool CCodecIco::bMatchDirectory(CStreamHolder* stream, int32_t kind, uint16_t type) {
    if (kind == kSourcePackedDib) return false;
    uint8_t head[6] = {};
    // All six bytes must be present, but the value of the count is not looked at; a count of 0
    // matches here and fails in bLoadFromStream.
    if (nReadStreamHead(stream, head, sizeof(head)) < 6) return false;
    return nLe16(head) == 0 && nLe16(head + 2) == type;
}

bool CCodecIco::bMatchStream(CStreamHolder* stream, int32_t kind) {
    return bMatchDirectory(stream, kind, 1);
}

bool CCodecCur::bMatchStream(CStreamHolder* stream, int32_t kind) {
    return bMatchDirectory(stream, kind, 2);
}
