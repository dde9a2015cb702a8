// DIB helpers: colour-table sizes, the standard 16 colours, DIB sections, and the reduction of
// packed DIBs in global memory to 4 bits per pixel.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "draw/dib_colour_table.h"
#include "draw/dib_section.h"
#include "draw/reduce_dib_4bit.h"
#include "draw/standard_palette16.h"
#include "platform/win32/gdi.h"
#include "platform/win32/global_memory.h"

namespace {

// With the 40-byte header and 16 palette entries of 4 bytes, the rows of a reduced DIB start at 40
// + 64 = 104. The literal 104 in the tests below is that sum.
constexpr size_t kHeader = sizeof(BITMAPINFOHEADER);

// Everything not set here stays 0, biSizeImage included, which BI_RGB permits. A positive height
// means bottom-up rows and a negative one top-down rows; the tests pass both through unchanged.
BITMAPINFOHEADER Header(int32_t width, int32_t height, WORD bpp, DWORD clrUsed = 0,
                        DWORD compression = BI_RGB) {
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bpp;
    header.biCompression = compression;
    header.biClrUsed = clrUsed;
    return header;
}

// A non-zero biClrUsed decides the size at any depth, so 24 bits with 256 colours gives 256 x 4 =
// 1024. With a count of 0 the depth decides: 2^bpp entries up to 8 bits, none above. A null header
// counts as no table.
TEST(DibHelpersColourTable, SizeFromTheCountOrTheDepth) {
    const struct {
        WORD bpp;
        DWORD clrUsed;
        // The result needs 64 bits: the last case is 4294967295 x 4 = 17179869180, which 32-bit
        // arithmetic would cut to a small, plausible size.
        uint64_t bytes;
    } cases[] = {
        {1, 0, 8},
        {4, 0, 64},
        {8, 0, 1024},
        {16, 0, 0},
        {24, 0, 0},
        {32, 0, 0},
        {8, 3, 12},
        {24, 256, 1024},
        {8, 20000, 80000},  // past 16 bits
        {4, 0xFFFFFFFF, uint64_t{0xFFFFFFFF} * 4},
    };
    for (const auto& c : cases) {
        const BITMAPINFOHEADER header = Header(1, 1, c.bpp, c.clrUsed);
        EXPECT_EQ(nDibColourTableSize(&header), c.bytes) << c.bpp << " bits, " << c.clrUsed;
    }
    EXPECT_EQ(nDibColourTableSize(nullptr), 0u);
}

TEST(DibHelpersNearestColour, KnownColours) {
    EXPECT_EQ(nNearestStandardColour16(255, 255, 255), 15);
    EXPECT_EQ(nNearestStandardColour16(100, 100, 100), 7);  // 3 x 28^2 from the grey
    EXPECT_EQ(nNearestStandardColour16(192, 192, 192), 8);
    // 64 lies halfway between black and the dark red with 128, so both distances are 64^2 = 4096.
    // Index 0 must win because the search keeps the earlier entry.
    EXPECT_EQ(nNearestStandardColour16(64, 0, 0), 0);  // a tie: the first index wins
    for (int32_t index = 0; index < 16; ++index) {
        const RGBQUAD& entry = kStandardPalette16[index];
        // A palette colour has distance 0 to itself, so it must come back as its own index. That
        // also proves the table has no duplicates, since an earlier twin would win the tie.
        EXPECT_EQ(nNearestStandardColour16(entry.rgbRed, entry.rgbGreen, entry.rgbBlue), index);
        EXPECT_EQ(entry.rgbReserved, 0);
    }
    // Table order is {blue, green, red}: index 1 is dark blue, 12 pure red.
    EXPECT_EQ(kStandardPalette16[1].rgbBlue, 128);
    EXPECT_EQ(kStandardPalette16[1].rgbRed, 0);
    EXPECT_EQ(kStandardPalette16[12].rgbRed, 255);
    EXPECT_EQ(kStandardPalette16[12].rgbBlue, 0);
}

TEST(DibHelpersNearestColour, MatchesAnExhaustiveSearch) {
    // Steps of 5 reach both ends, 0 and 255, and give 52 values per channel, or 140608 colours in
    // all.
    for (int r = 0; r < 256; r += 5) {
        for (int g = 0; g < 256; g += 5) {
            for (int b = 0; b < 256; b += 5) {
                int best = 0;
                // Larger than any possible distance, which is at most 3 x 255^2 = 195075, so the
                // first entry is always taken.
                int bestDistance = 1 << 30;
                for (int i = 0; i < 16; ++i) {
                    const RGBQUAD& e = kStandardPalette16[i];
                    const int d = (r - e.rgbRed) * (r - e.rgbRed) +
                                  (g - e.rgbGreen) * (g - e.rgbGreen) +
                                  (b - e.rgbBlue) * (b - e.rgbBlue);
                    // The strict comparison keeps the lowest index on a tie. With <= the reference
                    // would pick the last one and disagree with the function on colours such as
                    // (64, 0, 0).
                    if (d < bestDistance) {
                        bestDistance = d;
                        best = i;
                    }
                }
                // ASSERT rather than EXPECT, so that one wrong palette entry stops at the first
                // colour instead of printing thousands of failures.
                ASSERT_EQ(nNearestStandardColour16(static_cast<uint8_t>(r), static_cast<uint8_t>(g),
                                                   static_cast<uint8_t>(b)),
                          best)
                    << r << "," << g << "," << b;
            }
        }
    }
}

// Width 9 fills no whole number of 32-bit units at 1, 4, 8, 16 or 24 bits, so those rows need
// padding. The sign of the height must survive in the section's header, because it alone tells the
// row order.
TEST(DibHelpersDibSection, EachDepthAndRowOrder) {
    for (int32_t bpp : {1, 4, 8, 16, 24, 32}) {
        for (int32_t height : {3, -3}) {
            SCOPED_TRACE(testing::Message() << bpp << " bits, height " << height);
            void* bits = nullptr;
            HBITMAP bitmap = hCreateDibSection(nullptr, 9, height, bpp, &bits);
            ASSERT_NE(bitmap, nullptr);
            EXPECT_NE(bits, nullptr);
            DIBSECTION section{};
            // GetObjectW fills a whole DIBSECTION only for a bitmap that is a DIB section; for an
            // ordinary bitmap it returns the smaller BITMAP size. The returned size is therefore
            // the proof of the bitmap's kind.
            ASSERT_EQ(GetObjectW(bitmap, sizeof(section), &section),
                      static_cast<int>(sizeof(section)));
            EXPECT_EQ(section.dsBmih.biWidth, 9);
            EXPECT_EQ(section.dsBmih.biHeight, height);
            EXPECT_EQ(section.dsBmih.biBitCount, bpp);
            EXPECT_EQ(section.dsBmih.biCompression, static_cast<DWORD>(BI_RGB));
            // The pointer handed out is the section's own pixel memory, not a copy, so it dies
            // with the bitmap in DeleteObject.
            EXPECT_EQ(section.dsBm.bmBits, bits);
            DeleteObject(bitmap);
        }
    }
    // The out pointer is optional: a caller that draws only through GDI may pass null.
    HBITMAP noOut = hCreateDibSection(nullptr, 2, 2, 32, nullptr);
    EXPECT_NE(noOut, nullptr);
    DeleteObject(noOut);
}

TEST(DibHelpersDibSection, FailureGivesNullAndNoBits) {
    const struct {
        int32_t width;
        int32_t bpp;
    } cases[] = {{-1, 32}, {4, 3}, {4, 0}};
    for (const auto& c : cases) {
        // Seeded with a non-null value so that the check below can tell a pointer cleared by the
        // function from one it never touched.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(hCreateDibSection(nullptr, c.width, 2, c.bpp, &bits), nullptr)
            << c.width << " x " << c.bpp;
        EXPECT_EQ(bits, nullptr);
    }
}

// ---- Packed DIBs in global memory ----

// Frees the block at the end of a test, whatever handle it ends with.
class CGlobalBlock {
public:
    explicit CGlobalBlock(HGLOBAL block) : m_hBlock(block) {}
    ~CGlobalBlock() {
        if (m_hBlock != nullptr) GlobalFree(m_hBlock);
    }
    // Two copies would both free the same handle in their destructors.
    CGlobalBlock(const CGlobalBlock&) = delete;
    CGlobalBlock& operator=(const CGlobalBlock&) = delete;
    HGLOBAL get() const { return m_hBlock; }
    // Frees nothing on purpose. After a reduction the old handle is either the same as the new one
    // or was already released by the reallocation, so freeing it here would free a block twice.
    void reset(HGLOBAL block) { m_hBlock = block; }

private:
    HGLOBAL m_hBlock;
};

// A moveable block is known by a handle and needs GlobalLock to yield an address; with GMEM_FIXED
// the handle is the address itself. The caller owns the result and normally gives it to a
// CGlobalBlock at once.
HGLOBAL hNewBlock(const std::vector<uint8_t>& bytes, UINT flags = GMEM_MOVEABLE) {
    HGLOBAL block = GlobalAlloc(flags, bytes.size());
    if (block == nullptr) return nullptr;
    std::memcpy(GlobalLock(block), bytes.data(), bytes.size());
    GlobalUnlock(block);
    return block;
}

// The length comes from GlobalSize, so comparing two vectors also compares the block's size. A
// block that cannot be locked gives an empty vector.
std::vector<uint8_t> Contents(HGLOBAL block) {
    const SIZE_T size = GlobalSize(block);
    const auto* data = static_cast<const uint8_t*>(GlobalLock(block));
    if (data == nullptr) return {};
    std::vector<uint8_t> bytes(data, data + size);
    GlobalUnlock(block);
    return bytes;
}

// A packed DIB: header, colour table, masks, rows.
std::vector<uint8_t> PackDib(const BITMAPINFOHEADER& header, const std::vector<RGBQUAD>& table,
                             const std::vector<DWORD>& masks, const std::vector<uint8_t>& rows) {
    // Nothing checks that the table, masks and rows agree with the header. The failure tests rely
    // on this to build DIBs whose header promises more than the block holds.
    std::vector<uint8_t> bytes(kHeader);
    std::memcpy(bytes.data(), &header, kHeader);
    const auto* tableBytes = reinterpret_cast<const uint8_t*>(table.data());
    bytes.insert(bytes.end(), tableBytes, tableBytes + table.size() * sizeof(RGBQUAD));
    const auto* maskBytes = reinterpret_cast<const uint8_t*>(masks.data());
    bytes.insert(bytes.end(), maskBytes, maskBytes + masks.size() * sizeof(DWORD));
    bytes.insert(bytes.end(), rows.begin(), rows.end());
    return bytes;
}

// DIB rows are padded to 4 bytes. Width 3 at 24 bits gives (72 + 31) / 32 = 3 units, or 12 bytes;
// width 9 at 4 bits gives (36 + 31) / 32 = 2 units, or 8 bytes. The product is 32-bit, so this
// suits small widths only.
uint32_t RowBytes(int32_t width, int32_t bpp) {
    return static_cast<uint32_t>(((width * bpp + 31) / 32) * 4);
}

// The index of pixel x of storage row `row` in the 4-bit DIB `bytes` whose rows start at
// `rowsOffset`.
int Index4(const std::vector<uint8_t>& bytes, size_t rowsOffset, int32_t width, int32_t row,
           int32_t x) {
    // Two pixels share a byte and the left one sits in the high nibble. For width 7, row 1, x 3
    // this reads byte rowsOffset + 4 + 1 and takes its low nibble.
    const uint8_t packed = bytes[rowsOffset + row * RowBytes(width, 4) + x / 2];
    return x % 2 == 0 ? packed >> 4 : packed & 0x0F;
}

void ExpectReducedHeader(const std::vector<uint8_t>& bytes, int32_t width, int32_t height) {
    // An ASSERT in a helper leaves only the helper; the calling test goes on. Callers that index
    // into the rows therefore assert the full size themselves first.
    ASSERT_GE(bytes.size(), kHeader + 64);
    BITMAPINFOHEADER header;
    std::memcpy(&header, bytes.data(), kHeader);
    EXPECT_EQ(header.biBitCount, 4);
    // A count of 0 means the full 16 entries at 4 bits, which matches the 64 bytes of palette
    // compared below.
    EXPECT_EQ(header.biClrUsed, 0u);
    EXPECT_EQ(header.biWidth, width);
    EXPECT_EQ(header.biHeight, height);
    // biHeight keeps its sign for the row order, but the image size counts rows, so the sign has
    // to go before multiplying.
    const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
    EXPECT_EQ(header.biSizeImage, RowBytes(width, 4) * rows);
    EXPECT_EQ(std::memcmp(bytes.data() + kHeader, kStandardPalette16, 64), 0);
}

// Takes the usual red, green, blue order and returns the bytes as a 24-bit DIB stores them, blue
// first.
std::array<uint8_t, 3> Bgr(uint8_t r, uint8_t g, uint8_t b) {
    return {b, g, r};
}

// A reduction happens only for target 4 and a source of 8 or 24 bits; each pair here misses one of
// the two conditions. The same handle must come back with every byte unchanged.
TEST(DibHelpersReduce, OtherTargetsAndDepthsComeBackUntouched) {
    const struct {
        WORD bpp;
        int target;
    } cases[] = {{24, 8}, {24, 1}, {24, 24}, {8, 8}, {1, 4}, {4, 4}, {16, 4}, {32, 4}, {32, 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits to " << c.target);
        // Indexed depths get their full table of 2^bpp entries, so the DIB is well formed and only
        // the depth or the target can be the reason for leaving it alone.
        const std::vector<RGBQUAD> table(c.bpp <= 8 ? size_t{1} << c.bpp : 0, RGBQUAD{1, 2, 3, 0});
        const std::vector<uint8_t> rows(RowBytes(5, c.bpp) * 2, 0x5A);
        const std::vector<uint8_t> bytes = PackDib(Header(5, 2, c.bpp), table, {}, rows);
        CGlobalBlock block(hNewBlock(bytes));
        EXPECT_EQ(ReduceGlobalDibTo4Bit(block.get(), c.target), block.get());
        EXPECT_EQ(Contents(block.get()), bytes);
    }
}

// The 3 x 2 24-bit DIB: 104 + 4 x 2 bytes, rows (p0 p1)(p2 0).
TEST(DibHelpersReduce, TwentyFourBitsThreeByTwo) {
    std::vector<uint8_t> rows;
    for (const auto& pixel : {Bgr(255, 255, 255), Bgr(100, 100, 100), Bgr(255, 0, 0)}) {
        rows.insert(rows.end(), pixel.begin(), pixel.end());
    }
    // Three pixels take 9 bytes. The non-zero filler would show up as a stray colour if the
    // reduction took padding for pixels.
    rows.insert(rows.end(), 3, 0xEE);  // padding to 12 bytes
    for (const auto& pixel : {Bgr(192, 192, 192), Bgr(0, 0, 128), Bgr(0, 250, 0)}) {
        rows.insert(rows.end(), pixel.begin(), pixel.end());
    }
    rows.insert(rows.end(), 3, 0xEE);
    CGlobalBlock block(hNewBlock(PackDib(Header(3, 2, 24), {}, {}, rows)));
    const HGLOBAL reduced = ReduceGlobalDibTo4Bit(block.get(), 4);
    ASSERT_NE(reduced, nullptr);
    // Ownership moves before any further check, so a failing ASSERT below still frees the block
    // that now exists. The source is only 40 + 24 = 64 bytes and its reduction 112, so the block
    // has to grow here.
    block.reset(reduced);
    const std::vector<uint8_t> bytes = Contents(reduced);
    ASSERT_EQ(bytes.size(), 104u + 4 * 2);
    ExpectReducedHeader(bytes, 3, 2);
    // White, grey 100 and red map to 15, 7 and 12, giving F7 C0; grey 192, dark blue and
    // near-green map to 8, 1 and 10, giving 81 A0. Two zero bytes pad each row to 4.
    const std::vector<uint8_t> expectedRows = {0xF7, 0xC0, 0, 0, 0x81, 0xA0, 0, 0};
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 104, bytes.end()), expectedRows);
}

