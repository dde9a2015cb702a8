// Rotation, resampling and blur work on raw rows with precomputed positions; each must give
// the bytes of the plain per-pixel loop (written here with the per-pixel routines) on random
// pixels, for every depth, with and without alpha, odd sizes and one-pixel pictures. Row
// padding and the fourth byte of 32-bit pixels without alpha must stay as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "codecs/effects/box_blur.h"
#include "codecs/effects/pixel_routines.h"
#include "codecs/effects/pixel_transforms.h"
#include "codecs/effects/reciprocal.h"
#include "draw/rotated_bounds.h"

namespace {

// A pixel format to test: bits per pixel and the alpha flag handed to CPixelBufferView::Init. The
// 32-bit layout without alpha matters in its own right, because its fourth byte belongs to the
// pixel's storage but carries no alpha.
struct Layout {
    int32_t bits;
    int32_t alpha;
};
constexpr Layout kLayouts[] = {{24, 0}, {32, 0}, {32, 1}};

// A view over its own random bytes, rows padded by a few bytes.
class RandomView {
public:
    RandomView(int32_t width, int32_t height, Layout layout, std::mt19937& random) {
        // The three extra bytes per row make the stride differ from the pixel bytes of a row:
        // width 7 at 24 bits gives 21 + 3 = 24. Code that steps by width instead of stride
        // therefore lands on wrong pixels from the second row on.
        const int32_t stride = width * (layout.bits / 8) + 3;
        bytes_.resize(static_cast<size_t>(stride) * height + 1);
        for (uint8_t& b : bytes_)
            b = static_cast<uint8_t>(random());
        view.Init(bytes_.data(), width, height, layout.bits, stride, layout.alpha);
    }
    // The view holds a raw pointer into bytes_, so a memberwise copy would still point at the
    // other object's pixels. The bytes are copied first and the view is then set up over the new
    // vector, which must not be resized afterwards.
    RandomView(const RandomView& other) : bytes_(other.bytes_) {
        view.Init(bytes_.data(), other.view.nWidth, other.view.nHeight, other.view.nBitsPerPixel,
                  other.view.nStride, other.view.bHasAlpha);
    }
    // The generated assignment would copy the view's pointer along with the bytes and leave two
    // objects drawing on one buffer.
    RandomView& operator=(const RandomView&) = delete;

