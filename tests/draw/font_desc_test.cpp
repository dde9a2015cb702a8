/*
 * Checks how a font description turns into a Win32 LOGFONTW, how the packed pitch-and-family byte
 * is split and joined again, and which fields count when two descriptions are compared. The
 * conversion tests fill or reuse one LOGFONTW, so a field left unwritten would show its old
 * content. The comparison tests change one field at a time on a copy. The last test follows the
 * shared name buffers through assignment.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "draw/model/font_desc.h"
#include "platform/win32/logfont.h"

namespace {

std::u16string Face(const LOGFONTW& lf) {
    return std::u16string(lf.lfFaceName);
}

TEST(FontDesc, ToLogFont) {
    CFontDesc desc;
    const std::u16string longName(40, u'a');
    // Forty characters, of which 31 fit: lfFaceName has 32 places and the last is the terminator.
    // The differing tail would show a cut in the wrong place.
    desc.sFaceName = (longName.substr(0, 31) + u"BCDEFGHIJ").c_str();
    desc.nWeight = 700;
    desc.nItalic = 1;
    desc.nUnderline = 0x101;  // the low byte
    desc.nStrikeOut = 1;
    desc.nCharSet = 238;
    desc.nQuality = 5;
    desc.nPitch = 2;
    desc.nFamily = 5;
    // LOGFONTW counts in tenths of a degree: 12.34 becomes 123.4 and is cut to 123.
    desc.dAngle = 12.34;
    desc.dSize = 14;
    LOGFONTW lf;
    // Fills the structure with a non-zero pattern so that the zeros expected below must have been
    // written by ToLogFont.
    std::memset(&lf, 0x55, sizeof(lf));
    desc.ToLogFont(&lf);
    EXPECT_EQ(Face(lf), longName.substr(0, 31));
    EXPECT_EQ(lf.lfHeight, 0);
    EXPECT_EQ(lf.lfWidth, 0);
    EXPECT_EQ(lf.lfEscapement, 123);
    EXPECT_EQ(lf.lfOrientation, 123);
    EXPECT_EQ(lf.lfWeight, 700);
    EXPECT_EQ(lf.lfItalic, 1);
    EXPECT_EQ(lf.lfUnderline, 1);
    EXPECT_EQ(lf.lfStrikeOut, 1);
    EXPECT_EQ(lf.lfCharSet, 238);
    EXPECT_EQ(lf.lfQuality, 5);
    EXPECT_EQ(lf.lfOutPrecision, 0);
    EXPECT_EQ(lf.lfClipPrecision, 0);
    EXPECT_EQ(lf.lfPitchAndFamily, VARIABLE_PITCH | FF_SWISS);

    desc.sFaceName = u"Arial";
    desc.dAngle = -12.39;  // truncated toward zero
    // Pitch 3 and family 6 are outside the known values and both contribute 0.
    desc.nPitch = 3;
    desc.nFamily = 6;
    desc.ToLogFont(&lf);
    EXPECT_EQ(Face(lf), u"Arial");
    EXPECT_EQ(lf.lfFaceName[6], 0);  // cleared beyond the terminator
    EXPECT_EQ(lf.lfEscapement, -123);
    EXPECT_EQ(lf.lfPitchAndFamily, 0);

    const CFontDesc empty;
    empty.ToLogFont(&lf);
    EXPECT_EQ(Face(lf), u"");
}

TEST(FontDesc, PitchAndFamilyBothWays) {
    // The low bits hold the pitch and the high four the family, renumbered: 0x32 splits into pitch
    // 2 and family 2, 0x10 into pitch 0 and family 3.
    const struct {
        int pitch, family;
        uint8_t byte;
    } cases[] = {
        {0, 0, 0x00}, {1, 1, 0x51}, {2, 2, 0x32}, {0, 3, 0x10}, {1, 4, 0x41}, {2, 5, 0x22},
    };
    for (const auto& c : cases) {
        CFontDesc desc;
        desc.SetPitchAndFamily(c.byte);
        EXPECT_EQ(desc.nPitch, c.pitch) << int(c.byte);
        EXPECT_EQ(desc.nFamily, c.family) << int(c.byte);
        LOGFONTW lf;
        desc.ToLogFont(&lf);
        EXPECT_EQ(lf.lfPitchAndFamily, c.byte);
    }
    CFontDesc desc;
    desc.SetPitchAndFamily(0x63);  // unknown family, unknown pitch
    EXPECT_EQ(desc.nPitch, 0);
    EXPECT_EQ(desc.nFamily, 0);
}

TEST(FontDesc, EqualityIgnoresSizeAndUnit) {
    CFontDesc a;
    a.sFaceName = u"Tahoma";
    a.sAltFaceNames = u"Arial,Verdana";
    a.nWeight = 400;
    CFontDesc b(a);
    EXPECT_EQ(b.sFaceName.pGetData(), a.sFaceName.pGetData());  // shared
    b.dSize = 30;
    b.nSizeUnit = CFontDesc::kUnitPoints;
    EXPECT_TRUE(a.bEquals(b));

    CFontDesc c;
    c.Assign(a);
    c.sFaceName = u"Tahomb";
    EXPECT_FALSE(a.bEquals(c));
    c.sFaceName = u"Tahoma";  // a different buffer with the same text
    EXPECT_TRUE(a.bEquals(c));

    // Changes one field on a fresh copy, so an unequal result can come from that field alone. The
    // new value must differ from the one in a.
    const auto differs = [&](auto change) {
        CFontDesc d(a);
        change(d);
        return !a.bEquals(d);
    };
    EXPECT_TRUE(differs([](CFontDesc& d) { d.sAltFaceNames = u"Arial"; }));
    EXPECT_TRUE(differs([](CFontDesc& d) { d.nWeight = 700; }));
    EXPECT_TRUE(differs([](CFontDesc& d) { d.nCharSet = 1; }));
    EXPECT_TRUE(differs([](CFontDesc& d) { d.nQuality = 1; }));
    EXPECT_TRUE(differs([](CFontDesc& d) { d.nFamily = 1; }));
    EXPECT_TRUE(differs([](CFontDesc& d) { d.nPitch = 1; }));
    EXPECT_TRUE(differs([](CFontDesc& d) { d.nItalic = 1; }));
    EXPECT_TRUE(differs([](CFontDesc& d) { d.nUnderline = 1; }));
    EXPECT_TRUE(differs([](CFontDesc& d) { d.nStrikeOut = 1; }));
    EXPECT_TRUE(differs([](CFontDesc& d) { d.nReserved = 0; }));
    EXPECT_TRUE(differs([](CFontDesc& d) { d.dLetterSpacing = 0.5; }));
    EXPECT_TRUE(differs([](CFontDesc& d) { d.dScale = 2; }));
    EXPECT_TRUE(differs([](CFontDesc& d) { d.dAngle = 1; }));
    EXPECT_TRUE(differs([](CFontDesc& d) { d.dWidthFactor = 1; }));

    // A null name equals an empty one.
    CFontDesc nullName, emptyName;
    emptyName.sFaceName = u"";
    EXPECT_TRUE(nullName.bEquals(emptyName));
}

TEST(FontDesc, AssignReleasesTheOldNames) {
    CFontDesc a;
    a.sFaceName = u"Courier";
    CFontDesc b;
    b.sFaceName = u"Old";
    // A second holder of the old name: it reports sharing for as long as b still refers to the
    // buffer.
    const CXString keep(b.sFaceName);
    EXPECT_TRUE(keep.bIsShared());
    EXPECT_EQ(&b.Assign(a), &b);
    EXPECT_FALSE(keep.bIsShared());
    EXPECT_TRUE(b.bEquals(a));
    // Assigning to itself must not drop the name before taking it over again.
    EXPECT_EQ(&b.Assign(b), &b);
    EXPECT_EQ(std::u16string(b.sFaceName.pGetText()), u"Courier");
}

}  // namespace
