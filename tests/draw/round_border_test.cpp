// Borders as other modules reach them, through the border services, and their stored records.
#include "draw/border/round_border.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "draw/border/border_services.h"
#include "draw/draw_services_impl.h"
#include "foundation/counted_ref.h"
#include "foundation/mem_block.h"
#include "foundation/serial_buffer.h"

namespace {

using Bytes = std::vector<uint8_t>;

CXCountedRef<IBorderServices> Services() {
    CDrawServices services(nullptr);
    return CXCountedRef<IBorderServices>::Adopt(services.pCreateBorderServices());
}

CXCountedRef<IRoundBorder> NewBorder() {
    return CXCountedRef<IRoundBorder>::Adopt(Services()->pCreateBorder());
}

Bytes Contents(const CXSerialBuffer& buffer) {
    return Bytes(buffer.pGetData(), buffer.pGetData() + buffer.nGetLength());
}

Bytes Record(const CXCountedRef<IRoundBorder>& border, bool withFlags = false) {
    CXSerialBuffer buffer;
    EXPECT_TRUE(withFlags ? border->bWriteWithFlags(buffer) : border->bWrite(buffer));
    return Contents(buffer);
}

uint32_t Word(const Bytes& bytes, size_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

double Double(const Bytes& bytes, size_t offset) {
    double value = 0;
    std::memcpy(&value, bytes.data() + offset, 8);
    return value;
}

void PutWord(Bytes& bytes, size_t offset, uint32_t value) {
    std::memcpy(bytes.data() + offset, &value, 4);
}

void Load(CXSerialBuffer& buffer, const Bytes& bytes) {
    buffer.Write(bytes.data(), static_cast<uint32_t>(bytes.size()));
    buffer.Seek(0, CXSerialBuffer::kSeekFromStart);
}

}  // namespace

TEST(BorderServices, SlotTwentyNineHandsOutServicesThatMakeBorders) {
    CXCountedRef<IBorderServices> services = Services();
    ASSERT_TRUE(services);
    EXPECT_EQ(services->nGetVersion(), 2);
    IRoundBorder* border = services->pCreateBorder();
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->nGetKind(), 9);
    EXPECT_EQ(border->AddRef(), 2);
    EXPECT_EQ(border->Release(), 1);
    EXPECT_FALSE(services->bHasVisibleSide(nullptr));
    EXPECT_FALSE(services->bHasVisibleSide(border));
    border->Release();
}

TEST(RoundBorder, VisibleSidesNeedFlagThicknessAndAPaintingColour) {
    CXCountedRef<IRoundBorder> border = NewBorder();
    EXPECT_FALSE(border->bHasVisibleSide());
    EXPECT_FALSE(border->bIsVisible());
    border->SetAllVisible(1);
    EXPECT_FALSE(border->bHasVisibleSide());  // no thickness yet
    border->SetAllWidths(2.0);
    EXPECT_TRUE(border->bHasVisibleSide());
    EXPECT_TRUE(border->bIsVisible());
    border->SetAllColours(ColourValue(kColourNone));
    EXPECT_FALSE(border->bHasVisibleSide());
    EXPECT_FALSE(border->bIsVisible());
    // The flags, thicknesses and colours count over all sides together.
    border->pGetTopSide()->colour = ColourValue(0x0000FF);
    border->SetAllVisible(0);
    border->pGetLeftSide()->bVisible = 1;
    EXPECT_TRUE(border->bHasVisibleSide());
    // A painted background makes the border visible without a side.
    border->SetAllVisible(0);
    border->pGetBackground()->colour = ColourValue(0xFFFFFF);
    EXPECT_FALSE(border->bHasVisibleSide());
    EXPECT_TRUE(border->bIsVisible());
    border->pGetBackground()->nOpacity = 0;
    EXPECT_FALSE(border->bIsVisible());
}

TEST(RoundBorder, SameCornersWantEqualKindsAndCircularEqualRadii) {
    struct Case {
        int32_t kind;
        double horizontal, vertical;
        bool same;
    };
    for (const Case& c :
         {Case{1, 5.0, 10.0, false}, Case{1, 8.0, 8.0, true}, Case{0, 5.0, 10.0, true}}) {
        CXCountedRef<IRoundBorder> border = NewBorder();
        border->SetAllCorners(c.kind, c.horizontal, c.vertical);
        EXPECT_EQ(border->bSameCorners(), c.same) << c.kind << " " << c.horizontal;
    }
    CXCountedRef<IRoundBorder> border = NewBorder();
    border->SetAllCorners(1, 8.0, 8.0);
    border->pGetBottomRightCorner()->nKind = 0;
    EXPECT_FALSE(border->bSameCorners());
}

