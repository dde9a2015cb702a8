// The icon and cursor decoder against files made by Pillow and ImageMagick
// (tools/make_ico_fixtures.py) and directories built by hand: entries as pages with their
// masks, PNG entries, wide entries skipped, cursors, and damaged directories.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "codec_test_support.h"
#include "codecs/ico_codec.h"
#include "jpeg_test_files.h"
#include "platform/win32/gdi.h"
#include "platform/win32/user.h"
#include "platform/win32/user_icons.h"

namespace {

// The codec is a template parameter so that the same bytes can be offered to the icon codec by
// default or to CCodecCur. The outcome arrives through `ok`, so a test must read it before its
// next Load overwrites it.
template <typename TCodec = CCodecIco>
ImagePtr Load(std::vector<uint8_t> bytes, bool* ok) {
    return DecodeWith<TCodec>(std::move(bytes), 1, ok);
}

std::vector<uint8_t> Fixture(const std::string& name) {
    return ReadFile(QX_FIXTURES_DIR "/ico/" + name);
}

// Writes in place, lowest byte first, and never grows the vector, so `at` + 4 must already lie
// within it.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i)
        v[at + i] = static_cast<uint8_t>(x >> (8 * i));
}

// A 4-bit DIB resource of width x height: pixel (x, y) has index (x + y) % 16, colour i is
// {i * 16, 255 - i * 16, i}; the AND mask is set where x == y (unless `mask` is false).
std::vector<uint8_t> FourBitResource(int32_t width, int32_t height, bool mask = true) {
    // Both strides round up to whole 32-bit words: 16 pixels take 8 bytes per colour row and 4 per
    // mask row.
    const uint32_t xorStride = (width * 4 + 31) / 32 * 4;
    const uint32_t andStride = (width + 31) / 32 * 4;
    // The 40-byte header and 16 colours of 4 bytes put the pixels at offset 104, so a 16 x 16
    // entry is 104 + 128 + 64 = 296 bytes. The zero fill matters, because pixels and mask bits are
    // ORed in below.
    std::vector<uint8_t> r(40 + 64 + xorStride * height + (mask ? andStride * height : 0), 0);
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    // An icon's DIB header counts the colour rows and the mask rows together. The height is
    // doubled even when `mask` is false, so such an entry declares mask rows that it does not
    // hold.
    h.biHeight = height * 2;
    h.biPlanes = 1;
    h.biBitCount = 4;
    std::memcpy(r.data(), &h, sizeof(h));
    for (int i = 0; i < 16; ++i) {
        r[40 + i * 4] = static_cast<uint8_t>(i);  // blue
        r[40 + i * 4 + 1] = static_cast<uint8_t>(255 - i * 16);
        r[40 + i * 4 + 2] = static_cast<uint8_t>(i * 16);  // red
    }
    for (int32_t y = 0; y < height; ++y) {  // bottom-up rows
        uint8_t* row = r.data() + 104 + (height - 1 - y) * xorStride;
        // The even pixel of a pair takes the high nibble. Pixel (3, 2) has index 5 and lands in
        // the low nibble of byte 1.
        for (int32_t x = 0; x < width; ++x)
            row[x / 2] |= static_cast<uint8_t>(((x + y) % 16) << (x % 2 ? 0 : 4));
        // The diagonal leaves the picture once y reaches the width; without this test a tall entry
        // would set bits beyond its row.
        if (mask && y < width) {
            uint8_t* andRow = r.data() + 104 + xorStride * height + (height - 1 - y) * andStride;
            // The leftmost pixel is the highest bit, so row 9 sets 0x40 in byte 1.
            andRow[y / 8] |= static_cast<uint8_t>(0x80 >> (y % 8));
        }
    }
    return r;
}

// A directory of the given type over the resources.
std::vector<uint8_t> Directory(uint16_t type, const std::vector<std::vector<uint8_t>>& entries) {
    // The type and the count each get only their low byte filled, so this builder serves up to 255
    // entries.
    std::vector<uint8_t> file = {0, 0, uint8_t(type), 0, uint8_t(entries.size()), 0};
    // All the directory slots must exist before the first resource is appended, because the
    // current file size then serves as each resource's offset. With one entry the resource starts
    // at 22; with two, the first starts at 38 and the second right behind it. The width and height
    // bytes of the slots stay zero, so the sizes the tests expect have to come from the resources'
    // own headers.
    file.resize(6 + 16 * entries.size());
    for (size_t i = 0; i < entries.size(); ++i) {
        Put32(file, 6 + 16 * i + 8, static_cast<uint32_t>(entries[i].size()));
        Put32(file, 6 + 16 * i + 12, static_cast<uint32_t>(file.size()));
        file.insert(file.end(), entries[i].begin(), entries[i].end());
    }
    return file;
}

