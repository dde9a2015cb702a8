/*
 * Pins down how draw parameters behave in memory and as a serialized record. Two helpers describe
 * one set of values: FillRecordFields sets them through the setters, and RecordBytes builds the
 * bytes expected for them by hand, so a change to either needs the same change in the other.
 * Writing is compared with those bytes, and reading starts from them through ReadRecord, which
 * keeps the two directions independent. Further tests cover clamping, copying against assigning,
 * reference counts, and image parameters whose size field tells which fields are present.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/model/draw_params.h"
#include "draw/model/draw_params_record.h"
#include "draw/model/image_draw_params.h"
#include "foundation/serial_buffer.h"

namespace {

using Bytes = std::vector<BYTE>;

// Starts at 1 for the reference of its creator, so each further holder shows up as one more.
// Release lowers the count without deleting anything, which lets a test keep the provider on the
// stack and read nCount afterwards.
class CountingProvider : public IRenderProvider {
public:
    int32_t AddRef() override { return ++nCount; }
    int32_t Release() override { return --nCount; }
    CPicture* pGetSubstitute(IDrawContext*, CPicture*, const SIZE*, const CDblRect*) override {
        return nullptr;
    }
    int32_t nCount = 1;
};

// Every field of the record set away from its default. The display flags stay below 10 so
// that the unversioned form (which has no version word) reads them as flags.
void FillRecordFields(CDrawParams& p) {
    p.SetDisplayFlags(3);
    p.SetTransparencyMode(5);
    p.SetFrameGrid(3, 2);
    p.SetSourceInset(4);
    p.SetValue24(24);
    const POINT point = {-7, 9};
    p.SetPoint(&point);
    p.SetMirrorX(1);
    p.SetMirrorY(1);
    p.SetTransparentColour(0x123456);
    // Both factors are exact in binary, so the tests can compare bytes and doubles without a
    // tolerance.
    p.bSetScale(1.5, 0.25);
    p.SetTileLimits(6, 8);
    p.SetValue72(72);
    p.SetValue76(76);
    p.SetValue80(80);
    p.SetValue84(84);
}

Bytes Contents(const CXSerialBuffer& buffer) {
    return Bytes(buffer.pGetData(), buffer.pGetData() + buffer.nGetLength());
}

// Shifting puts the least significant byte first whatever the byte order of the host: 0x123456
// becomes 56 34 12 00.
void AppendWord(Bytes& out, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<BYTE>(value >> (8 * i)));
}

// The bits are taken with memcpy because reading a double through an integer pointer is undefined
// behaviour; the low byte then goes out first, as in AppendWord.
void AppendDouble(Bytes& out, double value) {
    uint64_t bits;
    std::memcpy(&bits, &value, 8);
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<BYTE>(bits >> (8 * i)));
}

// The record of FillRecordFields, as the given version lays it out.
Bytes RecordBytes(int version) {
    Bytes out;
    // Below 10 the record begins directly with the display flags. The sizes that follow from the
    // steps here are 40 bytes for version 9, 48 for 10, 72 for 11 and 88 for 12.
    if (version >= 10) AppendWord(out, static_cast<uint32_t>(version));
    // The order is flags, mode, columns, rows, inset, value 24, point x and y, mirror x and y. The
    // cast stores -7 as its two's complement word, 0xFFFFFFF9.
    for (uint32_t w : {3u, 5u, 3u, 2u, 4u, 24u, static_cast<uint32_t>(-7), 9u, 1u, 1u})
        AppendWord(out, w);
    if (version >= 10) AppendWord(out, 0x123456);
    if (version >= 11) {
        AppendDouble(out, 1.5);
        AppendDouble(out, 0.25);
        AppendWord(out, 6);
        AppendWord(out, 8);
    }
    if (version >= 12)
        for (uint32_t w : {72u, 76u, 80u, 84u})
            AppendWord(out, w);
    return out;
}

CDrawParams ReadRecord(const Bytes& bytes) {
    CXSerialBuffer buffer;
    buffer.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    // Reading has to start at the first byte, so the cursor goes back there after the write.
    buffer.Seek(0, CXSerialBuffer::kSeekFromStart);
    CDrawParams params;
    ReadDrawParams(buffer, &params);
    return params;
}

TEST(DrawParams, Defaults) {
    const CDrawParams p;
    EXPECT_EQ(p.nGetDisplayFlags(), 1u);
    EXPECT_EQ(p.nGetTransparencyMode(), 2);
    EXPECT_EQ(p.nGetFrameColumns(), 1);
    EXPECT_EQ(p.nGetFrameRows(), 1);
    ColourValue colour;
    p.GetTransparentColour(&colour);
    EXPECT_EQ(colour.nValue, 0xFF00FFu);
    double x = 0;
    double y = 0;
    p.GetScale(&x, &y);
    EXPECT_EQ(x, 1.0);
    EXPECT_EQ(y, 1.0);
    EXPECT_EQ(p.nGetValue72(), 10);
    EXPECT_EQ(p.nGetValue76(), 1);
    EXPECT_EQ(p.nGetOwnerMarker(), -2);
    EXPECT_EQ(p.nGetEffectiveOpacity(), 255);
    EXPECT_FALSE(p.bIsScaled());
}

TEST(DrawParams, Accessors) {
    CDrawParams p;
    // The grid is clamped rather than refused: 0 columns become 1, and 70000 rows become 65535.
    p.SetFrameGrid(0, 70000);
    EXPECT_EQ(p.nGetFrameColumns(), 1);
    EXPECT_EQ(p.nGetFrameRows(), 65535);

    // The setter counts frames from 1 and returns the previous frame in the same counting, while
    // the getter counts from 0. After the grid reset the stored frame is 0, so setting 5 returns 1
    // and the getter gives 4; setting 0 then returns 5 and stores 0, as a negative number does.
    p.nSetCurrentFrame(3);
    p.SetFrameGrid(2, 2);
    EXPECT_EQ(p.nGetCurrentFrame(), 0);  // reset by the grid
    EXPECT_EQ(p.nSetCurrentFrame(5), 1);
    EXPECT_EQ(p.nGetCurrentFrame(), 4);
    EXPECT_EQ(p.nSetCurrentFrame(0), 5);
    EXPECT_EQ(p.nGetCurrentFrame(), 0);
    p.nSetCurrentFrame(-4);
    EXPECT_EQ(p.nGetCurrentFrame(), 0);

    // Modes outside the range are dropped, not clamped: neither 7 nor -1 disturbs the 6 set
    // before.
    p.SetTransparencyMode(6);
    p.SetTransparencyMode(7);
    p.SetTransparencyMode(-1);
    EXPECT_EQ(p.nGetTransparencyMode(), 6);

    p.SetTransparentColour(0x00FF00);
    // These values leave the colour as it was, so the green set above must still be there after
    // all three calls.
    for (uint32_t ignored : {0xFBADC0DEu, 0xFF000000u, 0xFFFFFFFFu})
        p.SetTransparentColour(ignored);
    ColourValue colour;
    p.GetTransparentColour(&colour);
    EXPECT_EQ(colour.nValue, 0x00FF00u);

    // The result tells whether a scale is now in effect, not whether the call succeeded: a scale
    // of 1 by 1 is accepted and returns false.
    EXPECT_TRUE(p.bSetScale(2.0, 1.0));
    EXPECT_TRUE(p.bIsScaled());
    EXPECT_FALSE(p.bSetScale(1.0, 1.0));
    EXPECT_FALSE(p.bIsScaled());

    EXPECT_EQ(p.pGetParams(), &p);
    EXPECT_EQ(p.AddRef(), 0);
    EXPECT_EQ(p.Release(), 0);  // plain parameters are not counted
}

TEST(DrawParams, PlacementDependsOnSizeByDisplayMode) {
    // The flags above the low word can matter: 1 alone gives false, but with 0x10000 added it
    // gives true, whereas 4 stays false with 0x40000 added.
    const std::pair<uint32_t, bool> cases[] = {{0, true},        {1, false}, {0x10001, true},
                                               {2, true},        {3, true},  {4, false},
                                               {0x40004, false}, {5, true},  {23, true}};
    for (auto [flags, expected] : cases) {
        CDrawParams p;
        p.SetDisplayFlags(flags);
        EXPECT_EQ(p.bPlacementDependsOnSize(), expected) << flags;
    }
}

TEST(DrawParams, FramePositionInTheStrip) {
    struct Case {
        int32_t columns, rows, frame, column, row;
    };
    // The column is the remainder of frame by columns and the row is the quotient, limited to the
    // last row. Frame 4 in 3 columns gives column 1, row 1; frame 9 gives column 0 and row 3,
    // which is cut to 1.
    const Case cases[] = {
        {3, 2, 4, 1, 1},
        {3, 2, 9, 0, 1},  // the row is clamped
        {3, 2, 0, 0, 0},
        {1, 1, 7, 0, 0},
    };
    for (const Case& c : cases) {
        CDrawParams p;
        // The grid has to be set first, because setting it resets the current frame. The added 1
        // turns the zero-based frame of the table into the one-based number the setter takes.
        p.SetFrameGrid(c.columns, c.rows);
        p.nSetCurrentFrame(c.frame + 1);
        EXPECT_EQ(p.GetFrameColumn(), c.column) << c.frame;
        EXPECT_EQ(p.GetFrameRow(), c.row) << c.frame;
    }
}

// Comparing with bytes built by hand catches swapped fields or a changed width, which a round trip
// would miss if writer and reader shared the same mistake.
TEST(DrawParams, RecordIsWrittenByteForByte) {
    CDrawParams p;
    FillRecordFields(p);
    CXSerialBuffer buffer;
    WriteDrawParams(buffer, &p);
    EXPECT_EQ(buffer.nGetLength(), kDrawParamsRecordSize);
    EXPECT_EQ(Contents(buffer), RecordBytes(12));
}

TEST(DrawParams, EveryVersionReadsBack) {
    CDrawParams written;
    FillRecordFields(written);
    const CDrawParams defaults;
    // 9 stands for the unversioned form, since RecordBytes writes no version word below 10.
    for (int version : {9, 10, 11, 12}) {
        SCOPED_TRACE(version);
        const CDrawParams read = ReadRecord(RecordBytes(version));
        // Fields of the version's record, then the defaults of the rest.
        const CDrawParams& late = version >= 12 ? written : defaults;
        // For a field newer than the record the expected value comes from a fresh object. Version
        // 10, for example, must give the written colour but a scale of 1 by 1.
        const CDrawParams& scaled = version >= 11 ? written : defaults;
        const CDrawParams& coloured = version >= 10 ? written : defaults;
        EXPECT_EQ(read.nGetDisplayFlags(), 3u);
        EXPECT_EQ(read.nGetTransparencyMode(), 5);
        EXPECT_EQ(read.nGetFrameColumns(), 3);
        EXPECT_EQ(read.nGetFrameRows(), 2);
        EXPECT_EQ(read.nGetSourceInset(), 4);
        EXPECT_EQ(read.nGetValue24(), 24);
        POINT point;
        read.GetPoint(&point);
        EXPECT_EQ(point.x, -7);
        EXPECT_EQ(point.y, 9);
        EXPECT_EQ(read.nGetMirrorX(), 1);
        EXPECT_EQ(read.nGetMirrorY(), 1);
        ColourValue a;
        ColourValue b;
        read.GetTransparentColour(&a);
        coloured.GetTransparentColour(&b);
        EXPECT_EQ(a, b);
        double ax, ay, bx, by;
        read.GetScale(&ax, &ay);
        scaled.GetScale(&bx, &by);
        EXPECT_EQ(ax, bx);
        EXPECT_EQ(ay, by);
        EXPECT_EQ(read.bIsScaled(), version >= 11);
        EXPECT_EQ(read.nGetTileColumns(), scaled.nGetTileColumns());
        EXPECT_EQ(read.nGetTileRows(), scaled.nGetTileRows());
        EXPECT_EQ(read.nGetValue72(), late.nGetValue72());
        EXPECT_EQ(read.nGetValue76(), late.nGetValue76());
        EXPECT_EQ(read.nGetValue80(), late.nGetValue80());
        EXPECT_EQ(read.nGetValue84(), late.nGetValue84());
    }
    // The whole current record restores every field it holds.
    CXSerialBuffer buffer;
    WriteDrawParams(buffer, &written);
    // A marker placed right behind the record. Reading it back at the end proves that the reader
    // consumed exactly the record and left the cursor on the next item.
    buffer.WriteDword(0xC0FFEE);
    buffer.Seek(0, CXSerialBuffer::kSeekFromStart);
    CDrawParams read;
    ReadDrawParams(buffer, &read);
    // The current frame is not part of the record, so it is carried over by hand before the
    // comparison; the 1 is added because the setter counts from 1.
    read.nSetCurrentFrame(written.nGetCurrentFrame() + 1);
    EXPECT_TRUE(read.bEquals(written));
    uint32_t next = 0;
    buffer.ReadDword(&next);
    EXPECT_EQ(next, 0xC0FFEEu);
}

TEST(DrawParams, RecordReadingRepairsValues) {
    struct Case {
        const char* name;
        std::vector<uint32_t> words;  // an unversioned record, display flags first
        uint32_t flags;
        int32_t mode, columns, rows;
    };
    // A first word of 3 is taken as flags. 0xFF is also taken as flags, although it is above 10,
    // and is replaced by 1. Zero flags and a zero mode become 1, and grid sizes are brought into 1
    // to 65535, so -3 ends as 1.
    const Case cases[] = {
        {"starts with 3", {3, 4, 2, 2, 0, 0, 0, 0, 0, 0}, 3, 4, 2, 2},
        {"flags 0 and mode 0", {0, 0, 1, 1, 0, 0, 0, 0, 0, 0}, 1, 1, 1, 1},
        {"mode 255", {0x000000FF, 2, 1, 1, 0, 0, 0, 0, 0, 0}, 1, 2, 1, 1},
        {"zero grid", {2, 2, 0, 0, 0, 0, 0, 0, 0, 0}, 2, 2, 1, 1},
        {"grid too large",
         {2, 2, 70000, static_cast<uint32_t>(-3), 0, 0, 0, 0, 0, 0},
         2,
         2,
         65535,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes;
        for (uint32_t w : c.words)
            AppendWord(bytes, w);
        const CDrawParams p = ReadRecord(bytes);
        EXPECT_EQ(p.nGetDisplayFlags(), c.flags);
        EXPECT_EQ(p.nGetTransparencyMode(), c.mode);
        EXPECT_EQ(p.nGetFrameColumns(), c.columns);
        EXPECT_EQ(p.nGetFrameRows(), c.rows);
        EXPECT_EQ(p.GetFrameRow(), 0);
    }
}

TEST(DrawParams, ShortRecordIsNotRead) {
    Bytes bytes = RecordBytes(12);
    // 60 of the 88 bytes end inside the second scale factor. The complete fields before the cut
    // must not reach the object either: reading is all or nothing.
    bytes.resize(60);
    CXSerialBuffer buffer;
    buffer.Write(bytes.data(), 60);
    buffer.Seek(0, CXSerialBuffer::kSeekFromStart);
    CDrawParams p;
    ReadDrawParams(buffer, &p);
    EXPECT_TRUE(p.bEquals(CDrawParams()));

    CXSerialBuffer tiny;
    tiny.WriteDword(3);  // an unversioned record of 4 bytes
    tiny.Seek(0, CXSerialBuffer::kSeekFromStart);
    ReadDrawParams(tiny, &p);
    EXPECT_TRUE(p.bEquals(CDrawParams()));
    // A refused record leaves the cursor where it was, so the caller can still read those bytes.
    EXPECT_EQ(tiny.nGetCursorOffset(), 0u);
}

TEST(DrawParams, CopyAssignAndCompare) {
    // Declared before the parameters that hold it, so it is destroyed after them and is still
    // alive when they release their references.
    CountingProvider provider;
    CDrawParams source;
    FillRecordFields(source);
    source.nSetCurrentFrame(3);
    source.SetOptions2(0x10);
    source.SetOpacity(40);
    ASSERT_TRUE(source.bSetRenderProvider(&provider));
    // One reference belongs to the creator and one to source, which took its own when the provider
    // was set.
    EXPECT_EQ(provider.nCount, 2);
    {
        const CDrawParams copy(source);
        EXPECT_EQ(provider.nCount, 3);  // shared
        EXPECT_EQ(copy.pGetRenderProvider(), &provider);
        POINT point;
        copy.GetPoint(&point);
        EXPECT_EQ(point.x, 0);  // the point is not copied
        EXPECT_EQ(copy.nGetOptions2(), 0x10);
        EXPECT_EQ(copy.nGetOpacity(), 40);
        EXPECT_EQ(copy.nGetCurrentFrame(), 2);
        EXPECT_TRUE(copy.bIsScaled());
        EXPECT_FALSE(copy.bEquals(source));
        // Copy construction and Assign carry different fields: the constructor brings the second
        // options, opacity and frame but not the point, while Assign brings the point. Equality
        // with the source therefore needs both steps here.
        CDrawParams withPoint(copy);
        withPoint.Assign(source);
        EXPECT_TRUE(withPoint.bEquals(source));
    }
    // Both copies of the block have given their references back on destruction.
    EXPECT_EQ(provider.nCount, 2);

    CDrawParams target;
    target.Assign(source);
    EXPECT_EQ(provider.nCount, 3);
    EXPECT_EQ(target.nGetOptions2(), 0);  // kept
    EXPECT_EQ(target.nGetOpacity(), 255);
    EXPECT_FALSE(target.bIsScaled());
    EXPECT_FALSE(target.bEquals(source));  // the effective opacities differ
    target.SetOpacity(40);
    // Matching the opacity is enough for equality, although the second options and the scaled
    // state still differ, so bEquals does not look at those two.
    EXPECT_TRUE(target.bEquals(source));
}

TEST(DrawParams, VersionWordsAboveTwelveReadTheCurrentRecord) {
    Bytes bytes = RecordBytes(12);
    // The version word is stored low byte first, so changing byte 0 turns 12 into 13 and leaves
    // the rest of the record intact.
    bytes[0] = 13;
    CDrawParams written;
    FillRecordFields(written);
    const CDrawParams read = ReadRecord(bytes);
    EXPECT_EQ(read.nGetValue84(), 84);
    EXPECT_EQ(read.nGetTileRows(), 8);
}

TEST(DrawParams, SharedParametersAreCounted) {
    CDrawParams plain;
    plain.SetValue24(5);
    // Created with new because the last release destroys the object; it must not be deleted by
    // hand as well. It starts with one reference, held by this test.
    auto* shared = new CDrawParamsRef(plain);
    EXPECT_EQ(shared->nGetRefCount(), 1);
    EXPECT_EQ(shared->nGetValue24(), 5);
    CDrawParams* asParams = shared;
    EXPECT_EQ(asParams->AddRef(), 2);
    EXPECT_EQ(asParams->Release(), 1);
    // Both base classes reach the same count: a reference added through one can be released
    // through the other. After the final release all three pointers are dangling.
    IDrawParamsRelease* release = shared;
    EXPECT_EQ(asParams->AddRef(), 2);
    EXPECT_EQ(release->Release(), 1);
    EXPECT_EQ(asParams->ReleaseImpl(), 0);  // destroyed
}

// ---- CImageDrawParams ----

TEST(DrawParams, ImageParamsDefaultsAndCopies) {
    CImageDrawParams source;
    // The size field states how many bytes of the structure are filled in, and copying relies on
    // it to decide which fields it may take.
    EXPECT_EQ(source.nSize, static_cast<int32_t>(sizeof(CImageDrawParams)));
    EXPECT_EQ(source.nIconFrame, -1);
    EXPECT_EQ(source.transparentColour.nValue, 0xFF00FFu);
    EXPECT_EQ(source.nKind, 2);
    EXPECT_EQ(source.nOpacity, 255);
    EXPECT_EQ(source.pColourTable, nullptr);

    const uint32_t table[] = {1, 2, 3};
    source.nIconFrame = 4;
    source.nKind = 5;
    source.keyColour = 0x102030;
    source.nOpacity = 9;
    source.nFlag = 1;
    // Serves as a recognisable non-null address; the test compares the pointer and does not look
    // behind it. Unlike the colour table, the frame list is shared by the copies.
    source.pFrameList = reinterpret_cast<CFrameList*>(&source);
    ASSERT_TRUE(source.SetColourTable(table, 3));

    const CImageDrawParams copy(source);
    EXPECT_EQ(copy.nIconFrame, 4);
    EXPECT_EQ(copy.nKind, 5);
    EXPECT_EQ(copy.keyColour.nValue, 0x102030u);
    EXPECT_EQ(copy.nOpacity, 9);
    EXPECT_EQ(copy.nFlag, 1);
    EXPECT_EQ(copy.pFrameList, source.pFrameList);
    ASSERT_EQ(copy.nColourCount, 3);
    EXPECT_NE(copy.pColourTable, source.pColourTable);  // its own table
    EXPECT_EQ(std::vector<uint32_t>(copy.pColourTable, copy.pColourTable + 3),
              (std::vector<uint32_t>{1, 2, 3}));

    CImageDrawParams self(source);
    // Assigning an object to itself must not drop the colour table before it has been copied.
    self.Assign(self);
    EXPECT_EQ(self.nColourCount, 3);
}

// A shorter record from an older module holds only its first fields.
TEST(DrawParams, ImageParamsFromAShortRecord) {
    CImageDrawParams source;
    source.nKind = 6;
    source.keyColour = 0x102030;
    const uint32_t table[] = {7};
    ASSERT_TRUE(source.SetColourTable(table, 1));
    // The record now ends just before the key colour. nKind lies before that point and is copied;
    // the key colour, frame list and colour table count as absent, even though source has values
    // in them.
    source.nSize = static_cast<int32_t>(offsetof(CImageDrawParams, keyColour));

    CImageDrawParams copy(source);
    EXPECT_EQ(copy.nKind, 6);
    EXPECT_EQ(copy.keyColour.nValue, kColourNotGiven);
    EXPECT_EQ(copy.pFrameList, nullptr);
    EXPECT_EQ(copy.nColourCount, 0);
    EXPECT_EQ(copy.pColourTable, nullptr);

    // Assign stores the key colour only into a record long enough to hold it.
    CImageDrawParams shortTarget;
    shortTarget.nSize = static_cast<int32_t>(offsetof(CImageDrawParams, keyColour));
    shortTarget.keyColour = 0x55;
    CImageDrawParams full;
    full.keyColour = 0x66;
    shortTarget.Assign(full);
    EXPECT_EQ(shortTarget.keyColour.nValue, 0x55u);
    CImageDrawParams longTarget;
    // The opposite direction: a long target does have room for the key colour, so a short source
    // sets it to the not-given value.
    longTarget.Assign(source);
    EXPECT_EQ(longTarget.keyColour.nValue, kColourNotGiven);
}

TEST(DrawParams, ImageParamsColourTableWithoutEntriesIsEmpty) {
    CImageDrawParams p;
    const uint32_t table[] = {1, 2};
    ASSERT_TRUE(p.SetColourTable(table, 2));
    // A null table with a positive count empties the parameters, replacing the two entries set
    // before. A negative count with a real table gives an empty table too.
    p.SetColourTable(nullptr, 5);
    EXPECT_EQ(p.pColourTable, nullptr);
    EXPECT_EQ(p.nColourCount, 0);
    p.SetColourTable(table, -1);
    EXPECT_EQ(p.nColourCount, 0);
}

}  // namespace
