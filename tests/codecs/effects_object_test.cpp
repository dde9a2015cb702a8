// The effects object: counting, the explicit lock with single-pixel access, and how every
// operation behaves when the picture refuses its lock.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw/bitmap_effects.h"
#include "effects_test_picture.h"

namespace {

using EffectsPtr = std::unique_ptr<CBitmapEffects, EffectsRelease>;

// A new object starts with one reference, which is why AddRef answers 2. The test holds a plain
// pointer because its own last Release ends the object; an EffectsPtr would release it a second
// time.
TEST(EffectsObject, CountsReferencesAndNeedsAnOwner) {
    EXPECT_EQ(pNewBitmapEffects(nullptr), nullptr);
    CTestPicture picture(2, 2, 32, true);
    CBitmapEffects* effects = pNewBitmapEffects(&picture);
    ASSERT_NE(effects, nullptr);
    EXPECT_EQ(effects->AddRef(), 2);
    EXPECT_EQ(effects->Release(), 1);
    EXPECT_EQ(effects->Release(), 0);
}

TEST(EffectsObject, ExplicitLockBracketsPixelAccess) {
    CTestPicture picture(3, 2, 32, true);
    picture.Set(1, 0, PackedColour{1, 2, 3, 4});
    EffectsPtr effects(pNewBitmapEffects(&picture));
    const POINT point{1, 0};
    PackedColour colour{9, 9, 9, 9};

    // Unlocking without a lock is answered with false and does no harm: the object can still be
    // locked afterwards.
    EXPECT_FALSE(effects->Unlock());
    EXPECT_EQ(effects->nGetPixel(&point, &colour), 0);  // not locked
    CPixelBufferView* view = effects->pLock();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->nWidth, 3);
    EXPECT_EQ(picture.nLastMode(), 2);  // bottom-up rows
    // The lock does not nest. A second pLock answers null and takes no further lock on the
    // picture, so a single Unlock is enough to end it.
    EXPECT_EQ(effects->pLock(), nullptr);
    EXPECT_EQ(picture.nOpenLocks(), 1);

    EXPECT_EQ(effects->nGetPixel(&point, &colour), 1);
    EXPECT_EQ(colour, (PackedColour{1, 2, 3, 4}));
    const PackedColour written{10, 20, 30, 40};
    EXPECT_EQ(effects->SetPixelColour(&point, &written), 1);
    // One point just past each edge of the 3 x 2 picture, where columns 0 to 2 and rows 0 to 1 are
    // valid. Neither reading nor writing may touch memory there.
    const POINT outside[] = {{3, 0}, {0, 2}, {-1, 0}, {0, -1}};
    for (const POINT& p : outside) {
        EXPECT_EQ(effects->nGetPixel(&p, &colour), 0) << p.x << "," << p.y;
        EXPECT_EQ(effects->SetPixelColour(&p, &written), 0) << p.x << "," << p.y;
    }

    EXPECT_TRUE(effects->Unlock());
    EXPECT_FALSE(effects->Unlock());
    EXPECT_EQ(picture.nOpenLocks(), 0);
    // The write reaches the picture's own pixels, with all four channels, since the picture has
    // alpha.
    EXPECT_EQ(picture.At(1, 0), written);
}

TEST(EffectsObject, PixelsWithoutAlphaReadOpaqueAndKeepTheirFourthByte) {
    struct Case {
        int32_t bitsPerPixel;
        PackedColour read;
        PackedColour stored;
    };
    // Both kinds read as opaque. They differ in what is stored: three bytes per pixel have no
    // fourth to keep, so At gives 0, while the 32-bit picture still holds the 77 it was filled
    // with.
    const Case cases[] = {
        {24, {5, 6, 7, 255}, {50, 60, 70, 0}},
        {32, {5, 6, 7, 255}, {50, 60, 70, 77}},  // 32 bits without an alpha channel
    };
    for (const Case& c : cases) {
        CTestPicture picture(2, 2, c.bitsPerPixel, false);
        picture.Fill(PackedColour{5, 6, 7, 77});
        EffectsPtr effects(pNewBitmapEffects(&picture));
        ASSERT_NE(effects->pLock(), nullptr);
        const POINT point{0, 1};
        PackedColour colour{0, 0, 0, 0};
        EXPECT_EQ(effects->nGetPixel(&point, &colour), 1);
        EXPECT_EQ(colour, c.read) << c.bitsPerPixel;
        // The alpha of 1 must appear in neither picture: without an alpha channel a write changes
        // the three colour bytes and nothing else.
        const PackedColour written{50, 60, 70, 1};
        EXPECT_EQ(effects->SetPixelColour(&point, &written), 1);
        effects->Unlock();
        EXPECT_EQ(picture.At(0, 1), c.stored) << c.bitsPerPixel;
    }
}