// 8-bit rows map each index through the source's own table; an index past a short table reads
// as black. Rows keep their order, top-down or bottom-up.
TEST(DibHelpersReduce, EightBitsMapThroughTheColourTable) {
    constexpr int32_t kWidth = 7;
    constexpr int32_t kRows = 3;
    // The full table makes a source of 40 + 1024 + 24 = 1088 bytes that shrinks to 116. Five
    // entries make one of 84 bytes that grows to 116, so both directions of resizing are covered.
    for (DWORD clrUsed : {0u, 5u}) {
        for (int32_t height : {kRows, -kRows}) {
            SCOPED_TRACE(testing::Message() << clrUsed << " colours, height " << height);
            const size_t entries = clrUsed == 0 ? 256 : clrUsed;
            std::vector<RGBQUAD> table(entries);
            for (size_t i = 0; i < entries; ++i) {
                // The members go in as blue, green, red. The casts wrap modulo 256, which spreads
                // the entries over the colour cube.
                table[i] = RGBQUAD{static_cast<BYTE>(i * 37), static_cast<BYTE>(255 - i * 11),
                                   static_cast<BYTE>(i * 91), 0};
            }
            std::vector<uint8_t> rows(RowBytes(kWidth, 8) * kRows, 0xCC);
            for (int32_t row = 0; row < kRows; ++row) {
                for (int32_t x = 0; x < kWidth; ++x) {
                    // The rows hold indexes 0 to 6, 40 to 46 and 80 to 86. With five colours only
                    // the first five pixels of row 0 lie inside the table; everything else must
                    // become black.
                    rows[row * RowBytes(kWidth, 8) + x] = static_cast<uint8_t>(row * 40 + x);
                }
            }
            CGlobalBlock block(
                hNewBlock(PackDib(Header(kWidth, height, 8, clrUsed), table, {}, rows)));
            const HGLOBAL reduced = ReduceGlobalDibTo4Bit(block.get(), 4);
            ASSERT_NE(reduced, nullptr);
            block.reset(reduced);
            const std::vector<uint8_t> bytes = Contents(reduced);
            ASSERT_EQ(bytes.size(), 104u + RowBytes(kWidth, 4) * kRows);
            ExpectReducedHeader(bytes, kWidth, height);
            for (int32_t row = 0; row < kRows; ++row) {
                for (int32_t x = 0; x < kWidth; ++x) {
                    const size_t index = static_cast<size_t>(row * 40 + x);
                    const int expected =
                        index < entries
                            ? nNearestStandardColour16(table[index].rgbRed, table[index].rgbGreen,
                                                       table[index].rgbBlue)
                            : 0;
                    // Storage row n of the result is compared with storage row n of the source for
                    // both signs of the height, so a reduction that flipped the rows would fail.
                    EXPECT_EQ(Index4(bytes, 104, kWidth, row, x), expected) << x << "," << row;
                }
                // The odd last pixel leaves its low nibble 0; padding is 0.
                EXPECT_EQ(bytes[104 + row * RowBytes(kWidth, 4) + 3] & 0x0F, 0);
            }
        }
    }
}