TEST(RoundBorder, UniformityAndGeneralDrawing) {
    CXCountedRef<IRoundBorder> border = NewBorder();
    EXPECT_TRUE(border->bIsUniform());
    EXPECT_FALSE(border->bNeedsGeneralDrawing());  // nothing visible
    border->SetAllVisible(1);
    border->SetAllWidths(1.0);
    EXPECT_TRUE(border->bIsUniform());
    EXPECT_FALSE(border->bNeedsGeneralDrawing());
    border->pGetRightSide()->nOpacity = 128;
    EXPECT_FALSE(border->bSameSideColours());
    EXPECT_FALSE(border->bIsUniform());
    EXPECT_TRUE(border->bNeedsGeneralDrawing());
    border->pGetRightSide()->nOpacity = 255;
    border->pGetLeftSide()->bVisible = 0;
    EXPECT_FALSE(border->bIsUniform());  // some but not all sides visible
    border->pGetLeftSide()->bVisible = 1;
    border->pGetBottomSide()->nStyle = border_styles::kDotted;
    EXPECT_FALSE(border->bSameStyles());
    EXPECT_FALSE(border->bIsUniform());
    EXPECT_FALSE(border->bNeedsGeneralDrawing());  // styles do not count there
}

TEST(RoundBorder, GettersByPositionCode) {
    CXCountedRef<IRoundBorder> border = NewBorder();
    EXPECT_EQ(border->pGetSide(4), border->pGetTopSide());
    EXPECT_EQ(border->pGetSide(1), border->pGetLeftSide());
    EXPECT_EQ(border->pGetSide(8), border->pGetBottomSide());
    EXPECT_EQ(border->pGetSide(2), border->pGetRightSide());
    EXPECT_EQ(border->pGetSide(3), border->pGetRightSide());
    EXPECT_EQ(border->pGetCorner(5), border->pGetTopLeftCorner());
    EXPECT_EQ(border->pGetCorner(6), border->pGetTopRightCorner());
    EXPECT_EQ(border->pGetCorner(9), border->pGetBottomLeftCorner());
    EXPECT_EQ(border->pGetCorner(10), border->pGetBottomRightCorner());
    EXPECT_EQ(border->pGetCorner(0), border->pGetBottomRightCorner());
}

TEST(RoundBorder, CloneCopyAndScale) {
    CXCountedRef<IRoundBorder> border = NewBorder();
    border->SetAllWidths(2.0);
    border->SetAllCorners(1, 4.0, 6.0);
    border->pGetLeftSide()->nStyle = border_styles::kDashDot;
    border->pGetBackground()->nHatch = 2;
    CXCountedRef<IRoundBorder> clone = CXCountedRef<IRoundBorder>::Adopt(border->pClone());
    EXPECT_EQ(Record(clone), Record(border));
    EXPECT_EQ(clone->AddRef(), 2);
    clone->Release();

    Services()->ScaleBorder(clone.pGet(), 1.5);
    EXPECT_DOUBLE_EQ(clone->pGetBottomSide()->dThickness, 3.0);
    EXPECT_DOUBLE_EQ(clone->pGetTopRightCorner()->dHorizontalRadius, 6.0);
    EXPECT_DOUBLE_EQ(clone->pGetTopRightCorner()->dVerticalRadius, 9.0);
    border->CopyFrom(clone.pGet());
    EXPECT_EQ(Record(border), Record(clone));
}

TEST(RoundBorderRecord, NewBorderWritesItsDefaultsByteForByte) {
    CXCountedRef<IRoundBorder> border = NewBorder();
    const Bytes record = Record(border);
    ASSERT_EQ(record.size(), 186u);
    Bytes expected(186, 0);
    PutWord(expected, 0, 186);
    PutWord(expected, 4, 4);
    for (size_t side = 0; side < 4; ++side)
        PutWord(expected, 8 + 4 * side, 1);
    PutWord(expected, 168, 0xFF000000);  // background: none
    PutWord(expected, 176, 6);           // hatch style
    for (size_t i = 180; i < 185; ++i)
        expected[i] = 0xFF;  // background, side opacities
    EXPECT_EQ(record, expected);
}

