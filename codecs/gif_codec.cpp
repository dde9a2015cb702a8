/*
 * Loads a GIF into one tall bottom-up DIB, a strip in which each frame is a full-screen band and
 * frame 0 is the top one. GifScanFrames walks the blocks first without decoding, to learn the
 * frame count and whether 8 bits suffice or differing colour tables force 24. bDecode then sizes
 * the strip from that, walks the blocks again and composes each band from the one before, with
 * CBandSink placing the decoded pixels. Header, palette and pixels reach the DIB only after the
 * frames are done. bGetInfo uses the same scan, so it reports the depth a load would choose.
 */
#include "codecs/gif_codec.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>

#include "codecs/codec_helpers.h"
#include "codecs/gif/gif_lzw_decoder.h"
#include "codecs/gif/gif_sub_blocks.h"
#include "codecs/stream_probe.h"
#include "foundation/stream_holder.h"
#include "foundation/xstring.h"
#include "image/byte_block.h"
#include "image/dib_data.h"
#include "image/dib_geometry.h"
#include "image/image_info_text.h"
#include "platform/win32/gdi.h"

namespace {

constexpr size_t kScreenStart = 6;
constexpr size_t kScreenBytes = 7;
constexpr size_t kDescriptorBytes = 9;
// Counted after the label: block size, flags, two delay bytes, transparent index and terminator.
constexpr size_t kGceBytes = 6;
// Files larger than the largest strip they could decode to are refused unread.
constexpr uint64_t kMaxFileBytes = kMaxDibBytes;
// Strips above this size must come with at least one file byte per kMaxStripPerFileByte
// bytes of strip (codes of long strings and frames repeated over the screen included).
constexpr uint64_t kMinStripForDataCheck = 0x1000000;  // 16 MB
constexpr uint64_t kMaxStripPerFileByte = 4096;

// The graphic control values for a frame; the defaults mean an opaque frame with no disposal and
// no delay.
struct STGce {
    bool bTransparent = false;
    uint8_t nDisposal = 0;
    uint16_t nDelay = 0;
    uint8_t nIndex = 0;
};

// Colours as red, green, blue triples in file order, with room for the largest table of 256. A
// count of 0 means the file gave no table, since one that is read has at least 2 entries.
struct STColourTable {
    std::array<uint8_t, 768> rgb{};
    int32_t nCount = 0;
};

// A cursor over the file bytes; every read is bounded by the end.
class CCursor {
public:
    CCursor(const uint8_t* data, size_t size, size_t position)
        : m_pData(data), m_nSize(size), m_nPosition(position) {}
    const uint8_t* pTake(size_t bytes) {
        // Compared by subtraction so that a large request cannot wrap round. On failure the cursor
        // stays where it was.
        if (m_nPosition > m_nSize || m_nSize - m_nPosition < bytes) return nullptr;
        const uint8_t* at = m_pData + m_nPosition;
        m_nPosition += bytes;
        return at;
    }
    bool bByte(uint8_t* byte) {
        const uint8_t* at = pTake(1);
        if (at) *byte = *at;
        return at != nullptr;
    }
    bool bTable(uint8_t packed, STColourTable& table) {
        // The low three bits give the size: 0 means 2 entries and 7 means 256, so the copy always
        // fits rgb.
        table.nCount = 2 << (packed & 7);
        const uint8_t* at = pTake(size_t(table.nCount) * 3);
        if (at) std::memcpy(table.rgb.data(), at, size_t(table.nCount) * 3);
        return at != nullptr;
    }
    void SkipSubBlocks() {
        CGifSubBlocks blocks(m_pData, m_nSize, m_nPosition);
        blocks.SkipRest();
        m_nPosition = blocks.nGetPosition();
    }
    // Hands out an independent reader; the cursor itself does not advance, so the caller must
    // bring it up to date with MoveTo.
    CGifSubBlocks Blocks() const { return CGifSubBlocks(m_pData, m_nSize, m_nPosition); }
    void MoveTo(size_t position) { m_nPosition = position; }
    size_t nGetPosition() const { return m_nPosition; }

private:
    const uint8_t* m_pData;
    size_t m_nSize;
    size_t m_nPosition;
};

bool bIsNetscapeBlock(const uint8_t* data, size_t size, size_t position) {
    // The position is that of the length byte, so the eleven characters compared lie at offsets 1
    // to 11 and all of them must be inside the file.
    return position < size && data[position] >= 11 && size - position > 11 &&
           std::memcmp(data + position + 1, "NETSCAPE2.0", 11) == 0;
}

// Reads the whole stream from its current position.
bool bReadAll(CStreamHolder* stream, std::vector<uint8_t>& bytes) {
    const uint64_t start = stream->nGetPosition();
    const int64_t size = stream->nGetSize();
    // Refuses an unknown size and a position past the end before the unsigned subtraction could
    // wrap.
    if (size < 0 || uint64_t(size) < start || uint64_t(size) - start > kMaxFileBytes) return false;
    bytes.resize(uint64_t(size) - start);
    uint32_t read = 0;
    if (!bytes.empty() && !stream->bRead(bytes.data(), static_cast<uint32_t>(bytes.size()), &read))
        return false;
    // A short read keeps just the bytes that arrived, so later bounds checks see the true end.
    bytes.resize(read);
    return true;
}

// Packs an entry as a COLORREF, red in the lowest byte; an index past the table yields the default
// key colour instead.
uint32_t nColourRef(const STColourTable& table, int32_t index) {
    if (index >= table.nCount) return kDefaultKeyColour;
    const uint8_t* rgb = table.rgb.data() + 3 * index;
    return rgb[0] | (uint32_t{rgb[1]} << 8) | (uint32_t{rgb[2]} << 16);
}

// A frame's pixels into its band of the strip: indexes at 8 bits, colours of the frame's
// table at 24 bits; the transparent index leaves the prepared canvas showing.
class CBandSink final : public IGifPixelSink {
public:
    CBandSink(uint8_t* band, int64_t rowBytes, int32_t screenHeight, int32_t left, int32_t top,
              bool direct, const STColourTable& table, const STGce& gce)
        : m_pBand(band),
          m_nRowBytes(rowBytes),
          m_nScreenHeight(screenHeight),
          m_nLeft(left),
          m_nTop(top),
          m_bDirect(direct),
          m_table(table),
          m_gce(gce) {}