TEST(DibHelpersReduce, BitfieldsKeepTheirMasksAfterThePalette) {
    const std::vector<DWORD> masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    std::vector<uint8_t> rows(RowBytes(5, 24) * 4);
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = static_cast<uint8_t>(i * 29);
    CGlobalBlock block(hNewBlock(PackDib(Header(5, 4, 24, 0, BI_BITFIELDS), {}, masks, rows)));
    const HGLOBAL reduced = ReduceGlobalDibTo4Bit(block.get(), 4);
    ASSERT_NE(reduced, nullptr);
    block.reset(reduced);
    const std::vector<uint8_t> bytes = Contents(reduced);
    // The 12 bytes of masks move from behind the header to behind the new palette, so the rows
    // start at 104 + 12 = 116.
    ASSERT_EQ(bytes.size(), 104u + 12 + RowBytes(5, 4) * 4);
    ExpectReducedHeader(bytes, 5, 4);
    EXPECT_EQ(std::memcmp(bytes.data() + 104, masks.data(), 12), 0);
    for (int32_t row = 0; row < 4; ++row) {
        for (int32_t x = 0; x < 5; ++x) {
            const uint8_t* pixel = rows.data() + row * RowBytes(5, 24) + x * 3;
            // The masks describe the ordinary layout, so byte 2 of a pixel is red and byte 0 blue,
            // just as without masks.
            EXPECT_EQ(Index4(bytes, 116, 5, row, x),
                      nNearestStandardColour16(pixel[2], pixel[1], pixel[0]))
                << x << "," << row;
        }
    }
}

