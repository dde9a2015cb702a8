/*
 * Checks the drawing descriptors: pen, brush, gradient, text format, text style and path paint.
 * Pen, brush, gradient and text format begin from a byte size, and their readers answer a default
 * for a field that the size does not cover. CheckTruncations drives this by giving one record many
 * sizes and comparing each reader with the stored value or the default. The other tests cover
 * constructors, copies, setters that respect the size, and the effective style or kind that a
 * transparent colour turns into none.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <vector>

#include "draw/model/draw_brush.h"
#include "draw/model/draw_pen.h"
#include "draw/model/gradient_desc.h"
#include "draw/model/path_paint.h"
#include "draw/model/text_format.h"
#include "draw/model/text_style.h"

#pragma GCC diagnostic ignored "-Winvalid-offsetof"  // the brush's offsets, as its code reads

namespace {

// The byte offsets of the 64-bit records: the 32-bit order, pointers pointer-sized.
static_assert(offsetof(CDrawPen, nAlpha) == 20 && offsetof(CDrawPen, dMiterLimit) == 32 &&
              offsetof(CDrawPen, nDashCap) == 40 && offsetof(CDrawPen, pDashes) == 48 &&
              offsetof(CDrawPen, nDashCount) == 56 && offsetof(CDrawPen, dWidth) == 64 &&
              sizeof(CDrawPen) == 72);
// Two 4-byte colours fill bytes 44 to 52 and two positions bytes 52 to 60. SetExtraStop and the
// truncation test depend on this order, with the colours ahead of the positions.
static_assert(sizeof(CGradientDesc) == 64 && offsetof(CGradientDesc, dAngle) == 32 &&
              offsetof(CGradientDesc, extraColours) == 44 &&
              offsetof(CGradientDesc, nExtraPositions) == 52);
static_assert(offsetof(CTextFormat, nNoPrefix) == 40 && offsetof(CTextFormat, pTabStops) == 56 &&
              offsetof(CTextFormat, nFixedAdvance) == 68 &&
              offsetof(CTextFormat, pAdvances) == 72 && sizeof(CTextFormat) == 88);

// One field of a size-versioned record: where it lies, what its reader answers, and the value
// it holds in the test record and its default.
template <class T>
struct FieldCheck {
    const char* name;
    size_t offset;
    size_t size;
    // Readers return double so that integers, colours, widths and pointers can share one table and
    // one comparison.
    std::function<double(const T&)> read;
    double actual;
    // Must differ from the stored value, or a truncated field could not be told from a held one.
    // It is the short-record default, which is not always what the constructor sets.
    double fallback;
};

// Truncates the record at every field's start and end: the reader answers the field when
// the record holds all of it and the default otherwise.
template <class T>
void CheckTruncations(T& record, int32_t T::*sizeField, const std::vector<FieldCheck<T>>& fields) {
    std::vector<int32_t> sizes;
    for (const FieldCheck<T>& f : fields) {
        // For dWidth of CDrawPen, at offset 64 with 8 bytes, these three sizes are 64, 72 and 71.
        // Of them only 72 holds the field; 71 catches a reader that accepts a partly held one.
        sizes.push_back(static_cast<int32_t>(f.offset));
        sizes.push_back(static_cast<int32_t>(f.offset + f.size));
        sizes.push_back(static_cast<int32_t>(f.offset + f.size) - 1);
    }
    // With size 0 no field is held, so every reader has to answer its default.
    sizes.push_back(0);
    // A size far beyond the known record stands for a longer one, whose known fields must still be
    // read. Only the size member changes; the memory behind it does not grow.
    sizes.push_back(1 << 20);
    // Put back at the end, since callers go on using the same record after the truncations.
    const int32_t saved = record.*sizeField;
    for (const int32_t size : sizes) {
        record.*sizeField = size;
        // Every reader is checked at every size, not only at its own boundaries, so a reader that
        // tests the wrong field's end is caught too.
        for (const FieldCheck<T>& f : fields) {
            const bool held = static_cast<size_t>(size) >= f.offset + f.size;
            EXPECT_EQ(f.read(record), held ? f.actual : f.fallback)
                << f.name << " in a record of " << size << " bytes";
        }
    }
    record.*sizeField = saved;
}

// A double holds whole numbers up to 2^53 exactly, so addresses below that compare without
// rounding.
double Ptr(const void* p) {
    return static_cast<double>(reinterpret_cast<uintptr_t>(p));
}

// Has static storage because pens keep only the pointer: the array must outlive each pen and copy
// that refers to it.
const double kDashes[] = {3, 1};

// Gives the fields values that differ from their short-record defaults, as the truncation test
// needs. The integer width 5 is 4.5 rounded up, so both widths agree and dGetWidth answers the
// finer 4.5.
CDrawPen TestPen() {
    const ColourValue colour(0x123456);
    CDrawPen pen(7, 5, &colour);
    pen.nAntiAlias = 1;
    pen.nAlpha = 100;
    pen.nEndCap = 2;
    pen.nLineJoin = 1;
    pen.dMiterLimit = 4.5;
    pen.nDashCap = 3;
    pen.pDashes = kDashes;
    pen.nDashCount = 2;
    pen.dWidth = 4.5;
    return pen;
}

// Supplies the first three members of a FieldCheck entry. QX_FIELD(CDrawPen, dWidth) gives the
// name "dWidth", offset 64 and size 8.
#define QX_FIELD(T, field) #field, offsetof(T, field), sizeof(T::field)

TEST(DrawPen, Defaults) {
    const CDrawPen pen;
    EXPECT_EQ(pen.nSize, static_cast<int32_t>(sizeof(CDrawPen)));
    EXPECT_EQ(pen.nStyle, 0);
    EXPECT_EQ(pen.nWidth, 1);
    EXPECT_EQ(pen.colour, gDefaultColour);
    EXPECT_EQ(pen.nAlpha, 255);
    // A new pen starts with join 2, while a record too short to hold the field reads 3. The two
    // defaults are different values and must not be merged.
    EXPECT_EQ(pen.nLineJoin, 2);
    EXPECT_EQ(pen.dMiterLimit, 10.0);
    EXPECT_EQ(pen.pDashes, nullptr);
    EXPECT_EQ(pen.dWidth, 1.0);
    const ColourValue red(0xFF);
    const CDrawPen given(1, 4, &red);
    EXPECT_EQ(given.nStyle, 1);
    EXPECT_EQ(given.colour.nValue, 0xFFu);
    EXPECT_EQ(given.dWidth, 4.0);
    // A null colour pointer is allowed and gives the default colour.
    EXPECT_EQ(CDrawPen(0, 1, nullptr).colour, gDefaultColour);
}

TEST(DrawPen, ShorterRecordsReadDefaults) {
    CDrawPen pen = TestPen();
    CheckTruncations<CDrawPen>(
        pen, &CDrawPen::nSize,
        {
            {QX_FIELD(CDrawPen, nStyle), [](const CDrawPen& p) { return p.nGetStyle(); }, 7, 0},
            {QX_FIELD(CDrawPen, nWidth), [](const CDrawPen& p) { return p.nGetWidth(); }, 5, 1},
            {QX_FIELD(CDrawPen, colour), [](const CDrawPen& p) { return p.GetColour().nValue; },
             0x123456, 0},
            {QX_FIELD(CDrawPen, nAntiAlias), [](const CDrawPen& p) { return p.nGetAntiAlias(); }, 1,
             0},
            {QX_FIELD(CDrawPen, nAlpha), [](const CDrawPen& p) { return p.nGetAlpha(); }, 100, 255},
            {QX_FIELD(CDrawPen, nEndCap), [](const CDrawPen& p) { return p.nGetEndCap(); }, 2, 0},
            {QX_FIELD(CDrawPen, nLineJoin), [](const CDrawPen& p) { return p.nGetLineJoin(); }, 1,
             3},
            {QX_FIELD(CDrawPen, dMiterLimit), [](const CDrawPen& p) { return p.dGetMiterLimit(); },
             4.5, 10.0},
            {QX_FIELD(CDrawPen, nDashCap), [](const CDrawPen& p) { return p.nGetDashCap(); }, 3, 0},
            // The dash array needs its count, which follows the pointer.
            {QX_FIELD(CDrawPen, nDashCount),
             [](const CDrawPen& p) {
                 // Starts at -1 so that a reader which leaves the count unwritten fails the check.
                 // Without the count the sum must be 0, a null pointer plus count 0; with it, the
                 // address plus 2.
                 int32_t count = -1;
                 const double* dashes = p.pGetDashes(&count);
                 return Ptr(dashes) + count;
             },
             Ptr(kDashes) + 2, 0},
            // The double width is used only where the record holds it; -1 marks the integer.
            {QX_FIELD(CDrawPen, dWidth),
             [](const CDrawPen& p) {
                 // A held double answers 4.5 against the integer 5. Without it both readers agree,
                 // as 5 and 5 or, in a still shorter record, as 1 and 1, and the result is -1.
                 return p.dGetWidth() == p.nGetWidth() ? -1.0 : p.dGetWidth();
             },
             4.5, -1},
        });
}

TEST(DrawPen, EffectiveStyleAndWidth) {
    CDrawPen pen = TestPen();
    EXPECT_EQ(pen.nEffectiveStyle(), 7);
    // Width 0 turns the style into none although nStyle still holds 7, so drawing decisions belong
    // on the effective style and not on the field.
    pen.nWidth = 0;
    EXPECT_EQ(pen.nEffectiveStyle(), CDrawPen::kNone);
    pen.nWidth = 5;
    for (const uint32_t none : {0xFF000000u, 0xFFFFFFFFu}) {
        pen.colour = none;
        EXPECT_EQ(pen.nEffectiveStyle(), CDrawPen::kNone);
    }
    pen.colour = 0xFF000001;  // resolves to none but is not a transparent colour
    EXPECT_EQ(pen.nEffectiveStyle(), 7);

    pen.SetWidth(2.25);
    // SetWidth keeps both widths in step, the integer rounded up: 2.25 is stored as 3 beside the
    // exact 2.25.
    EXPECT_EQ(pen.nWidth, 3);
    EXPECT_EQ(pen.dWidth, 2.25);
    EXPECT_EQ(pen.dGetWidth(), 2.25);
    // Writing the integer alone leaves a stale 2.25 in the double, and dGetWidth then follows the
    // integer and answers 2.
    pen.nWidth = 2;
    EXPECT_EQ(pen.dGetWidth(), 2.0);
    pen.SetWidth(-0.5);
    // A negative width ends as 0 in the integer, which the effective style treats as no pen.
    EXPECT_EQ(pen.nWidth, 0);

    // A record without the double width keeps what lies beyond it untouched.
    pen.nSize = static_cast<int32_t>(offsetof(CDrawPen, dWidth));
    // The size of 64 ends just before this field, so 9 marks memory the setter must leave alone.
    // SetWidth(6.5) stores only 7, and that is what dGetWidth then answers.
    pen.dWidth = 9;
    pen.SetWidth(6.5);
    EXPECT_EQ(pen.nWidth, 7);
    EXPECT_EQ(pen.dWidth, 9.0);
    EXPECT_EQ(pen.dGetWidth(), 7.0);
}

TEST(DrawPen, CopyTakesWhatTheRecordHolds) {
    CDrawPen pen = TestPen();
    const CDrawPen full(pen);
    EXPECT_EQ(full.pDashes, kDashes);  // shared, not copied
    EXPECT_EQ(full.nDashCount, 2);
    EXPECT_EQ(full.dWidth, 4.5);
    EXPECT_EQ(full.nLineJoin, 1);

    // At size 56 the pointer is inside the record but its count is not. An array of unknown length
    // is unusable, so the copy drops both.
    pen.nSize = static_cast<int32_t>(offsetof(CDrawPen, nDashCount));  // pointer but no count
    const CDrawPen older(pen);
    // A copy is always a full-size record, whatever the source held; fields the source lacked are
    // filled with defaults.
    EXPECT_EQ(older.nSize, static_cast<int32_t>(sizeof(CDrawPen)));
    EXPECT_EQ(older.pDashes, nullptr);
    EXPECT_EQ(older.nDashCount, 0);
    EXPECT_EQ(older.nDashCap, 3);
    // Taken from the integer width 5, because the source is too short for its stored 4.5 to count.
    EXPECT_EQ(older.dWidth, 5.0);
    EXPECT_EQ(older.dGetWidth(), 5.0);

    // Cut just before the join: nEndCap is the last field kept, while join and miter limit fall
    // back to 3 and 10. Assignment follows the same rule as the copy constructor.
    pen.nSize = static_cast<int32_t>(offsetof(CDrawPen, nLineJoin));
    CDrawPen oldest;
    oldest = pen;
    EXPECT_EQ(oldest.nLineJoin, 3);
    EXPECT_EQ(oldest.dMiterLimit, 10.0);
    EXPECT_EQ(oldest.nEndCap, 2);
}

TEST(DrawBrush, DefaultsTruncationsAndEffectiveKind) {
    const CDrawBrush plain;
    EXPECT_EQ(plain.nSize, static_cast<int32_t>(sizeof(CDrawBrush)));
    EXPECT_EQ(plain.nKind, CDrawBrush::kSolid);
    EXPECT_EQ(plain.nHatch, 6);
    EXPECT_EQ(plain.colour, gDefaultColour);
    EXPECT_EQ(plain.nAlpha, 255);

    const ColourValue colour(0x445566);
    CDrawBrush brush(&colour);
    brush.nKind = CDrawBrush::kHatched;
    brush.nHatch = 2;
    brush.nAlpha = 9;
    // The expected kind 1 is kHatched and the default 0 is kSolid, so a brush record too short for
    // its kind reads as solid.
    CheckTruncations<CDrawBrush>(
        brush, &CDrawBrush::nSize,
        {
            {QX_FIELD(CDrawBrush, nKind), [](const CDrawBrush& b) { return b.nGetKind(); }, 1, 0},
            {QX_FIELD(CDrawBrush, nHatch), [](const CDrawBrush& b) { return b.nGetHatch(); }, 2, 6},
            {QX_FIELD(CDrawBrush, colour), [](const CDrawBrush& b) { return b.GetColour().nValue; },
             0x445566, 0},
            {QX_FIELD(CDrawBrush, nAlpha), [](const CDrawBrush& b) { return b.nGetAlpha(); }, 9,
             255},
        });

    const CDrawBrush copy(brush);
    EXPECT_EQ(copy.nKind, 1);
    EXPECT_EQ(copy.nHatch, 2);
    EXPECT_EQ(copy.colour.nValue, 0x445566u);
    EXPECT_EQ(copy.nAlpha, 9);

    EXPECT_EQ(brush.nEffectiveKind(), CDrawBrush::kHatched);
    // A transparent colour overrides the kind, as with the pen: nKind still says hatched, but the
    // effective kind is none.
    brush.colour = 0xFFFFFFFF;
    EXPECT_EQ(brush.nEffectiveKind(), CDrawBrush::kNone);
}

TEST(GradientDesc, DefaultsAndTruncations) {
    const ColourValue first(0x0000FF), second(0xFF0000);
    CGradientDesc gradient(&first, &second);
    EXPECT_EQ(gradient.nSize, 64);
    EXPECT_EQ(gradient.nVertical, 1);
    EXPECT_EQ(gradient.nColourCount, 2);
    EXPECT_EQ(gradient.extraColours[1], gDefaultColour);
    EXPECT_EQ(gradient.nExtraPositions[0], 0);

    gradient.nFirstAlpha = 1;
    gradient.nSecondAlpha = 2;
    gradient.nKind = 1;
    gradient.nVertical = 0;
    gradient.dAngle = 30;
    // Each call raises the colour count, to 3 and then to 4, which is why the table below expects
    // 4 and not the constructor's 2.
    gradient.SetExtraStop(0, 0x00FF00, 25);
    gradient.SetExtraStop(1, 0x00FFFF, 75);
    using G = CGradientDesc;
    // The array elements have entries of their own, since QX_FIELD would measure a whole array. A
    // record of 48 bytes, for instance, holds extra colour 0 but not extra colour 1.
    CheckTruncations<G>(
        gradient, &G::nSize,
        {
            {QX_FIELD(G, firstColour), [](const G& g) { return g.GetFirstColour().nValue; }, 0xFF,
             0},
            {QX_FIELD(G, nFirstAlpha), [](const G& g) { return g.nGetFirstAlpha(); }, 1, 255},
            {QX_FIELD(G, secondColour), [](const G& g) { return g.GetSecondColour().nValue; },
             0xFF0000, 0},
            {QX_FIELD(G, nSecondAlpha), [](const G& g) { return g.nGetSecondAlpha(); }, 2, 255},
            {QX_FIELD(G, nKind), [](const G& g) { return g.nGetKind(); }, 1, 0},
            {QX_FIELD(G, nVertical), [](const G& g) { return g.nGetVertical(); }, 0, 1},
            {QX_FIELD(G, dAngle), [](const G& g) { return g.dGetAngle(); }, 30, 0},
            {QX_FIELD(G, nColourCount), [](const G& g) { return g.nGetColourCount(); }, 4, 2},
            {"extra colour 0", offsetof(G, extraColours), 4,
             [](const G& g) { return g.GetExtraColour(0).nValue; }, 0x00FF00, 0},
            {"extra colour 1", offsetof(G, extraColours) + 4, 4,
             [](const G& g) { return g.GetExtraColour(1).nValue; }, 0x00FFFF, 0},
            {"position 0", offsetof(G, nExtraPositions), 4,
             [](const G& g) { return g.nGetExtraPosition(0); }, 25, 0},
            {"position 1", offsetof(G, nExtraPositions) + 4, 4,
             [](const G& g) { return g.nGetExtraPosition(1); }, 75, 0},
        });
    // Indices outside 0 and 1 answer the defaults instead of reading beside the arrays.
    EXPECT_EQ(gradient.GetExtraColour(2), gDefaultColour);
    EXPECT_EQ(gradient.nGetExtraPosition(-1), 0);
}

TEST(GradientDesc, SetExtraStop) {
    const ColourValue first(0), second(0xFFFFFF);
    CGradientDesc gradient(&first, &second);
    // The position is limited to 0 through 100, so 150 becomes 100 and the -5 below becomes 0.
    // Setting stop 1 alone gives a count of 4: the two main colours plus both extra slots.
    gradient.SetExtraStop(1, 0x0000FF, 150);
    EXPECT_EQ(gradient.nExtraPositions[1], 100);
    EXPECT_EQ(gradient.extraColours[1].nValue, 0x0000FFu);
    EXPECT_EQ(gradient.nColourCount, 4);
    gradient.SetExtraStop(0, 0x00FF00, -5);
    EXPECT_EQ(gradient.nExtraPositions[0], 0);
    EXPECT_EQ(gradient.nColourCount, 4);  // never lowered

    CGradientDesc other(&first, &second);
    // Calls with a bad index or a transparent colour are ignored as a whole: neither the count nor
    // the slot changes.
    for (const int32_t index : {2, -1})
        other.SetExtraStop(index, 0x0000FF, 50);
    other.SetExtraStop(0, 0xFF000000, 50);
    other.SetExtraStop(0, 0xFFFFFFFF, 50);
    EXPECT_EQ(other.nColourCount, 2);
    EXPECT_EQ(other.extraColours[0], gDefaultColour);
    other.SetExtraStop(0, 0x123456, 50);
    EXPECT_EQ(other.nColourCount, 3);
    EXPECT_EQ(other.nExtraPositions[0], 50);

    // A record too short for the stop is not written past its end.
    CGradientDesc old(&first, &second);
    // These 56 bytes end after position 0. Stop 1 would fit its colour but not its position, so
    // nothing of it is stored and the count stays 2.
    old.nSize = static_cast<int32_t>(offsetof(CGradientDesc, nExtraPositions) + 4);
    old.SetExtraStop(1, 0x123456, 50);
    EXPECT_EQ(old.nColourCount, 2);
    EXPECT_EQ(old.nExtraPositions[1], 0);
}

TEST(TextFormat, DefaultsAndTruncations) {
    const int32_t stops[] = {10, 20};
    const int32_t advances[] = {7};
    // The first argument is the horizontal alignment and the second the vertical one.
    CTextFormat format(2, 1);
    EXPECT_EQ(format.nHorizontalAlign, 2);
    EXPECT_EQ(format.nVerticalAlign, 1);
    EXPECT_EQ(format.nMultiLine, 1);
    EXPECT_EQ(format.nClip, 1);
    EXPECT_EQ(format.colour, gDefaultColour);
    EXPECT_EQ(format.nAlpha, 255);
    EXPECT_EQ(format.nNoPrefix, 0);
    EXPECT_EQ(format.nTabLength, -1);
    EXPECT_EQ(format.nReserved1, -1);
    EXPECT_EQ(format.nFixedAdvance, -1);
    EXPECT_EQ(format.nReserved2, 0);

    // Each value set from here on differs from the short-record default, or a truncation would go
    // unseen. nNoPrefix is 0 because its short-record default is 1, unlike the constructor's 0.
    format.nMultiLine = 0;
    format.nWordWrap = 1;
    format.nClip = 0;
    format.nRightToLeft = 1;
    format.nEllipsis = CTextFormat::kEllipsisWord;
    format.colour = 0x112233;
    format.nAlpha = 50;
    format.nNoPrefix = 0;
    format.nExpandTabs = 1;
    format.nTabLength = 4;
    format.nTabStopCount = 2;
    format.pTabStops = stops;
    format.nFixedAdvance = 9;
    format.pAdvances = advances;
    using F = CTextFormat;
    // Alpha arrived with the prefix flag: it needs the record to hold that flag.
    const size_t prefixEnd = offsetof(F, nNoPrefix) + sizeof(int32_t);
    // The entry for nAlpha is stretched to end with nNoPrefix, at byte 44. A record of 43 bytes
    // therefore reads alpha as 255 even though the alpha itself lies inside it.
    CheckTruncations<F>(
        format, &F::nSize,
        {
            {QX_FIELD(F, nVerticalAlign), [](const F& f) { return f.nGetVerticalAlign(); }, 1, 0},
            {QX_FIELD(F, nHorizontalAlign), [](const F& f) { return f.nGetHorizontalAlign(); }, 2,
             0},
            {QX_FIELD(F, nMultiLine), [](const F& f) { return f.nGetMultiLine(); }, 0, 1},
            {QX_FIELD(F, nWordWrap), [](const F& f) { return f.nGetWordWrap(); }, 1, 0},
            {QX_FIELD(F, nClip), [](const F& f) { return f.nGetClip(); }, 0, 1},
            {QX_FIELD(F, nRightToLeft), [](const F& f) { return f.nGetRightToLeft(); }, 1, 0},
            {QX_FIELD(F, nEllipsis), [](const F& f) { return f.nGetEllipsis(); }, 0x40000, 0},
            {QX_FIELD(F, colour), [](const F& f) { return f.GetColour().nValue; }, 0x112233, 0},
            {"nAlpha", offsetof(F, nAlpha), prefixEnd - offsetof(F, nAlpha),
             [](const F& f) { return f.nGetAlpha(); }, 50, 255},
            {QX_FIELD(F, nNoPrefix), [](const F& f) { return f.nGetNoPrefix(); }, 0, 1},
            {QX_FIELD(F, nExpandTabs), [](const F& f) { return f.nGetExpandTabs(); }, 1, 0},
            {QX_FIELD(F, nTabLength), [](const F& f) { return f.nGetTabLength(); }, 4, -1},
            {QX_FIELD(F, nTabStopCount), [](const F& f) { return f.nGetTabStopCount(); }, 2, 0},
            {QX_FIELD(F, pTabStops), [](const F& f) { return Ptr(f.pGetTabStops()); }, Ptr(stops),
             0},
            {QX_FIELD(F, nFixedAdvance), [](const F& f) { return f.nGetFixedAdvance(); }, 9, -1},
            {QX_FIELD(F, pAdvances), [](const F& f) { return Ptr(f.pGetAdvances()); },
             Ptr(advances), 0},
        });
}

TEST(TextStyle, Construction) {
    const ColourValue blue(0xFF0000);
    const CTextStyle style(&blue);
    EXPECT_EQ(style.brush.nKind, CDrawBrush::kSolid);
    EXPECT_EQ(style.brush.colour, blue);
    EXPECT_EQ(style.brush.nAlpha, 255);
    EXPECT_EQ(style.nUnderline, 0);
    EXPECT_EQ(style.nStrikeOut, 0);
    // No background is the starting state: the colour is the not-given marker and the opacity is
    // 0.
    EXPECT_EQ(style.backgroundColour.nValue, kColourNotGiven);
    EXPECT_EQ(style.nBackgroundOpacity, 0);
    const CTextStyle copy(style);
    EXPECT_EQ(copy.brush.colour, blue);
}

TEST(PathPaint, ConstructionStopsAndAssign) {
    const CPathPaint plain;
    EXPECT_EQ(plain.nKind, CPathPaint::kSolid);
    EXPECT_EQ(plain.colour.nValue, 0u);
    EXPECT_EQ(plain.nAlpha, 255);
    EXPECT_TRUE(plain.transform.bIsIdentity());
    EXPECT_EQ(plain.nReserved, 0);
    EXPECT_EQ(plain.nAntiAlias, 1);
    EXPECT_EQ(plain.nGetStopCount(), 0);

    const ColourValue red(0x0000FF);
    const CPathPaint solid(&red, 128);
    EXPECT_EQ(solid.colour, red);
    EXPECT_EQ(solid.nAlpha, 128);
    EXPECT_EQ(solid.nAntiAlias, 1);
    // The constructor from a colour leaves a 3 by 3 transform of zeros, where the default
    // constructor gives the identity. Code that reads the transform cannot assume the identity for
    // every new paint.
    EXPECT_EQ(solid.transform.nDimension, 3);
    EXPECT_FALSE(solid.transform.bIsIdentity());
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(solid.transform.dElements[i], 0.0);

    CPathPaint linear;
    linear.nKind = CPathPaint::kLinear;
    linear.dX2 = 1;
    linear.nUnits = 1;
    linear.nReserved = 5;
    linear.nAntiAlias = 0;
    linear.transform.SetScaling(2, 2);
    ASSERT_TRUE(linear.AddStop(0.0, &red, 255));
    // A null colour is accepted and stored as the default colour, which the check on the copy's
    // second stop confirms.
    ASSERT_TRUE(linear.AddStop(1.0, nullptr, 10));

    CPathPaint copy;
    // Gives the target a stop of its own, so the count of 2 after Assign proves that stops are
    // replaced and not appended.
    copy.AddStop(0.5, &red, 1);
    copy.Assign(linear);
    EXPECT_EQ(copy.nKind, CPathPaint::kLinear);
    EXPECT_EQ(copy.dX2, 1.0);
    EXPECT_EQ(copy.nUnits, 1);
    EXPECT_EQ(copy.nReserved, 5);
    EXPECT_EQ(copy.nAntiAlias, 0);
    EXPECT_EQ(copy.transform.At(0, 0), 2.0);
    ASSERT_EQ(copy.nGetStopCount(), 2);
    EXPECT_EQ(copy.pGetStop(0)->dOffset, 0.0);
    EXPECT_EQ(copy.pGetStop(0)->colour, red);
    EXPECT_EQ(copy.pGetStop(1)->dOffset, 1.0);
    EXPECT_EQ(copy.pGetStop(1)->colour, gDefaultColour);
    EXPECT_EQ(copy.pGetStop(1)->nAlpha, 10);
}

}  // namespace
