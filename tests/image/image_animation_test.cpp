// Frame orders, intervals with the slow factor, named parameters as numbers and VM values,
// type names and captions, the parameter block, and the animation driving another owner's
// image through its draw parameters.
#include "image/image_animation.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "draw/model/draw_params.h"
#include "foundation/message_texts.h"
#include "foundation/xstring.h"
#include "image/image_facade.h"
#include "image/library/image_library.h"
#include "library_test_support.h"
#include "platform/win32/gdi.h"
#include "platform/win32/standin_screen.h"
#include "platform/win32/user.h"
#include "platform/win32/window_timers.h"
#include "vm/vm_value.h"

namespace {

// One row of the table: the settings given to a fresh animation and the frames it should show. The
// length of shown also sets how many steps are run, so a row has to list enough frames to reach
// past its wrap, turn or end.
struct OrderCase {
    const char* name;
    int frames;
    bool loop, reverse, twoWays;
    std::vector<int> shown;  // the first frame, then one per bAdvance; 0 where it answers false
};

// The first entry is read before any step, so a count of 7 means six calls to bAdvance. It keeps
// calling after a false answer, so two trailing zeros show that a finished animation stays
// finished.
std::vector<int> Shown(CImageAnimation& animation, size_t steps) {
    std::vector<int> shown{animation.nGetCurrentFrame()};
    while (shown.size() < steps)
        shown.push_back(animation.bAdvance() ? animation.nGetCurrentFrame() : 0);
    return shown;
}

TEST(ImageAnimation, FrameOrders) {
    // In two-ways order the turning frames are shown once: three frames repeat as 1 2 3 2, a cycle
    // of four steps and not six. With loop off, that order still runs back to frame 1 before
    // bAdvance answers false. A single looping frame answers true and stays on 1.
    const std::vector<OrderCase> cases{
        {"loop", 4, true, false, false, {1, 2, 3, 4, 1, 2, 3}},
        {"reverse loop", 4, true, true, false, {4, 3, 2, 1, 4, 3}},
        {"two-ways loop", 3, true, false, true, {1, 2, 3, 2, 1, 2, 3, 2}},
        {"two-ways reverse", 3, true, true, true, {3, 2, 1, 2, 3, 2, 1}},
        {"loop off", 4, false, false, false, {1, 2, 3, 4, 0, 0}},
        {"two-ways loop off", 3, false, false, true, {1, 2, 3, 2, 1, 0}},
        {"one frame", 1, true, false, false, {1, 1, 1}},
    };
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        CImageAnimation animation;
        // Shown reads the first frame before advancing, so the reverse rows expect these setters
        // alone to place the animation on its last frame, 4 or 3.
        animation.SetLoop(c.loop);
        animation.SetReverse(c.reverse);
        animation.SetTwoWays(c.twoWays);
        animation.SetFrameCount(c.frames);
        EXPECT_EQ(Shown(animation, c.shown.size()), c.shown);
    }
}

TEST(ImageAnimation, EndTest) {
    CImageAnimation animation;
    // A fresh animation has one frame, which counts as being at the end even though looping is on
    // by default.
    EXPECT_FALSE(animation.bIsAnimated());
    EXPECT_TRUE(animation.bIsAtEnd());
    animation.SetLoop(false);
    animation.SetTwoWays(true);
    animation.SetFrameCount(3);
    std::vector<bool> atEnd;
    for (int i = 0; i < 5; ++i) {
        // The end is sampled before the step, so entry i describes the frame on show and not the
        // result of the advance that follows.
        atEnd.push_back(animation.bIsAtEnd());
        animation.bAdvance();
    }
    // 1 2 3 (the turn, not the end) 2 1: only the last frame of the way back ends it.
    EXPECT_EQ(atEnd, (std::vector<bool>{false, false, false, false, true}));
    // Nothing has moved since the last sample, yet the end is gone: it follows from the current
    // loop setting and is not remembered.
    animation.SetLoop(true);
    EXPECT_FALSE(animation.bIsAtEnd());
}