// A source with a one-entry table is shorter than its reduction: the block grows.
TEST(DibHelpersReduce, GrowsASourceWithAShortTable) {
    const std::vector<RGBQUAD> table = {RGBQUAD{0, 0, 255, 0}};  // red
    const std::vector<uint8_t> rows = {0, 0, 0, 0};
    CGlobalBlock block(hNewBlock(PackDib(Header(1, 1, 8, 1), table, {}, rows)));
    // 40 bytes of header, 4 of table and 4 of row. The reduction needs 40 + 64 + 4 = 108, because
    // it always carries all 16 entries.
    ASSERT_EQ(GlobalSize(block.get()), 48u);
    const HGLOBAL reduced = ReduceGlobalDibTo4Bit(block.get(), 4);
    ASSERT_NE(reduced, nullptr);
    block.reset(reduced);
    const std::vector<uint8_t> bytes = Contents(reduced);
    ASSERT_EQ(bytes.size(), 108u);
    ExpectReducedHeader(bytes, 1, 1);
    // Pure red is index 12. The single pixel takes the high nibble and the low one stays 0.
    EXPECT_EQ(bytes[104], 12 << 4);
}

TEST(DibHelpersReduce, AFixedBlockComesBackUnderItsNewHandle) {
    const std::vector<uint8_t> rows(RowBytes(4, 24) * 2, 0xFF);
    const std::vector<uint8_t> source = PackDib(Header(4, 2, 24), {}, {}, rows);
    // The handle of a fixed block is its address, so a block that moves while growing from 64 to
    // 112 bytes gets a new handle. Callers must go on with the returned one.
    HGLOBAL fixed = hNewBlock(source, GMEM_FIXED);
    ASSERT_NE(fixed, nullptr);
    CGlobalBlock block(fixed);
    const HGLOBAL reduced = ReduceGlobalDibTo4Bit(fixed, 4);
    ASSERT_NE(reduced, nullptr);
    block.reset(reduced);
    // Whether the block moves is up to the allocator, so both outcomes are accepted.
    if (reduced != fixed) {
        EXPECT_EQ(GlobalSize(fixed), 0u);  // moved: the old handle is gone
    }
    const std::vector<uint8_t> bytes = Contents(reduced);
    ASSERT_EQ(bytes.size(), 104u + 4 * 2);
    EXPECT_EQ(bytes[104], 0xFF);
}

