// The PNG decoder against files made with libpng: every colour type and depth to 24-bit B, G, R
// or 32-bit premultiplied B, G, R, A bottom-up rows, interlacing, transparency, background and
// gamma; damaged and oversized files fail with the library's error and keep no image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include "codec_test_support.h"
#include "codecs/png/png_memory_source.h"
#include "codecs/png_codec.h"
#include "foundation/xerror.h"
#include "png_reference.h"

namespace {

// Describes small pictures as PNG layouts, encodes them, runs the decoder and compares each pixel
// with a value computed from the formula that made the samples. Cases() pairs every layout with
// its expected depth and pixel function, and one test walks through them. The other tests build
// files from noise or from single chunks, to check failures, skipped chunks and memory use. Decode
// collects the result flag, image and error in one STDecoded, and PixelAt turns bottom-up rows
// into top-down coordinates.
struct STPixel {
    int b, g, r, a;  // a is 255 for 24-bit rows
};

// Pixel (x, y) of the decoded image, y = 0 the top row.
STPixel PixelAt(const CDibData& data, int32_t x, int32_t y) {
    // Expects a positive height, as the flip counts rows back from it: with 3 rows, y = 0 reads
    // stored row 2. The stride is computed in 64 bits before being rounded up to 4 bytes.
    const BITMAPINFOHEADER& header = data.pGetHeader()->bmiHeader;
    const int bytes = header.biBitCount / 8;
    const int64_t stride = (int64_t{header.biWidth} * bytes + 3) & ~int64_t{3};
    const uint8_t* p = data.pGetBits() + (header.biHeight - 1 - y) * stride + x * bytes;
    return {p[0], p[1], p[2], bytes == 4 ? p[3] : 255};
}

struct STDecoded {
    bool bOk = false;
    ImagePtr image;
    _CXErrorModule61 error;
};

// Fills the caller's object in place; the flag starts false, the image empty and the error unset,
// so use a fresh STDecoded for each file.
void Decode(const std::vector<uint8_t>& file, STDecoded* out) {
    out->image = DecodeWith<CCodecPng>(file, 1, &out->bOk, &out->error);
}

// Samples of one row of `width` values packed at `depth` bits, most significant first.
std::vector<uint8_t> Pack(const std::vector<uint32_t>& samples, int depth) {
    std::vector<uint8_t> out;
    // PNG stores 16-bit samples with the high byte first, so 0x1234 becomes 12 34.
    if (depth == 16) {
        for (uint32_t s : samples)
            out.insert(out.end(), {uint8_t(s >> 8), uint8_t(s)});
        return out;
    }
    uint32_t bits = 0;
    int used = 0;
    for (uint32_t s : samples) {
        // Samples are not masked, so each must be below 2^depth or it would spill into its
        // neighbours.
        bits = (bits << depth) | s;
        used += depth;
        // Depths 1, 2, 4 and 8 all divide 8, so the count lands exactly on 8 and no sample is
        // split between bytes.
        if (used == 8) {
            out.push_back(uint8_t(bits));
            bits = 0;
            used = 0;
        }
    }
    // The last byte is filled from the top and its low bits stay zero. The 1-bit row 0, 1, 0, 1, 0
    // gives 01010, shifted left by 3 to 0x50. Packing one row at a time makes every row start on a
    // whole byte.
    if (used > 0) out.push_back(uint8_t(bits << (8 - used)));
    return out;
}

int Scale16(uint32_t v) {
    // Rounds over the whole range instead of keeping the high byte: 0x48D0 is 18640, and 18640 x
    // 255 / 65535 = 72.5 gives 73, while the high byte alone is 72.
    return static_cast<int>(std::lround(v * 255.0 / 65535.0));
}
int Premultiplied(int c, int a) {
    // The division truncates: 200 at alpha 100 is 20000 / 255 = 78.4, stored as 78.
    return a == 0 ? 0 : c * a / 255;
}

struct STCase {
    const char* name;
    STPngFileLayout layout;
    int nBits;                                      // 24 or 32
    std::function<STPixel(uint32_t, uint32_t)> at;  // expected pixel (x, y)
    // Allowed difference for each colour channel, used where the arithmetic may round differently.
    // Alpha is compared exactly whatever this says.
    int nTolerance = 0;
};

// 5 x 3 pictures: the odd width pads every row and takes the exact premultiplication path.
constexpr uint32_t kW = 5;
constexpr uint32_t kH = 3;

// Also used for palette pictures: the packed samples become indices once the caller changes the
// colour type and adds a palette.
STPngFileLayout Grey(int depth, std::function<uint32_t(uint32_t, uint32_t)> sample) {
    STPngFileLayout layout;
    layout.nWidth = kW;
    layout.nHeight = kH;
    layout.nBitDepth = depth;
    layout.nColourType = PNG_COLOR_TYPE_GRAY;
    for (uint32_t y = 0; y < kH; ++y) {
        std::vector<uint32_t> row;
        for (uint32_t x = 0; x < kW; ++x)
            row.push_back(sample(x, y));
        const std::vector<uint8_t> packed = Pack(row, depth);
        layout.rows.insert(layout.rows.end(), packed.begin(), packed.end());
    }
    return layout;
}

// Channels in file order (R, G, B(, A) or grey, alpha) of 8 or 16 bits.
STPngFileLayout Channels(int colourType, int depth, int channels,
                         std::function<uint32_t(uint32_t, uint32_t, int)> sample) {
    STPngFileLayout layout;
    layout.nWidth = kW;
    layout.nHeight = kH;
    layout.nBitDepth = depth;
    layout.nColourType = colourType;
    for (uint32_t y = 0; y < kH; ++y) {
        // One row holds all channels of a pixel side by side, so 5 RGBA pixels give 20 samples
        // before packing.
        std::vector<uint32_t> row;
        for (uint32_t x = 0; x < kW; ++x)
            for (int c = 0; c < channels; ++c)
                row.push_back(sample(x, y, c));
        const std::vector<uint8_t> packed = Pack(row, depth);
        layout.rows.insert(layout.rows.end(), packed.begin(), packed.end());
    }
    return layout;
}

uint32_t Rgb8(uint32_t x, uint32_t y, int c) {
    return (40 * x + 70 * y + 90 * uint32_t(c)) % 256;
}
uint32_t Rgb16(uint32_t x, uint32_t y, int c) {
    // High and low bytes differ in most samples, so reading them in the wrong order shows up.
    return (0x1234 * (x + 1) + 0x2F01 * y + 0x4B07 * uint32_t(c)) % 65536;
}
uint32_t Alpha(uint32_t x, uint32_t y) {
    static const uint32_t levels[] = {0, 255, 128, 100, 1};
    // Five columns and five levels put every level in each row, shifted by one per row: fully
    // transparent, opaque and partial alpha all occur.
    return levels[(x + y) % 5];
}

std::vector<png_color> Palette16() {
    std::vector<png_color> palette;
    for (int i = 0; i < 16; ++i)
        palette.push_back({uint8_t(i * 16), uint8_t(255 - i * 8), 77});
    return palette;
}

// Each expected function repeats the formula of its samples instead of reading the encoded rows.
// The functions outlive this call, so they capture helpers and palettes by value.
std::vector<STCase> Cases() {
    std::vector<STCase> cases;
    const auto grey = [](int v) { return STPixel{v, v, v, 255}; };
    cases.push_back({"grey 1", Grey(1, [](uint32_t x, uint32_t y) { return (x + y) % 2; }), 24,
                     [=](uint32_t x, uint32_t y) { return grey((x + y) % 2 ? 255 : 0); }});
    // Two bits hold 0 to 3, and 255 / 3 = 85 spreads them over the full range.
    cases.push_back({"grey 2", Grey(2, [](uint32_t x, uint32_t y) { return (x + y) % 4; }), 24,
                     [=](uint32_t x, uint32_t y) { return grey(int((x + y) % 4) * 85); }});
    // Four bits hold 0 to 15, and 15 x 17 = 255.
    cases.push_back({"grey 4", Grey(4, [](uint32_t x, uint32_t y) { return (x * 3 + y) % 16; }), 24,
                     [=](uint32_t x, uint32_t y) { return grey(int((x * 3 + y) % 16) * 17); }});
    cases.push_back({"grey 8", Grey(8, [](uint32_t x, uint32_t y) { return x * 50 + y; }), 24,
                     [=](uint32_t x, uint32_t y) { return grey(int(x * 50 + y)); }});
    const auto g16 = [](uint32_t x, uint32_t y) { return (0x3039 * (x + 1) + 0x1001 * y) % 65536; };
    cases.push_back({"grey 16", Grey(16, g16), 24,
                     [=](uint32_t x, uint32_t y) { return grey(Scale16(g16(x, y))); }});
    cases.push_back(
        {"rgb 8", Channels(PNG_COLOR_TYPE_RGB, 8, 3, Rgb8), 24, [](uint32_t x, uint32_t y) {
             return STPixel{int(Rgb8(x, y, 2)), int(Rgb8(x, y, 1)), int(Rgb8(x, y, 0)), 255};
         }});
    cases.push_back(
        {"rgb 16", Channels(PNG_COLOR_TYPE_RGB, 16, 3, Rgb16), 24, [](uint32_t x, uint32_t y) {
             return STPixel{Scale16(Rgb16(x, y, 2)), Scale16(Rgb16(x, y, 1)),
                            Scale16(Rgb16(x, y, 0)), 255};
         }});
    {
        // Alpha from tRNS for the first 5 entries, the others opaque.
        STPngFileLayout layout = Grey(8, [](uint32_t x, uint32_t y) { return (x + 2 * y) % 16; });
        // Same packed rows, now read as palette indices. They run from 0 to 8, so both entries
        // with a tRNS alpha and opaque ones beyond its five are used.
        layout.nColourType = PNG_COLOR_TYPE_PALETTE;
        layout.palette = Palette16();
        layout.trnsAlpha = {0, 255, 128, 100, 1};
        const auto palette = layout.palette;
        const auto alpha = layout.trnsAlpha;
        cases.push_back({"palette 8 with tRNS", layout, 32, [=](uint32_t x, uint32_t y) {
                             const uint32_t i = (x + 2 * y) % 16;
                             const int a = i < alpha.size() ? alpha[i] : 255;
                             const png_color c = palette[i];
                             return STPixel{Premultiplied(c.blue, a), Premultiplied(c.green, a),
                                            Premultiplied(c.red, a), a};
                         }});
    }
    {
        // Five 4-bit indices take 20 bits, so every row ends in a half-used byte. Without tRNS the
        // result stays at 24 bits.
        STPngFileLayout layout = Grey(4, [](uint32_t x, uint32_t y) { return (x * 5 + y) % 16; });
        layout.nColourType = PNG_COLOR_TYPE_PALETTE;
        layout.palette = Palette16();
        const auto palette = layout.palette;
        cases.push_back({"palette 4", layout, 24, [=](uint32_t x, uint32_t y) {
                             const png_color c = palette[(x * 5 + y) % 16];
                             return STPixel{c.blue, c.green, c.red, 255};
                         }});
    }
    // The file holds colours not multiplied by alpha, as PNG requires; only the expected pixels
    // are premultiplied.
    const auto rgba = [](uint32_t x, uint32_t y, int c) {
        return c == 3 ? Alpha(x, y) : Rgb8(x, y, c);
    };
    cases.push_back(
        {"rgba 8", Channels(PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, rgba), 32, [](uint32_t x, uint32_t y) {
             const int a = int(Alpha(x, y));
             return STPixel{Premultiplied(int(Rgb8(x, y, 2)), a),
                            Premultiplied(int(Rgb8(x, y, 1)), a),
                            Premultiplied(int(Rgb8(x, y, 0)), a), a};
         }});
    const auto greyAlpha = [](uint32_t x, uint32_t y, int c) {
        return c == 1 ? Alpha(x, y) : Rgb8(x, y, 0);
    };
    cases.push_back({"grey alpha 8", Channels(PNG_COLOR_TYPE_GRAY_ALPHA, 8, 2, greyAlpha), 32,
                     [](uint32_t x, uint32_t y) {
                         const int a = int(Alpha(x, y));
                         const int v = Premultiplied(int(Rgb8(x, y, 0)), a);
                         return STPixel{v, v, v, a};
                     }});
    {
        STPngFileLayout layout = Grey(8, [](uint32_t x, uint32_t) { return x * 60; });
        layout.bTrnsColour = true;
        layout.trnsColour.gray = 120;  // the pixels of column 2
        cases.push_back({"grey 8 with a tRNS key", layout, 32, [](uint32_t x, uint32_t) {
                             // The matching pixels lose their colour as well as their alpha, since
                             // 120 x 0 is 0; the other columns are opaque and keep their grey.
                             const int v = x == 2 ? 0 : int(x * 60);
                             return STPixel{v, v, v, x == 2 ? 0 : 255};
                         }});
    }
    {
        // A 16-bit key: the pixel (1, 2) matches it exactly.
        STPngFileLayout layout = Channels(PNG_COLOR_TYPE_RGB, 16, 3, Rgb16);
        layout.bTrnsColour = true;
        // All three 16-bit samples come from one pixel of the picture, so the key is sure to
        // occur. That pixel must become all zeros and the others opaque.
        layout.trnsColour.red = png_uint_16(Rgb16(1, 2, 0));
        layout.trnsColour.green = png_uint_16(Rgb16(1, 2, 1));
        layout.trnsColour.blue = png_uint_16(Rgb16(1, 2, 2));
        cases.push_back({"rgb 16 with a tRNS key", layout, 32, [](uint32_t x, uint32_t y) {
                             if (x == 1 && y == 2) return STPixel{0, 0, 0, 0};
                             return STPixel{Scale16(Rgb16(x, y, 2)), Scale16(Rgb16(x, y, 1)),
                                            Scale16(Rgb16(x, y, 0)), 255};
                         }});
    }
    {
        STPngFileLayout layout = Channels(PNG_COLOR_TYPE_RGB, 8, 3, Rgb8);
        // The expected pixels equal those of the plain file. At 5 x 3 the third Adam7 pass, which
        // starts at row 4, has no pixels, so an empty pass is covered too.
        layout.bInterlaced = true;
        cases.push_back(
            {"rgb 8 interlaced", layout, 24, [](uint32_t x, uint32_t y) {
                 return STPixel{int(Rgb8(x, y, 2)), int(Rgb8(x, y, 1)), int(Rgb8(x, y, 0)), 255};
             }});
    }
    {
        // Composed on the background: alpha 0 shows it, 255 the pixel; no alpha stays.
        STPngFileLayout layout = Channels(PNG_COLOR_TYPE_RGB_ALPHA, 8, 4, rgba);
        layout.bBackground = true;
        layout.background.red = 10;
        layout.background.green = 200;
        layout.background.blue = 30;
        cases.push_back({"rgba 8 on bKGD", layout, 24,
                         [](uint32_t x, uint32_t y) {
                             const int a = int(Alpha(x, y));
                             // Pixel (2, 0) has red 80 and alpha 128 over background 10: (80 x 128
                             // + 10 x 127) / 255 = 45.1, so 45. Alpha is used up here, which is
                             // why the case expects 24 bits.
                             const auto mix = [a](int c, int bg) {
                                 return int(std::lround((c * a + bg * (255 - a)) / 255.0));
                             };
                             return STPixel{mix(int(Rgb8(x, y, 2)), 30),
                                            mix(int(Rgb8(x, y, 1)), 200),
                                            mix(int(Rgb8(x, y, 0)), 10), 255};
                         },
                         1});
    }
    {
        // A linear file (gamma 1.0) is brightened for the 2.2 screen.
        STPngFileLayout layout = Grey(8, [](uint32_t x, uint32_t y) { return x * 50 + y; });
        layout.fGamma = 1.0;
        cases.push_back({"grey 8 with gAMA 1.0", layout, 24,
                         [](uint32_t x, uint32_t y) {
                             // A stored 50 becomes 255 x (50 / 255)^(1 / 2.2) = 121.6, so 122.
                             // Black and white would stay as they are.
                             const int v = int(
                                 std::lround(255.0 * std::pow((x * 50 + y) / 255.0, 1.0 / 2.2)));
                             return STPixel{v, v, v, 255};
                         },
                         1});
    }
    return cases;
}

TEST(PngDecoder, EveryColourTypeToBgrBottomUp) {
    for (const STCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> file = EncodePng(c.layout);
        ASSERT_FALSE(file.empty());
        STDecoded decoded;
        Decode(file, &decoded);
        ASSERT_TRUE(decoded.bOk);
        const CDibData* data = pDibDataOf(decoded.image.get());
        // Stops the test before the header and pixels are read through a null pointer.
        ASSERT_NE(data, nullptr);
        const BITMAPINFOHEADER& header = data->pGetHeader()->bmiHeader;
        EXPECT_EQ(header.biBitCount, c.nBits);
        EXPECT_EQ(header.biWidth, int32_t(kW));
        EXPECT_EQ(header.biHeight, int32_t(kH));  // positive: bottom-up
        // The image must report alpha exactly when its rows have 32 bits.
        EXPECT_EQ(decoded.image->bHasAlphaChannel(), c.nBits == 32);
        for (uint32_t y = 0; y < kH; ++y) {
            for (uint32_t x = 0; x < kW; ++x) {
                const STPixel got = PixelAt(*data, int32_t(x), int32_t(y));
                const STPixel want = c.at(x, y);
                EXPECT_NEAR(got.b, want.b, c.nTolerance) << x << ", " << y;
                EXPECT_NEAR(got.g, want.g, c.nTolerance) << x << ", " << y;
                EXPECT_NEAR(got.r, want.r, c.nTolerance) << x << ", " << y;
                EXPECT_EQ(got.a, want.a) << x << ", " << y;
            }
        }
    }
}

TEST(PngDecoder, WideRowsTakeTheVectorPremultiplication) {
    // 8 pixels a row: (c x a + 255) >> 8 rather than c x a / 255.
    STPngFileLayout layout;
    layout.nWidth = 8;
    layout.nHeight = 1;
    layout.nColourType = PNG_COLOR_TYPE_RGB_ALPHA;
    for (int i = 0; i < 8; ++i)
        layout.rows.insert(layout.rows.end(), {10, 10, 10, 100});
    STDecoded decoded;
    Decode(EncodePng(layout), &decoded);
    ASSERT_TRUE(decoded.bOk);
    const STPixel got = PixelAt(*pDibDataOf(decoded.image.get()), 7, 0);
    // 10 x 100 + 255 = 1255, and 1255 >> 8 is 4, while 1000 / 255 truncates to 3. The value
    // therefore tells which path ran.
    EXPECT_EQ(got.b, 4);
    EXPECT_EQ(got.a, 100);
}

std::vector<uint8_t> NoisyRgb(uint32_t width, uint32_t height) {
    STPngFileLayout layout;
    layout.nWidth = width;
    layout.nHeight = height;
    // A fixed seed and wrapping 32-bit arithmetic give the same bytes on every run. Noise hardly
    // compresses, so the IDAT chunk stays large enough to cut or damage in the middle.
    uint32_t seed = 12345;
    for (size_t i = 0; i < size_t(width) * height * 3; ++i) {
        seed = seed * 1103515245 + 12345;
        layout.rows.push_back(uint8_t(seed >> 16));
    }
    return EncodePng(layout);
}

// The IDAT data with a byte of its deflate stream changed (the chunk's CRC made to match).
std::vector<uint8_t> DamagedIdat(std::vector<uint8_t> data) {
    // XOR with a nonzero value always changes the byte. The middle lies well past the two-byte
    // zlib header, so the fault appears while pixels are being inflated.
    data[data.size() / 2] ^= 0x55;
    return data;
}

std::vector<uint8_t> Join(std::vector<std::vector<uint8_t>> parts) {
    std::vector<uint8_t> out;
    for (const auto& part : parts)
        out.insert(out.end(), part.begin(), part.end());
    return out;
}

TEST(PngDecoder, DamagedAndOversizedFilesFailWithTheLibraryError) {
    const std::vector<uint8_t> good = NoisyRgb(32, 32);
    std::vector<uint8_t> idat;
    ASSERT_TRUE(bFindPngChunk(good, "IDAT", &idat));
    std::vector<uint8_t> badCrc = good;
    // An empty IEND chunk takes 12 bytes: length, type and CRC of 4 each. One byte further back is
    // the last CRC byte of the chunk before it.
    badCrc[good.size() - 12 - 1] ^= 0x55;  // the IDAT chunk's CRC, right before IEND
    // The IDAT holds only a zlib header and no pixels; the files built with it are meant to fail
    // on their IHDR values.
    const std::vector<uint8_t> tail = Join({PngChunk("IDAT", {0x78, 0x9C}), PngChunk("IEND", {})});
    // The damaged deflate case removes IEND (12 bytes) and the IDAT chunk (12 bytes around its
    // data), then adds new ones. This relies on the encoder writing a single IDAT right before
    // IEND. 20000 x 20000 expects a different message from the side limit: 400 million pixels are
    // refused for memory.
    const struct {
        const char* name;
        std::vector<uint8_t> file;
        std::u16string text;  // part of the message
    } cases[] = {
        {"IDAT cut short", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2),
         u"(png)"},
        {"CRC error", badCrc, u"CRC"},
        {"damaged deflate data",
         Join({std::vector<uint8_t>(good.begin(), good.end() - 12 - 12 - idat.size()),
               PngChunk("IDAT", DamagedIdat(idat)), PngChunk("IEND", {})}),
         u"(png)"},
        {"signature only", std::vector<uint8_t>(good.begin(), good.begin() + 8), u"(png)"},
        {"beyond the side limit", Join({PngHead(1000000, 1000000, 8, 2), tail}), u"(png)"},
        {"too many pixels", Join({PngHead(20000, 20000, 8, 2), tail}),
         u"Pas assez de m\u00e9moire pour charger l'image"},
        {"bad IHDR depth", Join({PngHead(4, 4, 3, 2), tail}), u"(png)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        STDecoded decoded;
        Decode(c.file, &decoded);
        EXPECT_FALSE(decoded.bOk);
        EXPECT_EQ(decoded.error.nGetErrorNumber(), 250001u);
        // The message may be null; an empty string then fails the search below instead of
        // crashing.
        const std::u16string message =
            decoded.error.pGetMessage() ? decoded.error.pGetMessage() : u"";
        EXPECT_NE(message.find(c.text), std::u16string::npos)
            << std::string(message.begin(), message.end());
        EXPECT_EQ(pDibDataOf(decoded.image.get()), nullptr);  // no partly decoded image
        // Without an error object the failure is the same, silently.
        bool ok = true;
        // The flag starts true, so finding it false proves that the decoder wrote it.
        DecodeWith<CCodecPng>(c.file, 1, &ok, nullptr);
        EXPECT_FALSE(ok);
    }
}

// Resident bytes of this process now.
int64_t ResidentBytes() {
    long pages = 0, resident = 0;
    FILE* statm = std::fopen("/proc/self/statm", "r");
    if (statm == nullptr) return -1;
    // The second field of statm is the resident size in pages, hence the multiplication by the
    // page size. Any failure gives -1, which PeakBytesAddedBy turns into no result.
    const bool read = std::fscanf(statm, "%ld %ld", &pages, &resident) == 2;
    std::fclose(statm);
    return read ? int64_t{resident} * sysconf(_SC_PAGESIZE) : -1;
}

// Peak resident bytes a child process adds to what it starts with (this process's pages)
// while it runs `work`: libpng zero-fills what it allocates, so an allocation shows in full.
// Nothing when the child failed.
std::optional<int64_t> PeakBytesAddedBy(const std::function<void()>& work) {
    // Taken before the fork, because the child starts with these pages and its peak includes them.
    const int64_t before = ResidentBytes();
    const pid_t child = fork();
    if (child == 0) {
        work();
        // _exit skips exit handlers and the flushing of buffers copied from the parent, so the
        // child cannot repeat the test program's output.
        _exit(0);
    }
    int status = 0;
    rusage usage{};
    // wait4 reports the usage of this one child, so peaks of earlier children do not mix in.
    if (before < 0 || child < 0 || wait4(child, &status, 0, &usage) != child ||
        !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    // Linux gives ru_maxrss in kilobytes. A peak of 50000 over 40000000 bytes at the start makes
    // 51200000 - 40000000 = 11200000 added.
    return int64_t{usage.ru_maxrss} * 1024 - before;
}

// A text or palette chunk whose length claims about 1.7 GB (with or without the bytes behind
// it) is passed over before libpng allocates for it; the image decodes when the rest is sound.
TEST(PngDecoder, OversizedAncillaryChunksAreSkippedBeforeAnyAllocation) {
    const std::vector<uint8_t> good = NoisyRgb(4, 4);
    const std::vector<uint8_t> head(good.begin(), good.begin() + 33);  // signature and IHDR
    const std::vector<uint8_t> rest(good.begin() + 33, good.end());
    const auto claim = [](const char* type, uint32_t length) {
        std::vector<uint8_t> chunk = PngChunk(type, {});
        // An empty chunk has 12 bytes; cutting it to 8 drops the CRC and leaves length and type.
        // The loop then writes the length high byte first, so 0x6A000000 becomes 6A 00 00 00.
        chunk.resize(8);  // the header alone
        for (int i = 0; i < 4; ++i)
            chunk[size_t(i)] = uint8_t(length >> (24 - 8 * i));
        return chunk;
    };
    // One byte over the limit. The 'k' and the zero form a one-letter keyword with its terminator,
    // which these chunk types all start with.
    std::vector<uint8_t> nine(kPngMaxChunkBytes + 1, 'x');
    nine[0] = 'k';
    nine[1] = 0;
    for (const char* type : {"iTXt", "tEXt", "zTXt", "sPLT"}) {
        SCOPED_TRACE(type);
        const std::vector<uint8_t> cut = Join({head, claim(type, 0x6A000000)});
        EXPECT_EQ(cut.size(), 41u);
        const std::optional<int64_t> added = PeakBytesAddedBy([&] {
            STDecoded decoded;
            Decode(cut, &decoded);
            // A failed expectation in the child would not reach the parent's results, so a wrong
            // outcome leaves through exit code 1 and arrives as an empty optional.
            if (decoded.bOk || decoded.error.nGetErrorNumber() != 250001u) _exit(1);
        });
        ASSERT_TRUE(added.has_value());
        // 64 MiB leaves room for ordinary decoding but is far below the claimed 1.7 GB.
        EXPECT_LT(*added, 64 << 20);
        // Just over the limit with its bytes there: skipped, and the pixels still read.
        STDecoded decoded;
        // The extra chunk sits between IHDR and the image data, so decoding must continue past it
        // to reach the pixels.
        Decode(Join({head, PngChunk(type, nine), rest}), &decoded);
        ASSERT_TRUE(decoded.bOk);
        EXPECT_EQ(pDibDataOf(decoded.image.get())->pGetHeader()->bmiHeader.biWidth, 4);
    }
}

TEST(PngDecoder, ANonPngFailsAtTheSignatureWithoutAnError) {
    for (const std::vector<uint8_t>& file :
         {std::vector<uint8_t>{}, std::vector<uint8_t>{'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0}}) {
        STDecoded decoded;
        Decode(file, &decoded);
        EXPECT_FALSE(decoded.bOk);
        // Unlike the file with only a valid signature above, which sets error 250001, a wrong or
        // absent signature reports failure through the flag alone.
        EXPECT_FALSE(decoded.error.bIsError());
    }
}

}  // namespace