TEST(ImageAnimation, DurationsReachEveryRecord) {
    CImageAnimation animation;
    EXPECT_EQ(animation.nGetInterval(), 300u);
    animation.SetFrameCount(5);
    // The duration set here goes to the records that already exist, not just to the default for
    // later ones, and leaves their colour alone. Parameter 3 below takes the same path.
    animation.SetDuration(50);
    ASSERT_EQ(animation.rGetFrames().size(), 5u);
    for (const auto& frame : animation.rGetFrames()) {
        EXPECT_EQ(frame.duration, 50u);
        EXPECT_EQ(frame.colour, 0xFF00FFu);
    }
    animation.SetParameterValue(3, 250);
    EXPECT_EQ(animation.nGetDefaultDuration(), 250u);
    EXPECT_EQ(animation.rGetFrames().back().duration, 250u);
    // Records are indexed from 0 while frames are numbered from 1, so record 1 belongs to frame 2.
    // After one advance its own 40 is the interval, ahead of the default of 250.
    animation.pGetFrame(1)->duration = 40;
    animation.bAdvance();
    EXPECT_EQ(animation.nGetInterval(), 40u);
    // Setting images Y or images X recomputes the frame count as their product: 4 x 2 = 8 replaces
    // the 5 set earlier.
    animation.SetTypeParameter(1, 2);
    animation.SetTypeParameter(0, 4);
    EXPECT_EQ(animation.nGetFrameCount(), 8);
}

class AnimationWindow : public ::testing::Test {
protected:
    void SetUp() override {
        const RECT frame{0, 0, 20, 20};
        window = QxCreateStandInWindow(&frame, &frame);
        // A fatal failure here skips the test body, but GoogleTest still runs TearDown.
        ASSERT_NE(window, nullptr);
    }
    void TearDown() override { DestroyWindow(window); }
    HWND window = nullptr;
};