// The reduction through GDI: a 24-bit section drawn by GDI, packed by GetDIBits, reduced, and
// drawn back from the 4-bit DIB shows each pixel's nearest standard colour.
TEST(DibHelpersReduce, ReducedDibDrawsTheNearestColoursThroughGdi) {
    constexpr int kWidth = 9;
    constexpr int kHeight = 5;
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    HBITMAP source = hCreateDibSection(dc, kWidth, kHeight, 24, nullptr);
    ASSERT_NE(source, nullptr);
    HGDIOBJ old = SelectObject(dc, source);
    // Red reaches 8 x 31 = 248 and green 4 x 60 = 240. The blue product reaches 544, so it is
    // masked to one byte.
    auto colourAt = [](int x, int y) { return RGB(x * 31, y * 60, (x * y * 17) & 0xFF); };
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            SetPixelV(dc, x, y, colourAt(x, y));
    }
    // GetDIBits requires that the bitmap is not selected into a device context, so it comes out
    // before the call below.
    SelectObject(dc, old);

    BITMAPINFO info{};
    info.bmiHeader = Header(kWidth, kHeight, 24);
    const size_t imageBytes = RowBytes(kWidth, 24) * kHeight;
    CGlobalBlock block(GlobalAlloc(GHND, kHeader + imageBytes));
    auto* packed = static_cast<uint8_t*>(GlobalLock(block.get()));
    std::memcpy(packed, &info.bmiHeader, kHeader);
    // The header inside the block doubles as the BITMAPINFO argument. At 24 bits GDI writes no
    // colour table behind it, so the pixels may start directly at kHeader.
    ASSERT_EQ(GetDIBits(dc, source, 0, kHeight, packed + kHeader,
                        reinterpret_cast<BITMAPINFO*>(packed), DIB_RGB_COLORS),
              kHeight);
    // The lock has to go before the reduction: a locked moveable block cannot be moved, which
    // could make its resizing fail.
    GlobalUnlock(block.get());

    const HGLOBAL reduced = ReduceGlobalDibTo4Bit(block.get(), 4);
    ASSERT_NE(reduced, nullptr);
    block.reset(reduced);

    void* bits = nullptr;
    // The negative height makes the section top-down, and 32-bit rows need no padding. Pixel (x,
    // y) can then be read at (y x 9 + x) x 4 without any flipping.
    HBITMAP target = hCreateDibSection(dc, kWidth, -kHeight, 32, &bits);
    ASSERT_NE(target, nullptr);
    old = SelectObject(dc, target);
    const auto* dib = static_cast<const uint8_t*>(GlobalLock(reduced));
    // GDI takes the palette from behind the header, so this also checks that header, palette and
    // rows fit together for an outside reader. The return value is the number of rows set.
    ASSERT_EQ(SetDIBitsToDevice(dc, 0, 0, kWidth, kHeight, 0, 0, 0, kHeight, dib + 104,
                                reinterpret_cast<const BITMAPINFO*>(dib), DIB_RGB_COLORS),
              kHeight);
    GlobalUnlock(reduced);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const COLORREF colour = colourAt(x, y);
            const RGBQUAD& expected = kStandardPalette16[nNearestStandardColour16(
                GetRValue(colour), GetGValue(colour), GetBValue(colour))];
            const uint8_t* pixel = static_cast<const uint8_t*>(bits) + (y * kWidth + x) * 4;
            EXPECT_EQ(pixel[0], expected.rgbBlue) << x << "," << y;
            EXPECT_EQ(pixel[1], expected.rgbGreen) << x << "," << y;
            EXPECT_EQ(pixel[2], expected.rgbRed) << x << "," << y;
        }
    }
    // A bitmap cannot be deleted while it is selected, so the old one goes back first.
    SelectObject(dc, old);
    DeleteObject(target);
    DeleteObject(source);
    DeleteDC(dc);
}