TEST(EffectsObject, DestroyingTheObjectEndsItsLock) {
    CTestPicture picture(2, 2, 24, false);
    // A plain pointer lets the test choose the moment of the last Release and look at the picture
    // straight afterwards. The picture has to outlive the object, which unlocks it on the way out.
    CBitmapEffects* effects = pNewBitmapEffects(&picture);
    ASSERT_NE(effects->pLock(), nullptr);
    EXPECT_EQ(picture.nOpenLocks(), 1);
    effects->Release();
    EXPECT_EQ(picture.nOpenLocks(), 0);
}

// Every operation answers false (or nothing) when it cannot lock, and leaves no lock open.
TEST(EffectsObject, RefusedOrUnusableLocksChangeNothing) {
    const POINT seed{0, 0};
    const ColourValue red(0x0000FF);
    const PackedColour opaque{1, 2, 3, 255};
    const CIntRect rect(0, 0, 2, 2);
    struct Operation {
        std::string name;
        std::function<bool(CBitmapEffects&)> run;  // true when the operation did something
    };
    // Each entry turns its operation's own kind of answer into a bool: a pointer is compared with
    // null, and the dominant colour with kColourNotGiven. The lambdas refer to the locals above,
    // so the list must not outlive this test.
    const std::vector<Operation> operations = {
        {"pLock", [](CBitmapEffects& e) { return e.pLock() != nullptr; }},
        {"bMirror", [](CBitmapEffects& e) { return e.bMirror(3); }},
        {"bInvert", [](CBitmapEffects& e) { return e.bInvert(); }},
        {"bMultiplyAlpha", [](CBitmapEffects& e) { return e.bMultiplyAlpha(0.5); }},
        {"bPaintNearColor", [&](CBitmapEffects& e) { return e.bPaintNearColor(&red, 1, 0); }},
        {"bDiagonalShadow", [](CBitmapEffects& e) { return e.bDiagonalShadow(0, 1, 0); }},
        {"bDrawBorder", [&](CBitmapEffects& e) { return e.bDrawBorder(&opaque, 1, 0); }},
        {"bSetColor", [&](CBitmapEffects& e) { return e.bSetColor(red, false); }},
        {"bShiftHsl", [](CBitmapEffects& e) { return e.bShiftHsl(10, 10, 10); }},
        {"bFloodFill", [&](CBitmapEffects& e) { return e.bFloodFill(&seed, &red, nullptr); }},
        {"bBoxBlur", [](CBitmapEffects& e) { return e.bBoxBlur(3, 3); }},
        {"bRotateTiles",
         [&](CBitmapEffects& e) { return e.bRotateTiles(90, &opaque, 1, 1, nullptr, 1); }},
        {"nGetDominantColor",
         [](CBitmapEffects& e) { return e.nGetDominantColor() != ColourValue(kColourNotGiven); }},
        {"pCopyRect", [&](CBitmapEffects& e) { return e.pCopyRect(&rect, nullptr, nullptr); }},
        {"pCopy", [](CBitmapEffects& e) { return e.pCopy(0) != nullptr; }},
        {"pRotate",
         [&](CBitmapEffects& e) {
             return e.pRotate(30, &opaque, nullptr, nullptr, 1, 0) != nullptr;
         }},
    };
    struct Picture {
        std::string name;
        int32_t bitsPerPixel;
        bool refuse;
    };
    // Two ways to fail: the first picture gives no lock at all, while the other two can be locked
    // but have a depth the operations do not work on.
    const Picture pictures[] = {
        {"refused", 32, true}, {"8 bits", 8, false}, {"16 bits", 16, false}};
    for (const Picture& p : pictures) {
        // Each operation gets a fresh picture, so a change made by one cannot hide or cause a
        // failure in the next.
        for (const Operation& op : operations) {
            CTestPicture picture(2, 2, p.bitsPerPixel, p.bitsPerPixel == 32);
            // A pattern other than zero makes stray writes visible, row padding included:
            // inverting 0x5A, for example, would leave 0xA5.
            for (uint8_t& byte : picture.Bytes())
                byte = 0x5A;
            const std::vector<uint8_t> before = picture.Bytes();
            picture.Refuse(p.refuse);
            EffectsPtr effects(pNewBitmapEffects(&picture));
            EXPECT_FALSE(op.run(*effects)) << op.name << " on " << p.name;
            // For the 8-bit and 16-bit pictures this means that a lock taken before the depth was
            // turned down has to be given back.
            EXPECT_EQ(picture.nOpenLocks(), 0) << op.name << " on " << p.name;
            EXPECT_EQ(picture.Bytes(), before) << op.name << " on " << p.name;
        }
    }
}

}  // namespace