TEST_F(AnimationWindow, SlowFactorMultipliesTheIntervalAndSaturates) {
    CImageAnimation animation;
    EXPECT_EQ(animation.Start(window, 5, 0), 0u);  // one frame: no timer
    // With no arrays and a size of 0, the call just answers how many timers the window has.
    EXPECT_EQ(QxGetWindowTimers(window, nullptr, nullptr, 0), 0);
    animation.SetDefaultDuration(100);
    animation.SetFrameCount(3);
    // The factor is stored as the property's handle value itself, not as a pointer to a number. It
    // is in place before Start, so the timer is set to 100 x 3 = 300.
    ASSERT_TRUE(SetPropW(window, u"QXSlowFactor", reinterpret_cast<HANDLE>(3)));
    ASSERT_EQ(animation.Start(window, 5, 0), 5u);
    UINT_PTR id = 0;
    UINT interval = 0;
    ASSERT_EQ(QxGetWindowTimers(window, &id, &interval, 1), 1);
    EXPECT_EQ(id, 5u);
    EXPECT_EQ(interval, 300u);
    // 100 x 0x40000000 is 0x1900000000, whose low 32 bits are 0, so plain 32-bit arithmetic would
    // wrap to a zero interval. The result is held at 0x7FFFFFFF instead, the longest time a Win32
    // timer takes.
    animation.SetSlowFactor(0x40000000);
    EXPECT_EQ(animation.nGetInterval(), 0x7FFFFFFFu);
    // A factor of 0 is raised to 1, as multiplying by it would give an interval of 0.
    animation.SetSlowFactor(0);
    EXPECT_EQ(animation.nGetSlowFactor(), 1);
    // Stop removes the window property along with the timer, so the factor does not carry over to
    // a later animation on the same window. Without the property the factor reads as 1.
    animation.Stop();
    EXPECT_EQ(QxGetWindowTimers(window, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetPropW(window, u"QXSlowFactor"), nullptr);
    EXPECT_EQ(animation.nGetSlowFactor(), 1);
}

TEST(ImageAnimation, ParametersByNameInBothLanguages) {
    // French and English names lead to the same index whatever their case, accented letters
    // included. Unknown and empty names give -1; Step is among them because the step is reached by
    // position and has no entry in this table.
    const std::vector<std::pair<std::u16string_view, int>> names{
        {u"durée", 3},        {u"DURÉE", 3},       {u"Duration", 3},
        {u"boucle", 0},       {u"LOOP", 0},        {u"Inverse", 1},
        {u"two-ways", 2},     {u"AllerRetour", 2}, {u"NumberOfImagesY", 5},
        {u"nombreimagex", 4}, {u"Step", -1},       {u"", -1},
    };
    for (const auto& [name, index] : names)
        EXPECT_EQ(CImageAnimation::nFindParameter(name), index);
    CImageAnimation animation;
    int32_t value = -1;
    // The named parameters run from 0 to 5, so 6 is the first index past them. The getter reports
    // that with false, while the setter has no result and leaves the animation as it was.
    EXPECT_FALSE(animation.bGetParameterValue(6, &value));
    animation.SetParameterValue(6, 9);  // ignored
    animation.SetParameterValue(1, 1);
    ASSERT_TRUE(animation.bGetParameterValue(1, &value));
    EXPECT_EQ(value, 1);
}

TEST(ImageAnimation, TargetGridAndFrameOnTheDrawParameters) {
    CImageAnimation animation;
    // The positions are images X, images Y, step and first offset. Three images with a step of 2
    // need 6 columns; the second image, after an offset of 1, is at 1 + 1 x 2 = 3 counted from 0,
    // which Target gives as frame 4.
    animation.SetTypeParameter(0, 3);
    animation.SetTypeParameter(2, 2);
    animation.SetTypeParameter(3, 1);
    animation.bAdvance();
    ASSERT_EQ(animation.nGetCurrentFrame(), 2);
    const CImageAnimation::Target target = animation.GetTarget();
    EXPECT_EQ(target.columns, 6);
    EXPECT_EQ(target.rows, 1);
    EXPECT_EQ(target.frame, 4);
    // The same on real draw parameters; the grid resets their frame before it is set.
    CDrawParams params;
    // A leftover frame outside the new grid, so that the 3 expected below can only come from
    // UpdateTarget.
    params.nSetCurrentFrame(9);
    animation.UpdateTarget(&params);
    EXPECT_EQ(params.nGetFrameColumns(), 6);
    EXPECT_EQ(params.nGetFrameRows(), 1);
    EXPECT_EQ(params.nGetCurrentFrame(), 3);  // 0-based: frame 4
}

TEST(ImageAnimation, ParametersAsVmValues) {
    CImageAnimation animation;
    animation.SetFrameCount(3);
    CVMValue value;
    value.SetInt32(250);
    animation.SetParameterValue(3, value);
    EXPECT_EQ(animation.nGetDefaultDuration(), 250u);
    EXPECT_EQ(animation.rGetFrames().back().duration, 250u);
    // Loop is on by default, so a false reading shows that the boolean was taken.
    value.SetBoolean(0);
    animation.SetParameterValue(0, value);
    EXPECT_FALSE(animation.bGetLoop());
    // A value without a 32-bit word (a double) leaves the field alone.
    value.SetDouble(1.0);
    animation.SetParameterValue(0, value);
    animation.SetParameterValue(3, value);
    EXPECT_FALSE(animation.bGetLoop());
    EXPECT_EQ(animation.nGetDefaultDuration(), 250u);
    // Type parameters take integers: images X 4 with images Y 2 make 8 frames.
    value.SetInt32(2);
    animation.SetParameterValue(5, value);
    value.SetInt32(4);
    animation.SetParameterValue(4, value);
    EXPECT_EQ(animation.nGetFrameCount(), 8);
    animation.SetParameterValue(6, value);  // past the tables: ignored

    // Expected type and value for one index: the flags come back as booleans, the duration and
    // image counts as 32-bit integers, and an index outside the table as no type.
    struct Read {
        int32_t index;
        EVMType type;
        int32_t value;
    };
    for (const Read& read : {Read{0, kVMBoolean, 0}, Read{2, kVMBoolean, 0}, Read{3, kVMInt32, 250},
                             Read{4, kVMInt32, 4}, Read{5, kVMInt32, 2}, Read{6, kVMTypeNone, 0},
                             Read{-1, kVMTypeNone, 0}}) {
        CVMValue out;
        // The value starts as an integer, so finding no type afterwards shows that a bad index
        // empties it and does not leave the old content behind.
        out.SetInt32(77);
        animation.GetParameterValue(out, read.index);
        EXPECT_EQ(out.eGetType(), read.type) << read.index;
        int32_t integer = -1;
        if (read.type != kVMTypeNone) {
            EXPECT_EQ(out.nGetInteger(&integer), 0);
            EXPECT_EQ(integer, read.value) << read.index;
        }
    }
    // Only level 0 has a common table; step and first offset only by position.
    CVMValue out;
    EXPECT_EQ(animation.GetParameterValueAt(out, 1, 0).eGetType(), kVMTypeNone);
    value.SetInt32(3);
    animation.SetTypeParameter(2, value);
    animation.GetTypeParameter(out, 2);
    int32_t step = 0;
    EXPECT_EQ(out.nGetInteger(&step), 0);
    EXPECT_EQ(step, 3);
    EXPECT_EQ(animation.GetTypeParameter(out, 4).eGetType(), kVMTypeNone);
}

std::u16string Text(const CXString& text) {
    // Copying into a string makes the checks compare characters and not pointers. The text pointer
    // must not be null, so this also relies on an emptied CXString still giving a valid one.
    return text.pGetText();
}

TEST(ImageAnimation, TypeNamesAndCaptionsAreMessages) {
    // Follows the callback's contract: it returns the number of characters without the final zero,
    // or 0 when there is no message or no room. The size must exceed the length, since the zero
    // needs a place too: "Duration" needs 9.
    SetVMMessageCallback([](int32_t id, WCHAR* buffer, int32_t size) -> int32_t {
        const std::u16string text = id == 3348 ? u"Scrolling" : id == 3376 ? u"Duration" : u"";
        if (text.empty() || size <= int32_t(text.size())) return 0;
        text.copy(buffer, text.size());
        buffer[text.size()] = 0;
        return int32_t(text.size());
    });
    CXString text = u"old";
    EXPECT_TRUE(CImageAnimation::bGetTypeName(1, text));
    EXPECT_EQ(Text(text), u"Scrolling");
    EXPECT_TRUE(CImageAnimation::bGetTypeName(0, text));  // no such message: empty
    EXPECT_EQ(Text(text), u"");
    // False means that the index is outside the table; an index inside it answers true even when
    // its message is missing, with an empty text.
    EXPECT_FALSE(CImageAnimation::bGetTypeName(3, text));
    EXPECT_TRUE(CImageAnimation::bGetParameterCaption(3, text));
    EXPECT_EQ(Text(text), u"Duration");
    EXPECT_TRUE(CImageAnimation::bGetParameterCaption(5, text));
    EXPECT_EQ(Text(text), u"");
    EXPECT_FALSE(CImageAnimation::bGetParameterCaption(6, text));
    // The callback is set for the whole process, so it is taken away before other tests run.
    SetVMMessageCallback(nullptr);
}

TEST(ImageAnimation, TypesAndTargetKinds) {
    struct Case {
        int32_t type, kind;
        bool byId, compatible;
    };
    // The byId flag changes how the type number is read: type 1 goes with kind 3 as an index but
    // not as an id, and 3 is valid as an id yet past the end as an index.
    for (const Case& c :
         {Case{0, 8, false, true}, Case{0, 3, false, false}, Case{1, 3, false, true},
          Case{1, 8, false, true}, Case{2, 3, false, true}, Case{2, 8, false, false},
          Case{3, 3, false, false}, Case{3, 3, true, true}, Case{1, 8, true, true},
          Case{1, 3, true, false}, Case{4, 3, true, false}, Case{-1, 8, false, false}})
        EXPECT_EQ(CImageAnimation::bIsTypeCompatible(c.type, c.kind, c.byId), c.compatible)
            << c.type << " " << c.kind << " " << c.byId;
}

// Another owner's image, a strip of three 4 x 2 frames (red, green, blue) driven by the
// animation's own timer: Rearm shows each next frame and sets the timer again.
class AnimationTarget : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<uint32_t> pixels;
        // Eight pixels fill one 4 x 2 frame, so the three colours stack into a strip 4 wide and 6
        // high.
        for (uint32_t colour : {0xFF0000u, 0x00FF00u, 0x0000FFu})
            pixels.insert(pixels.end(), 8, colour);
        const Bytes bmp = EncodeBmp24(4, 6, pixels);
        image = library.pLoadFromMemoryItf(u"strip.bmp", bmp.data(), uint32_t(bmp.size()), nullptr);
        ASSERT_NE(image, nullptr);
        const RECT place{0, 0, 10, 10};
        window = QxCreateStandInWindow(&place, &place);
        ASSERT_NE(window, nullptr);
        // The display rectangle is the size of one frame, so a draw shows a single colour and an
        // invalidated rectangle should measure 4 x 2.
        const RECT display{0, 0, 4, 2};
        image->bSetDisplayRect(&display);
    }
    void TearDown() override {
        // The image may still be null if SetUp stopped early. It is released here, before the
        // library member that loaded it is destroyed.
        if (image != nullptr) image->Release();
        DestroyWindow(window);
    }
    // The colour drawn at the display rectangle, as 0x00BBGGRR.
    COLORREF Drawn() {
        HDC dc = GetDC(window);
        image->Draw(dc);
        const COLORREF colour = GetPixel(dc, 1, 1);
        ReleaseDC(window, dc);
        return colour;
    }
    CImageLibrary library;
    IImageFacade* image = nullptr;
    HWND window = nullptr;
};