// B, G, R, A of the shown block at (x, y), y = 0 the top row, and its mask bit.
std::array<int, 4> Bgra(const CDibData& d, int x, int y) {
    const BITMAPINFO* info = d.pGetHeader();
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // The row lookup below needs a positive biHeight that counts colour rows only, not the doubled
    // height of the resource.
    const int64_t stride = (int64_t{h.biWidth} * h.biBitCount + 31) / 32 * 4;
    const uint8_t* row = d.pGetBits() + (h.biHeight - 1 - y) * stride;
    if (h.biBitCount == 32) return {row[x * 4], row[x * 4 + 1], row[x * 4 + 2], row[x * 4 + 3]};
    // Depths other than 32 and 4 are read as one index byte per pixel. Palette colours are
    // reported with alpha 255, since transparency is then held in the mask plane.
    const int index = h.biBitCount == 4 ? (row[x / 2] >> (x % 2 ? 0 : 4)) & 15 : row[x];
    const RGBQUAD& c = info->bmiColors[index];
    return {c.rgbBlue, c.rgbGreen, c.rgbRed, 255};
}

// Call it only when bHasMaskPlane() holds. The plane has one bit per pixel, its own stride and
// bottom-up rows; a set bit marks a transparent pixel, so (4, 4) is read from bit 3 of its row's
// first byte.
bool bMaskBit(const CDibData& d, int x, int y) {
    const BITMAPINFOHEADER& h = d.pGetHeader()->bmiHeader;
    const int64_t stride = (int64_t{h.biWidth} + 31) / 32 * 4;
    const uint8_t* row = d.pGetMaskPlane() + (h.biHeight - 1 - y) * stride;
    return (row[x / 8] >> (7 - x % 8)) & 1;
}

TEST(IcoDecoder, EveryEntryEqualsPillow) {
    for (const char* name : {"pillow_bmp", "magick", "pillow_png"}) {
        SCOPED_TRACE(name);
        bool ok = false;
        ImagePtr image = Load(Fixture(std::string(name) + ".ico"), &ok);
        ASSERT_TRUE(ok);
        const std::vector<uint8_t> rgba = Fixture(std::string(name) + ".rgba");
        // The reference file holds the pages one after another, top row first, so this offset runs
        // on across pages and is not reset.
        size_t at = 0;
        for (int page = 0; page < image->nGetPageCount() && at < rgba.size(); ++page) {
            ASSERT_TRUE(image->bSelectPage(page));
            const CDibData* data = pDibDataOf(image.get());
            ASSERT_NE(data, nullptr);
            const bool png = std::string(name) == "pillow_png";
            // The width serves as the height too, so the fixtures' entries must be square.
            const int side = data->nGetWidth();
            for (int y = 0; y < side; ++y) {
                for (int x = 0; x < side; ++x, at += 4) {
                    const std::array<int, 4> got = Bgra(*data, x, y);
                    const int a = rgba[at + 3];
                    ASSERT_EQ(got[3], a) << page << ": " << x << "," << y;
                    // PNG entries come premultiplied, DIB entries as stored.
                    for (int c = 0; c < 3; ++c) {
                        // The block is B, G, R and the reference R, G, B, hence the 2 - c.
                        // Premultiplying 200 by alpha 128 gives 200 * 128 / 255 = 100; the
                        // tolerance of 1 allows for a different rounding.
                        const int want = png ? rgba[at + 2 - c] * a / 255 : rgba[at + 2 - c];
                        ASSERT_LE(std::abs(got[c] - want), png ? 1 : 0)
                            << page << ": " << x << "," << y;
                    }
                    if (!png && data->bHasMaskPlane()) {
                        ASSERT_EQ(bMaskBit(*data, x, y), a == 0) << x << "," << y;
                    }
                }
            }
        }
        // If the image has too few pages, the offset stops short of the end and the test fails
        // here.
        EXPECT_EQ(at, rgba.size());
    }
}