    void PutRow(int32_t row, const uint8_t* indexes, int32_t count, int32_t column) override {
        uint8_t* line = m_pBand + int64_t(m_nScreenHeight - 1 - (m_nTop + row)) * m_nRowBytes;
        const int32_t x0 = m_nLeft + column;
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t index = indexes[i];
            if (m_gce.bTransparent && index == m_gce.nIndex) continue;
            if (!m_bDirect) {
                line[x0 + i] = index;
                continue;
            }
            uint8_t* pixel = line + 3 * int64_t(x0 + i);
            if (index < m_table.nCount) {
                // DIB pixels are stored blue, green, red, the reverse of the file's order.
                const uint8_t* rgb = m_table.rgb.data() + 3 * index;
                pixel[0] = rgb[2];
                pixel[1] = rgb[1];
                pixel[2] = rgb[0];
            } else {
                // An index past the table has no colour and becomes black; at 8 bits the index is
                // stored as it is.
                pixel[0] = pixel[1] = pixel[2] = 0;
            }
        }
    }

private:
    uint8_t* m_pBand;
    int64_t m_nRowBytes;
    int32_t m_nScreenHeight;
    int32_t m_nLeft;
    int32_t m_nTop;
    bool m_bDirect;
    // Held by reference, so the frame's table and control values must outlive the sink and stay
    // unchanged while it decodes.
    const STColourTable& m_table;
    const STGce& m_gce;
};

// Fills a rectangle of a band (top-down coordinates) with one pixel value.
void FillRect(uint8_t* band, int64_t rowBytes, int32_t screenHeight, const RECT& rect, bool direct,
              const uint8_t* pixel) {
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
        uint8_t* line = band + int64_t(screenHeight - 1 - y) * rowBytes;
        for (int32_t x = rect.left; x < rect.right; ++x) {
            if (direct) {
                std::memcpy(line + 3 * int64_t(x), pixel, 3);
            } else {
                line[x] = pixel[0];
            }
        }
    }
}