TEST(RoundBorderRecord, CornerRadiiAndSetFlags) {
    CXCountedRef<IRoundBorder> border = NewBorder();
    border->SetAllCorners(1, 4.0, 6.0);
    const Bytes record = Record(border);
    for (size_t corner = 0; corner < 4; ++corner) {
        EXPECT_EQ(Word(record, 88 + 4 * corner), 1u);
        EXPECT_EQ(Double(record, 104 + 8 * corner), 6.0);
        EXPECT_EQ(Double(record, 136 + 8 * corner), 4.0);
    }

    border->pGetLeftSide()->bSet = 1;
    border->pGetBottomLeftCorner()->bSet = 1;
    border->pGetBackground()->bSet = 1;
    const Bytes flagged = Record(border, true);
    ASSERT_EQ(flagged.size(), 195u);
    EXPECT_EQ(Word(flagged, 0), 195u);
    EXPECT_EQ(Bytes(flagged.begin() + 185, flagged.end()), (Bytes{1, 0, 1, 0, 0, 0, 0, 1, 0, 1}));
    EXPECT_EQ(Bytes(flagged.begin() + 4, flagged.begin() + 185),
              Bytes(record.begin() + 4, record.begin() + 185));

    // Read back, the set flags come with the record that carries them and only with it.
    CXCountedRef<IRoundBorder> copy = NewBorder();
    CXSerialBuffer buffer;
    Load(buffer, flagged);
    ASSERT_TRUE(copy->bRead(buffer));
    EXPECT_EQ(Record(copy, true), flagged);
    CXSerialBuffer plain;
    Load(plain, record);
    ASSERT_TRUE(copy->bRead(plain));
    EXPECT_EQ(copy->pGetLeftSide()->bSet, 0);
    EXPECT_EQ(copy->pGetBackground()->bSet, 0);
}

TEST(RoundBorderRecord, VersionOneKeepsTheBackgroundAndMendsStyleZero) {
    CXCountedRef<IRoundBorder> source = NewBorder();
    source->SetAllVisible(1);
    source->SetAllWidths(3.0);
    source->pGetRightSide()->colour = ColourValue(0x123456);
    Bytes record = Record(source);
    record.resize(168);
    PutWord(record, 0, 168);
    PutWord(record, 4, 1);
    PutWord(record, 8, 0);   // top style 0
    PutWord(record, 72, 7);  // any non-zero visible flag is stored as 1
    PutWord(record, 76, 0);  // left hidden

    CXCountedRef<IRoundBorder> border = NewBorder();
    border->pGetBackground()->colour = ColourValue(0x00FF00);
    border->pGetBackground()->nOpacity = 40;
    border->pGetBottomSide()->nOpacity = 7;
    CXSerialBuffer buffer;
    Load(buffer, record);
    ASSERT_TRUE(border->bRead(buffer));
    EXPECT_EQ(buffer.nGetCursorOffset(), 168u);
    EXPECT_EQ(border->pGetTopSide()->nStyle, border_styles::kSolid);
    EXPECT_EQ(border->pGetTopSide()->bVisible, 0);
    EXPECT_EQ(border->pGetLeftSide()->bVisible, 0);
    EXPECT_EQ(border->pGetBottomSide()->bVisible, 1);
    EXPECT_EQ(border->pGetRightSide()->colour, ColourValue(0x123456));
    EXPECT_EQ(border->pGetRightSide()->dThickness, 3.0);
    EXPECT_EQ(border->pGetBackground()->colour, ColourValue(0x00FF00));
    EXPECT_EQ(border->pGetBackground()->nOpacity, 40);
    EXPECT_EQ(border->pGetBottomSide()->nOpacity, 7);
}