// ---- Failures: the caller's block stays valid ----

TEST(DibHelpersReduceFailure, MalformedDibsComeBackUntouched) {
    const std::vector<uint8_t> rows24(RowBytes(4, 24) * 3, 0x80);
    auto withHeader = [&](const BITMAPINFOHEADER& header) {
        return PackDib(header, {}, {}, rows24);
    };
    BITMAPINFOHEADER core = Header(4, 3, 24);
    // 12 is the size of a BITMAPCOREHEADER and 108, below, that of a BITMAPV4HEADER. Only the
    // 40-byte header is accepted, even when the remaining fields describe a valid image.
    core.biSize = 12;
    BITMAPINFOHEADER v4 = Header(4, 3, 24);
    v4.biSize = 108;
    std::vector<uint8_t> shortRows = withHeader(Header(4, 3, 24));
    // One byte short of the three full rows, which pins the size check to the exact end of the
    // block.
    shortRows.pop_back();
    // Several cases aim at overflow. 0x40000000 entries of 4 bytes are exactly 2^32, which is 0 in
    // 32 bits and would make the table vanish; INT32_MIN has no positive counterpart, so its row
    // count cannot be had by plain negation. The RLE8 case has a reducible depth and fails on its
    // compression alone.
    const std::vector<std::vector<uint8_t>> cases = {
        withHeader(core),
        withHeader(v4),
        PackDib(Header(4, 3, 8, 0, BI_RLE8), std::vector<RGBQUAD>(256), {}, rows24),
        withHeader(Header(0, 3, 24)),
        withHeader(Header(-4, 3, 24)),
        withHeader(Header(4, 0, 24)),
        shortRows,
        std::vector<uint8_t>(20, 0),               // shorter than its header
        withHeader(Header(4, 3, 24, 0x40000000)),  // a table far beyond the block
        withHeader(Header(0x7FFFFFFF, 3, 24)),     // rows far beyond the block
        withHeader(Header(4, INT32_MIN, 24)),
        PackDib(Header(4, 3, 24, 0, BI_BITFIELDS), {}, {}, {}),  // no room for the masks
    };
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(i);
        CGlobalBlock block(hNewBlock(cases[i]));
        ASSERT_NE(block.get(), nullptr);
        EXPECT_EQ(ReduceGlobalDibTo4Bit(block.get(), 4), block.get());
        EXPECT_EQ(Contents(block.get()), cases[i]);
    }
}

