// Library pictures drawn by the image's own display-mode drawing: colour keys, mirroring and
// strip frames reach the picture layer.
#include <gtest/gtest.h>

#include "display_test_support.h"
#include "picture_test_support.h"

namespace {

// A library picture of a 24-bit row of letters.
PicturePtr LetterPicture(const std::string& row) {
    PicturePtr picture(pNewLibraryPicture(nullptr));
    std::vector<uint8_t> pixels;
    for (char letter : row) {
        const COLORREF colour = LetterColour(letter);
        // COLORREF keeps red in its low byte, so the channels are taken out one by one and stored
        // blue first, as a 24-bit DIB row has them.
        pixels.insert(pixels.end(), {GetBValue(colour), GetGValue(colour), GetRValue(colour)});
    }
    const SIZE size{static_cast<LONG>(row.size()), 1};
    if (!picture->bSetPixels(pixels.data(), 1, &size, -1, 0, nullptr)) return nullptr;
    return picture;
}

// Reads the top row back as letters, so that a mismatch prints as a readable string; black pixels
// come out as dots.
std::string ContextRow(IDrawContext* context, int32_t width) {
    std::string row;
    for (int32_t x = 0; x < width; ++x)
        row += ColourLetter(PixelAt(context, x, 0));
    return row;
}

TEST(LibraryPictureByMode, KeysMirrorsAndFrames) {
    struct STCase {
        const char* name;
        std::string pixels;
        uint32_t flags;
        int32_t transparency;
        bool mirrorX;
        int32_t columns, frame;
        std::string expected;  // on black
    };
    // With flags 1 the row keeps its size and the rest of the six pixels stays black; with flags 3
    // the two pixels of "MR" cover three each. Transparency 2 leaves magenta out, while a 24-bit
    // picture has no transparency of its own, so there the M stays. Two columns cut "RGBW" into
    // "RG" and "BW", and frame 2, counted from 1, is "BW".
    const STCase cases[] = {
        {"magenta keyed", "RMG", 1, 2, false, 1, 1, "R.G..."},
        {"own transparency: none", "RMG", 1, CDrawParams::kTransparencyImage, false, 1, 1,
         "RMG..."},
        {"mirrored", "RGB", 1, 1, true, 1, 1, "BGR..."},
        {"second frame of two", "RGBW", 1, 1, false, 2, 2, "BW...."},
        {"stretched and keyed", "MR", 3, 2, false, 1, 1, "...RRR"},
    };
    for (const STCase& c : cases) {
        PicturePtr picture = LetterPicture(c.pixels);
        ContextPtr context = MakeBitmapContext(6, 1);
        ASSERT_TRUE(picture && context) << c.name;
        CDrawParams params;
        params.SetDisplayFlags(c.flags);
        params.SetTransparencyMode(c.transparency);
        params.SetMirrorX(c.mirrorX);
        params.SetFrameGrid(c.columns, 1);
        params.nSetCurrentFrame(c.frame);
        const CIntRect target(0, 0, 6, 1);
        context->PaintImageInt(picture.get(), &params, &target);
        EXPECT_EQ(ContextRow(context.get(), 6), c.expected) << c.name;
    }
}

}  // namespace