TEST_F(AnimationTarget, RearmShowsTheNextFrameAndSetsTheTimerAgain) {
    // Rearm moves the image through its draw parameters, so the image needs some first. The test's
    // own reference is given back once they are handed over.
    CDrawParamsRef* params = library.pNewDrawParameters();
    image->SetDrawParametersFrom(params);
    params->Release();
    CImageAnimation animation;
    animation.SetTypeParameter(1, 3);  // images Y: three frames
    animation.SetDuration(40);
    animation.SetLoop(false);
    ASSERT_EQ(animation.Start(window, 7, 0), 7u);
    EXPECT_EQ(Drawn(), 0x0000FFu);  // red, the first frame
    // Drops rectangles collected so far, so that the count below covers Rearm alone.
    QxTakeInvalidatedRects(window, nullptr, 0);

    // One call advances, writes the frame to the image, invalidates its rectangle and sets timer 7
    // again. The 0 asks for the animation's own interval, here 40.
    EXPECT_EQ(animation.Rearm(7, image, 0), 1);
    EXPECT_EQ(animation.nGetCurrentFrame(), 2);
    EXPECT_EQ(Drawn(), 0x00FF00u);
    RECT invalidated[2]{};
    ASSERT_EQ(QxTakeInvalidatedRects(window, invalidated, 2), 1);
    EXPECT_EQ(invalidated[0].right, 4);
    EXPECT_EQ(invalidated[0].bottom, 2);
    UINT_PTR id = 0;
    UINT interval = 0;
    ASSERT_EQ(QxGetWindowTimers(window, &id, &interval, 1), 1);
    EXPECT_EQ(id, 7u);
    EXPECT_EQ(interval, 40u);

    EXPECT_EQ(animation.Rearm(7, image, 90), 1);  // an interval given
    EXPECT_EQ(Drawn(), 0xFF0000u);
    ASSERT_EQ(QxGetWindowTimers(window, nullptr, &interval, 1), 1);
    EXPECT_EQ(interval, 90u);
    // The end: no frame, no timer.
    EXPECT_EQ(animation.Rearm(7, image, 0), 1);
    EXPECT_EQ(animation.nGetCurrentFrame(), 3);
    EXPECT_EQ(QxGetWindowTimers(window, nullptr, nullptr, 0), 0);
}

