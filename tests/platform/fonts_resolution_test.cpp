// Family resolution: Windows families, interface faces, missing faces and styles.
#include <gtest/gtest.h>

#include "platform/fonts/face_resolver.h"
#include "platform/fonts/font.h"
#include "platform/fonts/text_utf.h"

namespace qx::fonts {
namespace {

// Checks which installed face answers a request for a family name, weight and slant. Most tests
// build a FontRequest here and pass it to ResolveFace, whose result carries both the file's real
// family and the name reported to the caller. The last test goes through CFont instead, to see
// that characters outside the primary face are found in another one. The expectations depend on
// the Liberation and DejaVu families, and faces for the sampled scripts, being installed.
FontRequest Request(std::u16string face, int weight = 400, bool italic = false) {
    FontRequest request;
    request.face = std::move(face);
    request.height = -16;
    request.weight = weight;
    request.italic = italic;
    return request;
}

struct FamilyCase {
    std::u16string face;
    const char* fileFamily;
    std::u16string reported;
    bool substituted;
};

TEST(FontsResolution, WindowsFamiliesMapToTheirInstalledFaces) {
    // Matching ignores case, and the reported name takes the canonical spelling: "arial" comes
    // back as "Arial". A mapped Windows family does not count as substituted, while an unknown
    // name does.
    const FamilyCase cases[] = {
        {u"Arial", "Liberation Sans", u"Arial", false},
        {u"arial", "Liberation Sans", u"Arial", false},
        {u"Times New Roman", "Liberation Serif", u"Times New Roman", false},
        {u"Courier New", "Liberation Mono", u"Courier New", false},
        {u"System", "Liberation Sans", u"System", false},
        {u"MS Sans Serif", "Liberation Sans", u"MS Sans Serif", false},
        {u"Tahoma", "Liberation Sans", u"Tahoma", false},
        {u"Segoe UI", "Liberation Sans", u"Segoe UI", false},
        {u"DejaVu Sans", "DejaVu Sans", u"DejaVu Sans", false},
        {u"dejavu serif", "DejaVu Serif", u"DejaVu Serif", false},
        // Not installed: the default face, silently.
        {u"No Such Face 42", "Liberation Sans", u"Arial", true},
        {u"", "Liberation Sans", u"Arial", false},
    };
    for (const FamilyCase& c : cases) {
        auto face = ResolveFace(Request(c.face));
        ASSERT_TRUE(face.has_value()) << Utf16ToUtf8(c.face);
        EXPECT_EQ(face->fileFamily, c.fileFamily) << Utf16ToUtf8(c.face);
        EXPECT_EQ(face->faceName, c.reported) << Utf16ToUtf8(c.face);
        EXPECT_EQ(face->substituted, c.substituted) << Utf16ToUtf8(c.face);
    }
}

TEST(FontsResolution, MissingFaceFallsBackByPitchAndFamily) {
    FontRequest roman = Request(u"Nonexistent Serif");
    // With an unknown name, pitch and family bits are all that is left to choose by: roman leads
    // to the serif face, fixed modern to the monospaced one.
    roman.pitchAndFamily = VARIABLE_PITCH | FF_ROMAN;
    FontRequest modern = Request(u"Nonexistent Mono");
    modern.pitchAndFamily = FIXED_PITCH | FF_MODERN;
    EXPECT_EQ(ResolveFace(roman)->faceName, u"Times New Roman");
    EXPECT_EQ(ResolveFace(roman)->fileFamily, "Liberation Serif");
    EXPECT_EQ(ResolveFace(modern)->faceName, u"Courier New");
    EXPECT_EQ(ResolveFace(modern)->fileFamily, "Liberation Mono");
}

TEST(FontsResolution, WeightAndSlantPickTheStyleFiles) {
    auto regular = ResolveFace(Request(u"Arial"));
    auto bold = ResolveFace(Request(u"Arial", 700));
    auto italic = ResolveFace(Request(u"Arial", 400, true));
    // The results are optional values and are dereferenced below, so the test has to stop here if
    // one is empty.
    ASSERT_TRUE(regular && bold && italic);
    EXPECT_NE(regular->file, bold->file);
    EXPECT_NE(regular->file, italic->file);
    EXPECT_NE(bold->file, italic->file);
    // Bold and italic have files of their own, so neither may be imitated from the regular one.
    EXPECT_FALSE(bold->syntheticBold);
    EXPECT_FALSE(italic->syntheticItalic);
    // A semi-light weight stays regular.
    EXPECT_EQ(ResolveFace(Request(u"Arial", 300))->file, regular->file);
}

TEST(FontsResolution, AvailabilityAndListing) {
    EXPECT_TRUE(bIsFaceAvailable(u"Arial"));
    EXPECT_TRUE(bIsFaceAvailable(u"courier new"));
    EXPECT_TRUE(bIsFaceAvailable(u"DejaVu Sans"));
    EXPECT_FALSE(bIsFaceAvailable(u"No Such Face 42"));
    EXPECT_FALSE(bIsFaceAvailable(u""));
    std::vector<std::u16string> names = ListFaceNames();
    // Guards the access to names[0] as well as checking that the list is not nearly empty.
    ASSERT_GE(names.size(), 4u);
    EXPECT_EQ(names[0], u"Arial");
    EXPECT_NE(std::find(names.begin(), names.end(), u"Liberation Sans"), names.end());
    // Compares each pair once with the resolver's own equality, so two spellings it treats as the
    // same face would count as a duplicate.
    for (size_t i = 0; i < names.size(); ++i)
        for (size_t j = i + 1; j < names.size(); ++j)
            EXPECT_FALSE(bFaceNamesEqual(names[i], names[j])) << Utf16ToUtf8(names[i]);
}

TEST(FontsResolution, ScriptFallbackFindsAFaceWithTheCharacter) {
    FontRequest request = Request(u"Arial");
    auto font = CFont::pGet(request);
    ASSERT_TRUE(font);
    // Liberation Sans covers Latin, Greek, Cyrillic and Hebrew; these need other faces.
    const char32_t samples[] = {U'\u0627', U'\u0E01', U'\u0915', U'\u4E2D', U'\u3042'};
    for (char32_t c : samples) {
        // Confirms first that the primary face lacks the character; otherwise finding it in the
        // fallback would prove nothing.
        EXPECT_FALSE(font->Primary().bHasGlyph(c)) << int(c);
        auto fallback = font->pFallbackFor(c, "");
        ASSERT_TRUE(fallback) << int(c);
        EXPECT_TRUE(fallback->bHasGlyph(c)) << int(c);
        // The fallback has to match the primary's pixel size, or mixed text would change size in
        // the middle of a line.
        EXPECT_EQ(fallback->nPpem(), font->Primary().nPpem());
    }
    EXPECT_FALSE(font->pFallbackFor(U'\U0010FFFD', ""));  // private use: nothing has it
}

}  // namespace
}  // namespace qx::fonts