TEST(RoundBorderRecord, LaterVersionsAreSkippedToTheEndOfTheirBlock) {
    CXCountedRef<IRoundBorder> source = NewBorder();
    source->SetAllWidths(5.0);
    Bytes later = Record(source);
    later.resize(200, 0xAB);  // fields of a later version
    PutWord(later, 0, 200);
    PutWord(later, 4, 5);
    source->SetAllWidths(7.0);
    const Bytes next = Record(source);
    Bytes stream = later;
    stream.insert(stream.end(), next.begin(), next.end());

    CXSerialBuffer buffer;
    Load(buffer, stream);
    CXCountedRef<IRoundBorder> border = NewBorder();
    ASSERT_TRUE(border->bRead(buffer));
    EXPECT_EQ(buffer.nGetCursorOffset(), 200u);
    EXPECT_EQ(border->pGetTopSide()->dThickness, 5.0);
    ASSERT_TRUE(border->bRead(buffer));
    EXPECT_EQ(buffer.nGetCursorOffset(), stream.size());
    EXPECT_EQ(border->pGetTopSide()->dThickness, 7.0);
    EXPECT_FALSE(border->bRead(buffer));  // nothing left
}

TEST(RoundBorderRecord, CutAndShrunkenRecordsFailWithoutEffect) {
    CXCountedRef<IRoundBorder> source = NewBorder();
    source->SetAllWidths(9.0);
    const Bytes whole = Record(source);
    const Bytes flagged = Record(source, true);
    auto shrunk = [](Bytes bytes, uint32_t size, uint32_t version) {
        PutWord(bytes, 0, size);
        PutWord(bytes, 4, version);
        return bytes;
    };
    struct Case {
        const char* what;
        Bytes bytes;
    };
    const Case cases[] = {
        {"size word cut", Bytes(whole.begin(), whole.begin() + 3)},
        {"version cut", Bytes(whole.begin(), whole.begin() + 6)},
        {"block cut", Bytes(whole.begin(), whole.begin() + 100)},
        {"one byte short", Bytes(whole.begin(), whole.end() - 1)},
        {"size below version 4", shrunk(whole, 100, 4)},
        {"size below version 1", shrunk(whole, 167, 1)},
        {"size below version 3", shrunk(whole, 184, 3)},
        {"size of 0", shrunk(whole, 0, 4)},
        {"flags announced, not held", shrunk(flagged, 186, 4)},
    };
    for (const Case& c : cases) {
        CXSerialBuffer buffer;
        buffer.WriteDword(0x55555555);  // an earlier field: the record starts at 4
        buffer.Write(c.bytes.data(), static_cast<uint32_t>(c.bytes.size()));
        buffer.Seek(4, CXSerialBuffer::kSeekFromStart);
        CXCountedRef<IRoundBorder> border = NewBorder();
        EXPECT_FALSE(border->bRead(buffer)) << c.what;
        EXPECT_EQ(buffer.nGetCursorOffset(), 4u) << c.what;
        EXPECT_EQ(border->pGetTopSide()->dThickness, 0.0) << c.what;
    }
}

TEST(RoundBorderRecord, MemoryBlocksRoundTripCompressed) {
    CXCountedRef<IRoundBorder> source = NewBorder();
    source->SetAllVisible(1);
    source->SetAllWidths(2.5);
    source->SetAllCorners(1, 12.0, 12.0);
    source->pGetTopSide()->colour = ColourValue(0x0000FF);
    source->pGetBackground()->nKind = 1;
    source->pGetTopLeftCorner()->bSet = 1;

    for (const bool withFlags : {false, true}) {
        CMemBlock block;
        ASSERT_TRUE(withFlags ? source->bSaveToBlockWithFlags(&block)
                              : source->bSaveToBlock(&block));
        ASSERT_GT(block.nGetSize(), 0);
        const Bytes stored(static_cast<uint8_t*>(block.pGetData()),
                           static_cast<uint8_t*>(block.pGetData()) + block.nGetSize());
        EXPECT_NE(stored, Record(source, withFlags));  // encoded, not the plain record
        CXCountedRef<IRoundBorder> copy = NewBorder();
        ASSERT_TRUE(copy->bLoadFromBlock(&block));
        EXPECT_EQ(copy->pGetTopLeftCorner()->bSet, withFlags ? 1 : 0);
        EXPECT_EQ(Record(copy), Record(source));
    }

    CMemBlock damaged;
    const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13};
    ASSERT_TRUE(damaged.Assign(junk, sizeof(junk)));
    CXCountedRef<IRoundBorder> border = NewBorder();
    EXPECT_FALSE(border->bLoadFromBlock(&damaged));
    EXPECT_FALSE(border->bLoadFromBlock(nullptr));
    CMemBlock empty;
    EXPECT_FALSE(border->bLoadFromBlock(&empty));
    EXPECT_FALSE(source->bSaveToBlock(nullptr));
}