TEST(IcoDecoder, PngPagesAndHandBuiltEntries) {
    bool ok = false;
    ImagePtr png = Load(Fixture("pillow_png.ico"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(png->nGetPageCount(), 2);
    ASSERT_TRUE(png->bSelectPage(1));
    const CDibData* big = pDibDataOf(png.get());
    ASSERT_NE(big, nullptr);
    EXPECT_EQ(big->nGetWidth(), 256);
    EXPECT_EQ(big->pGetHeader()->bmiHeader.biBitCount, 32);
    EXPECT_TRUE(png->bHasAlphaChannel());
    EXPECT_EQ(Bgra(*big, 10, 10), (std::array<int, 4>{60, 30, 200, 255}));
    // Premultiplying clears the colour of a fully transparent pixel, so all four bytes are zero.
    EXPECT_EQ(Bgra(*big, 10, 200), (std::array<int, 4>{0, 0, 0, 0}));
    EXPECT_EQ(Bgra(*big, 200, 10)[3], 128);

    // A 4-bit entry with its mask, one too wide to show, one without a mask.
    const std::vector<uint8_t> file =
        Directory(1, {FourBitResource(16, 16), FourBitResource(1200, 2), FourBitResource(16, 16),
                      FourBitResource(8, 4, false)});
    ImagePtr icon = Load(file, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(icon->nGetPageCount(), 4);
    const CDibData* data = pDibDataOf(icon.get());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->pGetHeader()->bmiHeader.biBitCount, 4);
    EXPECT_EQ(data->nGetHeight(), 16);
    // The index is 3 + 2 = 5, which the table maps to blue 5, green 255 - 5 * 16 = 175 and red 80.
    EXPECT_EQ(Bgra(*data, 3, 2), (std::array<int, 4>{5, 255 - 80, 80, 255}));
    ASSERT_TRUE(data->bHasMaskPlane());
    EXPECT_TRUE(bMaskBit(*data, 4, 4));
    EXPECT_FALSE(bMaskBit(*data, 5, 4));
    // Page 1 is too wide: page 2 is shown, page 1 reported.
    ASSERT_TRUE(icon->bSelectPage(1));
    EXPECT_EQ(icon->nGetCurrentPage(), 1);
    EXPECT_EQ(pDibDataOf(icon.get())->nGetWidth(), 16);
    ASSERT_TRUE(icon->bSelectPage(3));
    EXPECT_EQ(pDibDataOf(icon.get())->nGetWidth(), 8);
    EXPECT_FALSE(pDibDataOf(icon.get())->bHasMaskPlane());
    // Pages count from 0, so 4 is the first number past the end.
    for (int bad : {4, -1})
        EXPECT_FALSE(icon->bSelectPage(bad));

    // The clone points to the same DIB block instead of a copy, and it reports no pages of its
    // own.
    ImagePtr clone(icon->pClone());
    EXPECT_EQ(clone->nGetPageCount(), 0);
    EXPECT_EQ(pDibDataOf(clone.get()), pDibDataOf(icon.get()));

    // Loading succeeds although nothing can be shown, so a true `ok` does not promise a DIB.
    ImagePtr wideOnly = Load(Directory(1, {FourBitResource(1200, 2)}), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(pDibDataOf(wideOnly.get()), nullptr);
}

TEST(IcoDecoder, CursorsAndDirectories) {
    const std::vector<uint8_t> cursor = Directory(2, {FourBitResource(16, 16)});
    bool ok = false;
    ImagePtr asCursor = Load<CCodecCur>(cursor, &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(asCursor->nGetTypeId(), 9);
    EXPECT_EQ(asCursor->nGetFormatNameId(), 1091);
    // The type word alone differs between the two kinds here: CCodecIco takes 1, CCodecCur takes
    // 2, and each refuses the other's.
    Load<CCodecIco>(cursor, &ok);
    EXPECT_FALSE(ok);
    Load<CCodecCur>(Directory(1, {FourBitResource(16, 16)}), &ok);
    EXPECT_FALSE(ok);

    const std::vector<uint8_t> good = Directory(1, {FourBitResource(16, 16)});
    struct STCase {
        const char* name;
        std::vector<uint8_t> file;
    };
    // The second case announces two entries, which need 6 + 32 = 38 bytes, but has only 9.
    std::vector<STCase> cases = {{"empty directory", {0, 0, 1, 0, 0, 0}},
                                 {"short directory", {0, 0, 1, 0, 2, 0, 1, 2, 3}},
                                 {"riff", {'R', 'I', 'F', 'F', 0, 0, 0, 0}}};
    std::vector<uint8_t> v = good;
    // Offset 14 is the size field of the first entry (6 + 8), and offset 18 further down is its
    // resource offset.
    Put32(v, 14, 0);
    cases.push_back({"zero size", v});
    v = good;
    // Added to the offset 22 in 32 bits, this size wraps round to 6, so a range check on such a
    // sum would let it through.
    Put32(v, 14, 0xFFFFFFF0u);
    cases.push_back({"size past the end", v});
    v = good;
    Put32(v, 18, static_cast<uint32_t>(good.size()));
    cases.push_back({"offset past the end", v});
    v = good;
    // 65535 entries would need a directory of 1048566 bytes, while the file has 318.
    v[4] = v[5] = 0xFF;
    cases.push_back({"count 0xFFFF", v});
    for (const STCase& c : cases) {
        Load(c.file, &ok);
        EXPECT_FALSE(ok) << c.name;
    }

    // Sizes inside the resource that do not fit it: loaded, never shown.
    struct STDamage {
        const char* name;
        size_t at;
        uint32_t value;
    };
    // The resource starts at 22, so these offsets hit biSize, biClrUsed and biHeight. 0x40000000
    // colours of 4 bytes come to 2^32, which is 0 in 32-bit arithmetic; a height of 4000 means
    // 2000 colour rows of 8 bytes, far more than the 296 there.
    const STDamage damages[] = {{"header size 12", 22, 12},
                                {"header size past the resource", 22, 100000},
                                {"colours used past the resource", 22 + 32, 0x40000000},
                                {"height past the resource", 22 + 8, 4000}};
    for (const STDamage& d : damages) {
        v = good;
        Put32(v, d.at, d.value);
        ImagePtr image = Load(v, &ok);
        EXPECT_TRUE(ok) << d.name;
        EXPECT_EQ(pDibDataOf(image.get()), nullptr) << d.name;
    }
    // A truncated PNG entry is taken as a DIB, which does not fit: not shown.
    std::vector<uint8_t> png = Fixture("pillow_png.ico");
    // Only the first entry's size shrinks, so both ranges still lie inside the file and both pages
    // count.
    Put32(png, 6 + 8, 100);
    ImagePtr truncated = Load(png, &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(truncated->nGetPageCount(), 2);
}

}  // namespace

namespace {

// B, G, R of pixel (x, y), y = 0 the top row, of a bitmap read back as 32 bits.
std::vector<uint32_t> Pixels(HBITMAP bitmap, int32_t width, int32_t height) {
    std::vector<uint32_t> pixels(static_cast<size_t>(width * height));
    BITMAPINFO info{};
    // The negative height asks for top-down rows. 32-bit rows need no padding, so pixel (x, y) is
    // at y * width + x.
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    HDC dc = GetDC(nullptr);
    const int rows = GetDIBits(dc, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, dc);
    // GetDIBits returns the number of rows it copied; an empty vector lets the callers' size
    // checks catch a failure.
    if (rows != height) pixels.clear();
    return pixels;
}

TEST(IcoDecoder, IconHandleHoldsColourAndMask) {
    bool ok = false;
    ImagePtr icon = Load(Directory(1, {FourBitResource(16, 16), FourBitResource(8, 8)}), &ok);
    ASSERT_TRUE(ok);
    HICON handle = icon->hGetIcon();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(icon->hGetIcon(), handle);  // made once
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(handle, &info));
    EXPECT_TRUE(info.fIcon);
    const std::vector<uint32_t> colour = Pixels(info.hbmColor, 16, 16);
    const std::vector<uint32_t> mask = Pixels(info.hbmMask, 16, 16);
    ASSERT_EQ(colour.size(), 256u);
    ASSERT_EQ(mask.size(), 256u);
    // Pixel (3, 2): index 5; the mask is white on the diagonal only.
    EXPECT_EQ(colour[2 * 16 + 3] & 0xFFFFFF, 0x50AF05u);
    EXPECT_EQ(mask[4 * 16 + 4] & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(mask[4 * 16 + 5] & 0xFFFFFF, 0u);
    // GetIconInfo creates both bitmaps for the caller, who has to delete them.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);

    ImagePtr pngOnly = Load(Fixture("pillow_png.ico"), &ok);
    ASSERT_TRUE(ok);
    EXPECT_EQ(pngOnly->hGetIcon(), nullptr);

    // Resources that do not fit their sizes, and PNG resources, make no icon.
    std::vector<uint8_t> resource = FourBitResource(16, 16);
    // 100 bytes do not even cover the header and colour table, which end at 104.
    EXPECT_EQ(CreateIconFromResource(resource.data(), 100, TRUE, 0x00030000), nullptr);
    std::vector<uint8_t> png = Fixture("pillow_png.ico");
    // With two entries the directory ends at 6 + 2 * 16 = 38, where the first PNG begins.
    EXPECT_EQ(CreateIconFromResource(png.data() + 38, 400, TRUE, 0x00030000), nullptr);
    HICON own = CreateIconFromResourceEx(resource.data(), static_cast<DWORD>(resource.size()), TRUE,
                                         0x00030000, 16, 16, LR_DEFAULTCOLOR);
    ASSERT_NE(own, nullptr);
    EXPECT_TRUE(DestroyIcon(own));
    // The first call ended the handle, so a second one must report failure.
    EXPECT_FALSE(DestroyIcon(own));
}

}  // namespace