TEST_F(AnimationTarget, OnTimerWithoutTargetOrParameters) {
    CImageAnimation animation;
    animation.SetFrameCount(3);
    // Without a target the timer message counts as handled, but the animation must not run on
    // unseen. An image without draw parameters is refused with false, and neither case invalidates
    // anything.
    EXPECT_TRUE(animation.OnTimer(window, nullptr));
    EXPECT_EQ(animation.nGetCurrentFrame(), 1);      // nothing advanced
    EXPECT_FALSE(animation.OnTimer(window, image));  // the image has no draw parameters
    EXPECT_EQ(QxTakeInvalidatedRects(window, nullptr, 0), 0);
}

// Writes each word low byte first whatever the host's byte order: 500 becomes F4 01 00 00.
std::vector<uint8_t> Words(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> bytes;
    for (uint32_t w : words)
        for (int s = 0; s < 32; s += 8)
            bytes.push_back(static_cast<uint8_t>(w >> s));
    return bytes;
}

TEST(ImageAnimation, ParameterBlockRoundTrip) {
    CImageAnimation fresh;
    // Each size counts its own word: 36 covers the nine words from itself to the end, and 20 the
    // five from itself to the duration. After the 20 come two-ways, loop, reverse and duration,
    // then images X and Y.
    EXPECT_EQ(fresh.WriteParameters(), Words({0, 36, 0, 20, 0, 1, 0, 300, 1, 1}));

    CImageAnimation read;
    // A later version's longer block: the extra words are skipped.
    const std::vector<uint8_t> longer = Words({0, 44, 0, 24, 1, 0, 1, 120, 99, 3, 2, 77, 88});
    // The 99 lies inside the inner size of 24, so images X and Y must be found from that size and
    // not straight after the duration. The 77 is within the outer 44, and the 88 lies beyond it.
    ASSERT_TRUE(read.bReadParameters(longer.data(), longer.size()));
    EXPECT_TRUE(read.bGetTwoWays());
    EXPECT_FALSE(read.bGetLoop());
    EXPECT_TRUE(read.bGetReverse());
    EXPECT_EQ(read.nGetDefaultDuration(), 120u);
    EXPECT_EQ(read.WriteParameters(), Words({0, 36, 0, 20, 1, 0, 1, 120, 3, 2}));
    EXPECT_EQ(read.nGetFrameCount(), 1);  // images X and Y are read as they are

    // Cut inside the duration: what came before is read, the rest keeps its value.
    CImageAnimation cut;
    std::vector<uint8_t> truncated = Words({0, 36, 0, 20, 1, 0, 0, 500});
    // The two bytes left of the duration, F4 01, would already read as 500 if padded with zeros.
    // Keeping 300 shows that a partial word is dropped whole.
    truncated.resize(truncated.size() - 2);
    EXPECT_FALSE(cut.bReadParameters(truncated.data(), truncated.size()));
    EXPECT_TRUE(cut.bGetTwoWays());
    EXPECT_FALSE(cut.bGetLoop());
    EXPECT_EQ(cut.nGetDefaultDuration(), 300u);

    // Sizes past the data are clamped to it.
    const std::vector<uint8_t> huge = Words({0, 0xFFFFFFF0, 0, 0xFFFFFFF0, 0, 1, 0, 70});
    CImageAnimation clamped;
    // The answer is false because the data stops before images X and Y, yet the four words ahead
    // of them are read, so the duration is 70. A false result therefore does not mean an unchanged
    // animation.
    EXPECT_FALSE(clamped.bReadParameters(huge.data(), huge.size()));
    EXPECT_EQ(clamped.nGetDefaultDuration(), 70u);
}

}  // namespace