// The transparent entry may share its colour with a visible one; it then gets the first
// colour far enough from every other entry for a key colour to pick it alone.
void SeparateTransparentEntry(RGBQUAD* table, int32_t count, int32_t entry, uint32_t* key) {
    // An index past the table has no entry that could be changed.
    if (entry >= count) return;
    const RGBQUAD own = table[entry];
    bool shared = false;
    for (int32_t j = 0; j < count && !shared; ++j) {
        shared = j != entry && table[j].rgbRed == own.rgbRed && table[j].rgbGreen == own.rgbGreen &&
                 table[j].rgbBlue == own.rgbBlue;
    }
    if (!shared) return;
    // Tries colours from black upwards, blue changing fastest. If black is the only other entry,
    // the first candidate at distance 10 is blue 10. The search cannot fail with 256 entries: each
    // of the 255 others rules out at most 1159 colours, about 300,000 of 16.7 million.
    for (int32_t r = 0; r < 256; ++r) {
        for (int32_t g = 0; g < 256; ++g) {
            for (int32_t b = 0; b < 256; ++b) {
                bool far = true;
                for (int32_t j = 0; j < count && far; ++j) {
                    if (j == entry) continue;
                    far = std::abs(b - table[j].rgbBlue) + std::abs(g - table[j].rgbGreen) +
                              std::abs(r - table[j].rgbRed) >=
                          10;
                }
                if (!far) continue;
                // The key is returned in COLORREF order, while the entry itself is stored blue
                // first. When nothing is shared, the caller's key stays untouched.
                table[entry] = {uint8_t(b), uint8_t(g), uint8_t(r), 0};
                *key = uint32_t(r) | (uint32_t(g) << 8) | (uint32_t(b) << 16);
                return;
            }
        }
    }
}

}  // namespace

// Returns whatever it has counted when the data ends or an unexpected block appears, so damage
// shows only as fewer frames. It checks neither the signature nor frame rectangles nor codes; that
// is left to bDecode.
STGifScan GifScanFrames(const uint8_t* data, size_t size) {
    STGifScan scan;
    CCursor cursor(data, size, kScreenStart);
    const uint8_t* screen = cursor.pTake(kScreenBytes);
    if (!screen) return scan;
    STColourTable global;
    if ((screen[4] & 0x80) && !cursor.bTable(screen[4], global)) return scan;
    uint8_t block = 0;
    while (cursor.bByte(&block)) {
        switch (block) {
            // The extension introducer is simply dropped, and the label after it is handled on the
            // next turn like a block type of its own.
            case 0x21:
                continue;
            case 0xF9:
                if (!cursor.pTake(kGceBytes)) return scan;
                continue;
            case 0xFE:
                cursor.SkipSubBlocks();
                continue;
            case 0xFF:
            case 0x01:
                // This check only peeks, so the skip below still starts at the first length byte.
                if (bIsNetscapeBlock(data, size, cursor.nGetPosition())) scan.bLoop = true;
                cursor.SkipSubBlocks();
                continue;
            case 0x2C: {
                const uint8_t* descriptor = cursor.pTake(kDescriptorBytes);
                if (!descriptor) return scan;
                if (descriptor[8] & 0x80) {
                    STColourTable local;
                    if (!cursor.bTable(descriptor[8], local)) return scan;
                    // A local table identical to the global one still allows 8 bits. Without a
                    // global table the count to compare with is 0, so any local table leads to 24
                    // bits.
                    if (local.nCount != global.nCount ||
                        std::memcmp(local.rgb.data(), global.rgb.data(), 3 * size_t(local.nCount)))
                        scan.bTablesDiffer = true;
                }
                uint8_t minCode = 0;
                // A frame counts once its code size byte is present, even if its data is cut
                // short.
                if (!cursor.bByte(&minCode)) return scan;
                ++scan.nFrames;
                cursor.SkipSubBlocks();
                continue;
            }
            default:
                return scan;
        }
    }
    return scan;
}

bool CCodecGif::bMatchStream(CStreamHolder* stream) {
    uint8_t head[6] = {};
    // Fewer than six bytes cannot hold the signature and so never match.
    const int32_t read = nReadStreamHead(stream, head, sizeof(head));
    if (read < 6) return false;
    return std::memcmp(head, "GIF8", 4) == 0 && (head[4] == '7' || head[4] == '9') &&
           head[5] == 'a';
}