TEST(DibHelpersReduceFailure, UnlockableBlocksComeBackAsGiven) {
    EXPECT_EQ(ReduceGlobalDibTo4Bit(nullptr, 4), nullptr);
    HGLOBAL freed = GlobalAlloc(GMEM_MOVEABLE, 64);
    GlobalFree(freed);
    EXPECT_EQ(ReduceGlobalDibTo4Bit(freed, 4), freed);
    // A moveable block of size 0 is created in the discarded state: the handle is valid and must
    // be freed, but there is no memory to lock.
    CGlobalBlock discarded(GlobalAlloc(GMEM_MOVEABLE, 0));
    EXPECT_EQ(ReduceGlobalDibTo4Bit(discarded.get(), 4), discarded.get());
    EXPECT_EQ(GlobalSize(discarded.get()), 0u);
}

// When the block cannot shrink, it already holds the whole reduced DIB: the caller's handle
// stays the answer and stays valid.
TEST(DibHelpersReduceFailure, AFailedShrinkLeavesTheReducedDibInTheBlock) {
    // The source takes 40 + 2 x 120 = 280 bytes and its reduction 104 + 2 x 20 = 144, so this
    // block has to shrink.
    const std::vector<uint8_t> rows(RowBytes(40, 24) * 2, 0xFF);  // white
    const std::vector<uint8_t> source = PackDib(Header(40, 2, 24), {}, {}, rows);
    CGlobalBlock block(hNewBlock(source));
    // Armed only after the source block exists, so that the failure meets the reduction's own
    // resizing and not the test's allocation.
    QxFailNextGlobalAllocations(1);
    EXPECT_EQ(ReduceGlobalDibTo4Bit(block.get(), 4), block.get());
    QxFailNextGlobalAllocations(0);
    const std::vector<uint8_t> bytes = Contents(block.get());
    // The block keeps its 280 bytes. The DIB ends at byte 144, and what lies behind it is left
    // unchecked.
    ASSERT_EQ(bytes.size(), source.size());
    ExpectReducedHeader(bytes, 40, 2);
    for (size_t i = 104; i < 104 + 2 * 20; ++i)
        EXPECT_EQ(bytes[i], 0xFF) << i;
}

TEST(DibHelpersReduceFailure, AFailedGrowthLeavesTheSource) {
    const std::vector<uint8_t> source =
        PackDib(Header(1, 1, 8, 1), {RGBQUAD{0, 0, 255, 0}}, {}, {0, 0, 0, 0});
    // Going from 48 to 108 bytes must succeed before anything is written. Had the header or
    // palette been changed first, a failed growth would leave a damaged source behind.
    CGlobalBlock block(hNewBlock(source));
    QxFailNextGlobalAllocations(1);
    EXPECT_EQ(ReduceGlobalDibTo4Bit(block.get(), 4), block.get());
    QxFailNextGlobalAllocations(0);
    EXPECT_EQ(Contents(block.get()), source);
}

}  // namespace