    const std::vector<uint8_t>& Bytes() const { return bytes_; }
    CPixelBufferView view;

private:
    std::vector<uint8_t> bytes_;
};

// The rotation as a loop over destination pixels, one routine call per pixel.
void PlainRotate(const RECT& box, CDblPoint centre, PackedColour fill, double degrees, int32_t mode,
                 POINT offset, const CPixelBufferView& source, CPixelBufferView& destination) {
    // The two modes turn degrees into radians by different expressions, which can differ in the
    // last bit. The results are compared byte for byte, so the two forms must not be merged into
    // one.
    const double angle =
        mode == 0 ? degrees * 2 * std::numbers::pi / 360 : degrees * 0.017453292519943295;
    // cos(90 degrees) comes out near 6e-17, not 0. Without snapping, a quarter turn could put a
    // position a hair below 0 and give the fill colour in place of an edge pixel. The angle 1e-12
    // in the test has a sine of about 1.7e-14, so it becomes no rotation at all, while 89.99999
    // keeps its cosine of about 1.7e-7.
    auto snapped = [](double v) { return std::fabs(v) < 1e-10 ? 0.0 : v; };
    const double c = snapped(std::cos(angle));
    const double s = snapped(std::sin(angle));
    for (LONG i = 0; i < destination.nHeight; ++i) {
        for (LONG j = 0; j < destination.nWidth; ++j) {
            const double px = static_cast<double>(j) + box.left;
            const double py = static_cast<double>(i) + box.top;
            // The destination pixel, moved into box coordinates, is turned about the centre to
            // find where it comes from in the source. The offset enters crossed: its y shifts the
            // source x and its x shifts the source y. With {1, -2} the source position moves by +2
            // in x and -1 in y.
            const double x = centre.x - offset.y + c * (px - centre.x) - s * (py - centre.y);
            const double y = centre.y - offset.x + s * (px - centre.x) + c * (py - centre.y);
            const POINT to{j, i};
            // The test is made on the unrounded position, so -0.1 is outside and gets the fill
            // although truncation would have turned it into 0.
            if (!(x >= 0 && x < source.nWidth && y >= 0 && y < source.nHeight)) {
                StorePixel(destination, destination.pPixelAtPoint(&to), fill);
            } else if (mode == 0) {
                // Mode 0 truncates and does not round to the nearest pixel: a position of 2.9
                // reads column 2.
                CopyPixel({static_cast<LONG>(x), static_cast<LONG>(y)}, to, source, destination);
            } else {
                // The corners come from floor and ceil, so a whole position such as 3.0 has both
                // corners at 3, while 3.25 uses 3 and 4. PlainResample picks its corners
                // differently.
                const auto fx = static_cast<LONG>(std::floor(x));
                const auto fy = static_cast<LONG>(std::floor(y));
                const auto ex = static_cast<LONG>(std::ceil(x));
                const auto ey = static_cast<LONG>(std::ceil(y));
                SampleBilinear(source, destination, x, y, to, {fx, fy}, {ex, fy}, {fx, ey},
                               {ex, ey});
            }
        }
    }
}

void PlainResample(const CPixelBufferView& source, CPixelBufferView& destination) {
    // Positions are computed as index times step, not by adding the step repeatedly, so no
    // rounding error builds up along a row. Doubling 9 columns to 18 gives a step of 0.5.
    const double stepX = static_cast<double>(source.nWidth) / destination.nWidth;
    const double stepY = static_cast<double>(source.nHeight) / destination.nHeight;
    for (LONG i = 0; i < destination.nHeight; ++i) {
        const double y = i * stepY;
        const auto y0 = static_cast<LONG>(y);
        const LONG y1 = std::min(y0 + 1, source.nHeight - 1);
        for (LONG j = 0; j < destination.nWidth; ++j) {
            const double x = j * stepX;
            const auto x0 = static_cast<LONG>(x);
            // The right neighbour is held to the last column. In the 9 to 18 case column 17 maps
            // to 8.5, whose neighbours would be 8 and 9; 9 does not exist, so both become 8.
            const LONG x1 = std::min(x0 + 1, source.nWidth - 1);
            SampleBilinear(source, destination, x, y, {j, i}, {x0, y0}, {x1, y0}, {x0, y1},
                           {x1, y1});
        }
    }
}

TEST(EffectsFastPaths, RotationMatchesThePerPixelLoop) {
    // A fixed seed gives the same pixels on each run, so a failure can be repeated. The generator
    // is shared by the whole test: inserting a case changes the random bytes of the cases after
    // it.
    std::mt19937 random(139);
    const struct { int32_t width, height; } sizes[] = {{1, 1}, {1, 6}, {7, 1}, {13, 9}, {40, 33}};
    const double angles[] = {0, 90, 180, 270, -90, 450, 30, -45.5, 1e-12, 89.99999};
    for (const auto size : sizes) {
        for (const Layout from : kLayouts) {
            for (const Layout to : kLayouts) {
                const RandomView source(size.width, size.height, from, random);
                for (const double degrees : angles) {
                    for (const int32_t mode : {0, 1}) {
                        // Three kinds of centre: the middle of the pixel grid, the top left
                        // corner, and a point off the grid that gives fractional positions even
                        // for quarter turns.
                        const CDblPoint centres[] = {{static_cast<float>(size.width - 1) / 2.0f,
                                                      static_cast<float>(size.height - 1) / 2.0f},
                                                     {0, 0},
                                                     {size.width / 3.0 + 0.25, size.height * 0.7}};
                        for (const CDblPoint centre : centres) {
                            const RECT whole{0, 0, size.width, size.height};
                            RECT bounds{};
                            ASSERT_EQ(nRotatedBounds(&whole, &bounds, degrees, centre), 0);
                            // Besides the picture's own rectangle and the bounds of the rotated
                            // picture, a box starting left of the picture checks that box.left and
                            // box.top are taken into account. The bounds can come out empty, and
                            // then there is nothing to compare.
                            for (const RECT box : {whole, bounds, RECT{-2, 3, size.width + 1, 5}}) {
                                if (box.right <= box.left || box.bottom <= box.top) continue;
                                SCOPED_TRACE(testing::Message()
                                             << size.width << "x" << size.height << " " << from.bits
                                             << "/" << from.alpha << " to " << to.bits << "/"
                                             << to.alpha << " angle " << degrees << " mode " << mode
                                             << " centre " << centre.x << "," << centre.y << " box "
                                             << box.left << "," << box.top);
                                const PackedColour fill{1, 2, 3, 4};
                                // The plain loop applies the offset in both modes, but mode 0 is
                                // compared at {0, 0} alone. The unequal values for mode 1 would
                                // show x and y being exchanged.
                                const POINT offset = mode == 0 ? POINT{0, 0} : POINT{1, -2};
                                RandomView fast(box.right - box.left, box.bottom - box.top, to,
                                                random);
                                // The copy is taken before either rotation runs, so both start
                                // from identical random bytes. Padding or spare bytes that one of
                                // them changes then show up in the comparison of the whole
                                // buffers.
                                RandomView plain(fast);
                                ASSERT_EQ(nRotatePixels(&box, centre, &fill, degrees, mode, offset,
                                                        &source.view, &fast.view),
                                          0);
                                PlainRotate(box, centre, fill, degrees, mode, offset, source.view,
                                            plain.view);
                                ASSERT_EQ(fast.Bytes(), plain.Bytes());
                            }
                        }
                    }
                }
            }
        }
    }
}

// Mirrors as row swaps and reversals: every pixel lands on its mirror image, padding and the
// spare byte of 32-bit pixels included in what must not move.
TEST(EffectsFastPaths, MirrorsMoveEveryPixelToItsImage) {
    std::mt19937 random(6139);
    const struct {
        int32_t width, height;
    } sizes[] = {{1, 1}, {1, 4}, {5, 1}, {3, 3}, {4, 6}, {7, 5}};
    for (const auto size : sizes) {
        for (const Layout layout : kLayouts) {
            // Kind 1 mirrors top to bottom, 2 left to right and 3 both ways. Kinds 0 and 9 are
            // expected to return 0 and leave the picture unchanged.
            for (const int32_t kind : {0, 1, 2, 3, 9}) {
                SCOPED_TRACE(testing::Message() << size.width << "x" << size.height << " "
                                                << layout.bits << " kind " << kind);
                RandomView view(size.width, size.height, layout, random);
                const RandomView before(view);
                ASSERT_EQ(nFlipPixels(&view.view, kind), 0);
                RandomView expected(before);
                const int64_t bytes = layout.bits / 8;
                for (LONG y = 0; y < size.height; ++y) {
                    for (LONG x = 0; x < size.width; ++x) {
                        const bool flipY = kind == 1 || kind == 3;
                        const bool flipX = kind == 2 || kind == 3;
                        const POINT from{flipX ? size.width - 1 - x : x,
                                         flipY ? size.height - 1 - y : y};
                        const POINT to{x, y};
                        // Pixels are read from the untouched copy, since an image built in place
                        // would overwrite pixels still to be read. Whole pixels are copied, so at
                        // 32 bits the fourth byte travels with its pixel, with or without alpha;
                        // the row padding stays where it is.
                        std::memcpy(expected.view.pPixelAtPoint(&to),
                                    before.view.pPixelAtPoint(&from), static_cast<size_t>(bytes));
                    }
                }
                ASSERT_EQ(view.Bytes(), expected.Bytes());
            }
        }
    }
}

TEST(EffectsFastPaths, ResamplingMatchesThePerPixelLoop) {
    std::mt19937 random(154);
    // The cases cover one-pixel sources, exact doubling, strong shrinking, a single row, and steps
    // close to 1 (64 to 63 and 48 to 49), where positions drift slowly across the pixel grid.
    const struct {
        int32_t width, height, toWidth, toHeight;
    } cases[] = {{1, 1, 1, 1},   {1, 1, 5, 3},  {9, 7, 18, 14},
                 {33, 20, 7, 9}, {5, 1, 13, 2}, {64, 48, 63, 49}};
    for (const auto k : cases) {
        for (const Layout from : kLayouts) {
            for (const Layout to : kLayouts) {
                SCOPED_TRACE(testing::Message()
                             << k.width << "x" << k.height << " to " << k.toWidth << "x"
                             << k.toHeight << " " << from.bits << "/" << from.alpha << " to "
                             << to.bits << "/" << to.alpha);
                const RandomView source(k.width, k.height, from, random);
                RandomView fast(k.toWidth, k.toHeight, to, random);
                RandomView plain(fast);
                ResampleBilinear(source.view, fast.view);
                PlainResample(source.view, plain.view);
                ASSERT_EQ(fast.Bytes(), plain.Bytes());
            }
        }
    }
}

// The box blur as one line at a time, a division per sample.
void PlainBlurLine(const uint8_t* in, uint8_t* out, int64_t count, int64_t step, int64_t left,
                   int64_t right) {
    // The window of sample k is [k - left, k + right - 1], so it holds left + right samples. The
    // buffers must not overlap, because input samples are still read after the output at their
    // position has been written.
    const int64_t divisor = left + right;
    const int64_t first = in[0];
    const int64_t last = in[(count - 1) * step];
    const int64_t reach = std::min(right, count);
    // The starting sum belongs to k = 0: the first sample stands in for the positions before the
    // line. For 10 40 70 with left 1 and right 2 it is 2 x 10 + 40 = 60, giving 20. Reach is held
    // to the count so that short lines are not read past their end; the missing samples are made
    // up with the first one.
    int64_t sum = (divisor - reach + 1) * first;
    for (int64_t k = 1; k < reach; ++k)
        sum += in[k * step];
    for (int64_t k = 0; k < count; ++k) {
        out[k * step] = static_cast<uint8_t>(sum / divisor);
        // Sliding the window drops the sample at k - left and adds the one at k + right, with the
        // end samples repeated outside the line. In the same example 60 - 10 + 70 = 120 gives 40,
        // then 120 - 10 + 70 = 180 gives 60.
        sum -= k < left ? first : in[(k - left) * step];
        sum += k + right < count ? in[(k + right) * step] : last;
    }
}

void PlainBoxBlur(CPixelBufferView& view, int32_t sizeX, int32_t sizeY) {
    const int64_t bytes = nBytesPerPixel(view);
    const int64_t rowBytes = view.nRowBytes();
    auto forEachPixel = [&view](auto visit) {
        for (int32_t row = 0; row < view.nHeight; ++row)
            for (int32_t column = 0; column < view.nWidth; ++column)
                visit(view.pPixelAt(row, column));
    };
    // Colours are weighted by alpha before the blur so that transparent pixels do not bleed their
    // colour into neighbours. The result is truncated: 200 at alpha 128 becomes 100.
    if (view.bHasAlpha != 0) {
        forEachPixel([](uint8_t* p) {
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(p[c] * (p[3] / 255.0));
        });
    }
    std::vector<uint8_t> scratch(static_cast<size_t>(rowBytes * view.nHeight) + 1);
    // Each run reads one buffer and writes the other, then current flips to the one just written.
    uint8_t* buffers[2] = {view.pData, scratch.data()};
    int current = 0;
    int64_t window[2][2];  // left, right per direction
    const int32_t sizes[2] = {sizeX, sizeY};
    for (int d = 0; d < 2; ++d) {
        // An odd size is centred: 5 gives left 2 and right 3, the window [k - 2, k + 2]. An even
        // size starts off centre: 6 gives 2 and 4, the window [k - 2, k + 3].
        window[d][0] = sizes[d] % 2 != 0 ? (sizes[d] - 1) / 2 : sizes[d] / 2 - 1;
        window[d][1] = sizes[d] - window[d][0];
    }
    for (int pass = 0; pass < 3; ++pass) {
        for (int d = 0; d < 2; ++d) {
            // For even sizes the second pass leans the other way and the third is one sample wider
            // and centred, so the picture does not drift sideways. Size 6 goes from [k - 2, k + 3]
            // to [k - 3, k + 2] and then [k - 3, k + 3], with divisors 6, 6 and 7.
            if (sizes[d] % 2 == 0 && pass == 1) {
                ++window[d][0];
                --window[d][1];
            } else if (sizes[d] % 2 == 0 && pass == 2) {
                ++window[d][1];
            }
            if (sizes[d] == 0) continue;
            const bool horizontal = d == 0;
            const int64_t lines = horizontal ? view.nHeight : view.nWidth;
            const int64_t count = horizontal ? view.nWidth : view.nHeight;
            for (int64_t line = 0; line < lines && count > 0; ++line) {
                const int64_t start = horizontal ? line * rowBytes : line * bytes;
                // Each byte of a pixel is blurred as a channel of its own, alpha included.
                for (int64_t byte = 0; byte < bytes; ++byte) {
                    PlainBlurLine(buffers[current] + start + byte,
                                  buffers[1 - current] + start + byte, count,
                                  horizontal ? bytes : rowBytes, window[d][0], window[d][1]);
                }
            }
            current = 1 - current;
        }
    }
    // With both sizes in use there are six runs and the result ends in the view. With one size 0
    // there are three, so it ends in the scratch buffer and is copied back without touching the
    // row padding.
    if (current == 1) {
        for (int32_t row = 0; row < view.nHeight; ++row)
            std::memcpy(view.pPixelAt(row, 0), scratch.data() + row * rowBytes,
                        static_cast<size_t>(view.nWidth * bytes));
    }
    if (view.bHasAlpha != 0) {
        forEachPixel([](uint8_t* p) {
            // The alpha here is the blurred one. At 0 there is nothing to divide by, so the colour
            // is cleared; otherwise the weighting is undone, and truncation can cost a step: 100
            // at alpha 128 returns as 199, not 200.
            if (p[3] == 0) {
                p[0] = p[1] = p[2] = 0;
                return;
            }
            for (int c = 0; c < 3; ++c)
                p[c] = static_cast<uint8_t>(std::min(p[c] / (p[3] / 255.0), 255.0));
        });
    }
}

// The pixel bytes of a view, row padding left out.
std::vector<uint8_t> PixelBytes(const CPixelBufferView& view) {
    std::vector<uint8_t> out;
    const auto rowBytes = static_cast<size_t>(view.nWidth * nBytesPerPixel(view));
    for (int32_t row = 0; row < view.nHeight; ++row)
        out.insert(out.end(), view.pPixelAt(row, 0), view.pPixelAt(row, 0) + rowBytes);
    return out;
}

TEST(EffectsFastPaths, BoxBlurMatchesTheLineByLineBlur) {
    std::mt19937 random(5);
    // The cases include a window wider than the picture (40 over 31 columns), even and odd sizes,
    // and a size of 0 in either direction, which leaves that direction out.
    const struct {
        int32_t width, height, sizeX, sizeY;
    } cases[] = {{1, 1, 3, 3},   {1, 9, 2, 5},   {9, 1, 4, 0},   {17, 13, 9, 9},
                 {31, 7, 40, 2}, {12, 30, 0, 7}, {64, 40, 6, 11}};
    for (const auto k : cases) {
        for (const Layout layout : kLayouts) {
            SCOPED_TRACE(testing::Message()
                         << k.width << "x" << k.height << " sizes " << k.sizeX << "," << k.sizeY
                         << " " << layout.bits << "/" << layout.alpha);
            RandomView fast(k.width, k.height, layout, random);
            RandomView plain(fast);
            ASSERT_TRUE(bBoxBlurView(fast.view, k.sizeX, k.sizeY));
            PlainBoxBlur(plain.view, k.sizeX, k.sizeY);
            // Unlike the rotation test, this compares pixel bytes without the row padding, so it
            // makes no demand on what the blur leaves there.
            ASSERT_EQ(PixelBytes(fast.view), PixelBytes(plain.view));
        }
    }
}

// Every dividend a box sum can reach (255 x the divisor) for the small divisors, and for large
// ones up to the limit of the multiply; a wrong quotient anywhere shows.
TEST(EffectsFastPaths, ReciprocalDividesExactly) {
    std::vector<uint32_t> divisors;
    for (uint32_t d = 1; d <= 400; ++d)
        divisors.push_back(d);
    // These larger divisors sit on and beside powers of two and round numbers, where a rounded
    // reciprocal is most likely to be off by one.
    for (uint32_t d : {1023u, 1024u, 1025u, 4097u, 9999u, 10000u, 10001u, 65535u, 65537u})
        divisors.push_back(d);
    for (const uint32_t d : divisors) {
        const CReciprocal reciprocal(d);
        for (uint64_t n = 0; n <= uint64_t{255} * d; ++n)
            ASSERT_EQ(reciprocal.nDivide(n), n / d) << n << " / " << d;
    }
    // Near the top of the dividends the multiply is meant for.
    for (const uint32_t d : {3u, 255u, 10001u, 1u << 29, (1u << 30) - 1}) {
        const CReciprocal reciprocal(d);
        // The last 5000 dividends below the limit are tried, since an error in the reciprocal
        // grows with the dividend. The limit itself is excluded.
        for (uint64_t n = CReciprocal::kDividendLimit - 5000; n < CReciprocal::kDividendLimit; ++n)
            ASSERT_EQ(reciprocal.nDivide(n), n / d) << n << " / " << d;
    }
}

}  // namespace