bool CCodecGif::bGetInfo(CStreamHolder* stream, int32_t, CXError*, SIZE* size, int32_t* bits,
                         CXString* text) {
    if (!stream || !stream->bSeek(0, kSeekBegin)) return false;
    std::vector<uint8_t> bytes;
    const bool read = bReadAll(stream, bytes);
    // Rewound even after a failed read, so that a following load starts at the beginning;
    // bLoadFromStream itself does not seek.
    stream->bSeek(0, kSeekBegin);
    if (!read || bytes.size() < kScreenStart + kScreenBytes) return false;
    if (std::memcmp(bytes.data(), "GIF8", 4) != 0) return false;
    const STGifScan scan = GifScanFrames(bytes.data(), bytes.size());
    const int32_t width = nLe16(bytes.data() + 6);
    const int32_t height = nLe16(bytes.data() + 8);
    const int32_t depth = scan.bTablesDiffer ? 24 : 8;
    if (size) *size = {width, height};
    if (bits) *bits = depth;
    if (text) FormatImageInfoText(*text, 1087, width, height, depth);
    return true;
}

bool CCodecGif::bLoadFromStream(CStreamHolder* stream, int32_t, CXError*) {
    // The old picture is given up before anything is read, so a failed load does not bring it
    // back.
    pNewDibData();
    m_frames.clear();
    m_bLoop = false;
    std::vector<uint8_t> bytes;
    if (!stream || !bReadAll(stream, bytes)) return false;
    if (bDecode(bytes.data(), bytes.size())) return true;
    if (CDibData* data = pGetDibData()) {
        data->SetBits(CByteBlock(), 0);
        data->SetHeader(CByteBlock(), 0);
    }
    // bDecode adds records while it works, so a failure at a late frame would otherwise leave the
    // earlier ones behind.
    m_frames.clear();
    return false;
}

bool CCodecGif::bDecode(const uint8_t* data, size_t size) {
    CDibData* dib = pGetDibData();
    if (!dib || size < kScreenStart + kScreenBytes) return false;
    if (std::memcmp(data, "GIF8", 4) != 0 || (data[4] != '7' && data[4] != '9') || data[5] != 'a')
        return false;
    // The scan fixes depth and frame count before the strip is allocated; the loop below stops at
    // that count and so cannot write past the strip.
    const STGifScan scan = GifScanFrames(data, size);
    CCursor cursor(data, size, kScreenStart);
    const uint8_t* screen = cursor.pTake(kScreenBytes);
    const int32_t width = nLe16(screen);
    const int32_t height = nLe16(screen + 2);
    const uint8_t background = screen[5];
    const int32_t frames = scan.nFrames;
    if (width == 0 || height == 0 || frames == 0) return false;
    const bool direct = scan.bTablesDiffer;
    const uint16_t depth = direct ? 24 : 8;
    const int64_t rowBytes = nDibStride(width, depth, 1);
    // Computed in 64 bits, because a 65535 by 65535 screen already exceeds 32 bits at one byte per
    // pixel.
    const uint64_t bandBytes = uint64_t(rowBytes) * uint64_t(height);
    const uint64_t stripBytes = bandBytes * uint64_t(frames);
    if (uint64_t(width) * uint64_t(height) * uint64_t(frames) > kMaxDibPixels ||
        stripBytes > kMaxDibBytes)
        return false;
    // A large strip from almost no data is a damaged header, not a picture.
    if (stripBytes > kMinStripForDataCheck && stripBytes / kMaxStripPerFileByte > size)
        return false;
    STColourTable global;
    if ((screen[4] & 0x80) && !cursor.bTable(screen[4], global)) return false;
    CByteBlock strip = pAllocBytes(stripBytes, true);
    if (!strip) return false;
    // Frame k's band: the top of a bottom-up DIB is the end of its rows.
    const auto band = [&](int32_t k) { return strip.get() + uint64_t(frames - 1 - k) * bandBytes; };

    STGce current;
    STGce previousFrameGce;
    bool gceSeen = false;
    int32_t decoded = 0;
    RECT previousRect = {0, 0, 0, 0};
    uint8_t fill[3] = {};
    int32_t fillIndex = 0;
    STColourTable lastTable = global;
    bool transparentSeen = false;
    uint32_t transparentColour = 0;
    bool lastTransparent = false;
    bool ended = false;
    while (!ended && decoded < frames) {
        uint8_t block = 0;
        if (!cursor.bByte(&block)) {
            // A file cut after a whole frame keeps the frames before the cut.
            if (decoded == 0) return false;
            break;
        }
        switch (block) {
            case 0x21:
                continue;
            case 0xF9: {
                const uint8_t* gce = cursor.pTake(kGceBytes);
                // The size byte must be 4, because the fields below are read at fixed offsets.
                if (!gce || gce[0] != 4) return false;
                // Bit 0 of the flags marks transparency and bits 2 to 4 hold the disposal: 0x09
                // gives a transparent frame with disposal 2.
                current = {(gce[1] & 1) != 0, uint8_t((gce[1] >> 2) & 7), nLe16(gce + 2), gce[4]};
                gceSeen = true;
                continue;
            }
            case 0xFE:
                if (gceSeen) return false;
                cursor.SkipSubBlocks();
                continue;
            case 0xFF:
            case 0x01:
                cursor.SkipSubBlocks();
                continue;
            case 0x3B:
            case 0x00:
                ended = true;
                continue;
            case 0x2C:
                break;
            default:
                return false;
        }
        const uint8_t* descriptor = cursor.pTake(kDescriptorBytes);
        if (!descriptor) return false;
        const int32_t left = nLe16(descriptor);
        const int32_t top = nLe16(descriptor + 2);
        const int32_t frameWidth = nLe16(descriptor + 4);
        const int32_t frameHeight = nLe16(descriptor + 6);
        // This is the guard that CBandSink and FillRect rely on. Sums of two 16-bit values cannot
        // overflow here.
        if (left + frameWidth > width || top + frameHeight > height) return false;
        STColourTable local;
        const bool hasLocal = (descriptor[8] & 0x80) != 0;
        if (hasLocal && !cursor.bTable(descriptor[8], local)) return false;
        const STColourTable& table = hasLocal ? local : global;

        // The canvas: the first frame starts from the fill index, later ones from the frame
        // before, with that frame's rectangle cleared when its disposal asks for it.
        uint8_t* target = band(decoded);
        if (decoded == 0) {
            // Starting from the transparent index keeps pixels that no frame covers transparent.
            // The value is chosen once, at the first frame, and serves later disposals as well.
            fillIndex = current.bTransparent ? current.nIndex : background;
            if (direct) {
                // An index past the table fills with black here, not with the default key colour
                // nColourRef would return.
                const uint32_t colour = fillIndex < table.nCount ? nColourRef(table, fillIndex) : 0;
                fill[0] = uint8_t(colour >> 16);
                fill[1] = uint8_t(colour >> 8);
                fill[2] = uint8_t(colour);
            } else {
                fill[0] = uint8_t(fillIndex);
            }
            FillRect(target, rowBytes, height, {0, 0, width, height}, direct, fill);
        } else {
            std::memcpy(target, band(decoded - 1), bandBytes);
            if (previousFrameGce.nDisposal & 2) {
                FillRect(target, rowBytes, height, previousRect, direct, fill);
            }
        }
        // Updated only now, because the canvas step above still needed the rectangle and disposal
        // of the frame before.
        previousRect = {left, top, left + frameWidth, top + frameHeight};
        previousFrameGce = current;
        const uint32_t key = current.bTransparent ? nColourRef(table, current.nIndex) : 0;
        if (current.bTransparent) {
            transparentSeen = true;
            // The last transparent frame decides the key colour of the whole image.
            transparentColour = key;
        }
        lastTransparent = current.bTransparent;
        if (frames > 1) {
            // Delays are in hundredths of a second and durations in milliseconds. A delay of 0 or
            // 1 becomes 100 ms, while 2 gives 20 ms.
            const int32_t duration = current.nDelay * 10 < 11 ? 100 : current.nDelay * 10;
            m_frames.push_back(
                {current.bTransparent ? kTransparencyColour : kTransparencyNone, key, duration});
        }
        lastTable = table;

        uint8_t minCode = 0;
        if (!cursor.bByte(&minCode)) return false;
        CGifSubBlocks blocks = cursor.Blocks();
        // An empty frame has nothing to decode; its data is skipped.
        if (frameWidth > 0 && frameHeight > 0) {
            CBandSink sink(target, rowBytes, height, left, top, direct, table, current);
            if (!bGifLzwDecode(blocks, minCode, frameWidth, frameHeight,
                               (descriptor[8] & 0x40) != 0, sink))
                return false;
        }
        // The decoder may stop with data left over, for instance at the end code, and an empty
        // frame has read none. The reader is a copy, so the cursor must be moved explicitly.
        blocks.SkipRest();
        cursor.MoveTo(blocks.nGetPosition());
        gceSeen = false;
        ++decoded;
    }
    if (decoded == 0) return false;

    // Frames counted but never reached leave the strip: the decoded bands move to the start.
    if (decoded < frames) {
        // With two of three frames decoded, their bands start at offset bandBytes and move down to
        // 0. Source and target overlap, hence memmove.
        std::memmove(strip.get(), band(decoded - 1), bandBytes * uint64_t(decoded));
        // A single remaining frame is a still picture and keeps no record.
        m_frames.resize(size_t(decoded) > 1 ? size_t(decoded) : 0);
    }
    const int32_t stripHeight = height * decoded;
    const uint32_t headerBytes = nBitmapInfoSize(depth);
    CByteBlock header = pAllocBytes(headerBytes, true);
    if (!header) return false;
    auto* info = reinterpret_cast<BITMAPINFO*>(header.get());
    info->bmiHeader.biSize = 40;
    info->bmiHeader.biWidth = width;
    // A positive height makes the DIB bottom-up, as the band layout assumes.
    info->bmiHeader.biHeight = stripHeight;
    info->bmiHeader.biPlanes = 1;
    info->bmiHeader.biBitCount = depth;
    info->bmiHeader.biSizeImage = static_cast<DWORD>(bandBytes * uint64_t(decoded));
    SetOwnTransparency(lastTransparent);
    if (transparentSeen) SetTransparency(kTransparencyColour, transparentColour);

    if (!direct) {
        RGBQUAD* colours = info->bmiColors;
        const int32_t count = std::min(lastTable.nCount, 256);
        for (int32_t i = 0; i < count; ++i) {
            const uint8_t* rgb = lastTable.rgb.data() + 3 * i;
            colours[i] = {rgb[2], rgb[1], rgb[0], 0};
        }
        info->bmiHeader.biClrUsed = static_cast<DWORD>(count);
        // Without any colour table the count is 0, which in biClrUsed stands for all 256 entries
        // of an 8-bit DIB.
        const int32_t entries = count == 0 ? 256 : count;
        if (nGetOwnTransparencyMode() == kTransparencyColour) {
            const uint32_t shared = nGetOwnTransparentColour();
            uint32_t colour = shared;
            // If entries 0 and 5 are both white and 5 is the fill index, entry 5 gets a new
            // colour, so keying on it no longer hides the pixels of entry 0.
            SeparateTransparentEntry(colours, entries, fillIndex, &colour);
            SetTransparency(kTransparencyColour, colour);
            // Frames keyed on the shared colour follow the entry's new colour.
            for (STGifFrameRecord& record : m_frames) {
                if (record.nTransparencyMode == kTransparencyColour && record.nKeyColour == shared)
                    record.nKeyColour = colour;
            }
        }
        // LOGPALETTE already contains one entry, so the buffer has one to spare. The palette is
        // built after the separation above and therefore carries the changed colour too.
        std::vector<uint8_t> logical(sizeof(LOGPALETTE) + sizeof(PALETTEENTRY) * size_t(entries));
        auto* palette = reinterpret_cast<LOGPALETTE*>(logical.data());
        palette->palVersion = 0x300;
        palette->palNumEntries = static_cast<WORD>(entries);
        for (int32_t i = 0; i < entries; ++i) {
            palette->palPalEntry[i] = {colours[i].rgbRed, colours[i].rgbGreen, colours[i].rgbBlue,
                                       0};
        }
        dib->SetPalette(CreatePalette(palette));
    }
    dib->SetHeader(std::move(header), headerBytes);
    // The band lambda refers to strip and must not be called once the memory has been handed over.
    dib->SetBits(std::move(strip), bandBytes * uint64_t(decoded));
    dib->SetSize(width, stripHeight);
    m_bLoop = frames > 1 && scan.bLoop;
    if (decoded > 1) SetFrameCounts(1, decoded);
    // The source rectangle covers one screen, not the whole strip, so a single frame is selected
    // at a time.
    const RECT whole = {0, 0, width, height};
    SetSourceRect(&whole);
    SetFrameSourceRect(whole);
    SetDeviceFrame(0);
    return true;
}
