// The codec factory: the object of each type id, the extension table, signature tests gated
// by the enabled formats and the source kind, and probing.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "bmp_builder.h"
#include "codec_test_support.h"
#include "codecs/codec_factory.h"
#include "draw/gdiplus_runtime.h"
#include "foundation/xstring.h"
#include "image/codec_factory.h"
#include "image/image_types.h"
#include "platform/win32/standin_libraries.h"

namespace {

// Pads with zeros up to size and does not shorten longer text. A plain literal ends at its first
// zero byte, so signatures with inner zeros are passed as std::string with an explicit length.
std::vector<uint8_t> Bytes(const std::string& text, size_t size = 0) {
    std::vector<uint8_t> bytes(text.begin(), text.end());
    if (bytes.size() < size) bytes.resize(size, 0);
    return bytes;
}

// A complete file, unlike the signature stubs below, so it satisfies any test that looks beyond
// the first bytes.
std::vector<uint8_t> SmallBmp() {
    STBmpSpec spec;
    spec.nWidth = 2;
    spec.nHeight = 2;
    spec.pixels = std::vector<uint8_t>(16, 0);
    return BuildBmpFile(spec);
}

// The 8-byte signature, then the length 13 and name of the first chunk without its data: enough to
// be recognised, not to be decoded.
std::vector<uint8_t> PngBytes() {
    return {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A, 0, 0, 0, 13, 'I', 'H', 'D', 'R'};
}

// An 18-byte TGA header (colour-mapped, 8 bits) that also passes the icon test: words 0, 1, n.
std::vector<uint8_t> TgaAlsoIcon() {
    // Read as a TGA, bytes 5 and 6 give a colour map of one entry. Read as an icon, bytes 4 and 5
    // are the entry count, 0x0100 = 256, so the same bytes pass both tests.
    return {0, 0, 1, 0, 0, 1, 0, 24, 0, 0, 0, 0, 1, 0, 1, 0, 8, 0};
}

// The explicit length of 20 keeps the zero bytes. The size field holds 20 - 8 = 12, as it does not
// count the tag and itself.
std::vector<uint8_t> WebpBytes() {
    // "RIFF", the size of what follows (12 bytes), "WEBP", a chunk header.
    return Bytes(std::string("RIFF\x0C\x00\x00\x00WEBPVP8 \x00\x00\x00\x00", 20));
}

class CodecFactory : public testing::Test {
protected:
    // Each test gets its own fixture object and so its own factory. Formats or SWF support
    // switched off in one test do not carry over to the next.
    std::unique_ptr<ICodecFactory> m_factory = pNewCodecFactory(nullptr);

    int32_t nChoose(std::vector<uint8_t> bytes, const char16_t* name, int32_t kind = kSourceFile) {
        CMemorySource source(std::move(bytes), name);
        const int32_t type = m_factory->nChooseType(source.pGet(), kind, nullptr);
        // Detection has to leave the stream at its start, because the same stream is afterwards
        // handed to the codec for loading. Every use of this helper checks it.
        EXPECT_EQ(source->nGetPosition(), 0u);
        return type;
    }
};

TEST_F(CodecFactory, MakesTheClassOfEachType) {
    struct STRow {
        int32_t type, reports, nameId;
    };
    // The requested id and the reported one can differ: 12 and 13 both report 9, and 14 reports 1
    // with the BMP name. Code that needs the requested type cannot get it back from the image.
    const STRow rows[] = {{1, 1, 1086},   {2, 2, 1081},   {3, 3, 1087},   {4, 4, 1088},
                          {5, 5, 1090},   {6, 6, 1089},   {7, 7, 1084},   {8, 8, 3590},
                          {9, 9, 1085},   {12, 9, 1091},  {13, 9, 1091},  {14, 1, 1086},
                          {15, 15, 1388}, {16, 16, 1401}, {17, 17, 3521}, {18, 18, 10633}};
    for (const STRow& row : rows) {
        ImagePtr image(m_factory->pCreateCodec(row.type));
        ASSERT_NE(image, nullptr) << row.type;
        EXPECT_EQ(image->nGetTypeId(), row.reports) << row.type;
        EXPECT_EQ(image->nGetFormatNameId(), row.nameId) << row.type;
        // The new object comes with one reference, which belongs to the caller; ImagePtr releases
        // it.
        EXPECT_EQ(image->nGetRefCount(), 1);
        // Icons count their entries: none before a load.
        const bool icon = row.reports == 9;
        EXPECT_EQ(image->nGetPageCount(), icon ? 0 : 1) << row.type;
    }
    // The id 102 is a valid answer of the extension table, for .pdf, yet no codec object exists
    // for it. Callers must expect null.
    for (int32_t type : {0, 19, 102, -1})
        EXPECT_EQ(m_factory->pCreateCodec(type), nullptr);

    // SWF only while its bit is set.
    EXPECT_EQ(m_factory->SetSwfSupport(0, 77), 1);
    EXPECT_EQ(m_factory->pCreateCodec(17), nullptr);
    // The provider is stored even while support is off.
    EXPECT_EQ(m_factory->nGetSwfProvider(), 77);
    // The switch is read at each creation, so the same factory makes type 17 again.
    m_factory->SetSwfSupport(1, 0);
    ImagePtr swf(m_factory->pCreateCodec(17));
    EXPECT_NE(swf, nullptr);
}

TEST_F(CodecFactory, CloneOfACodecImageIsAPlainBmpImage) {
    ImagePtr gif(m_factory->pCreateCodec(3));
    // The clone is a separate object with its own reference. It does not keep the codec's type: 3
    // becomes 1.
    ImagePtr clone(gif->pClone());
    EXPECT_EQ(clone->nGetTypeId(), 1);
    EXPECT_EQ(clone->nGetFormatNameId(), 1086);
}

TEST_F(CodecFactory, ExtensionTable) {
    struct STRow {
        const char16_t* text;
        int32_t type;
    };
    // The leading dot is optional and case is ignored. Nothing is trimmed, so "png " with its
    // space is unknown, and unknown text answers 0.
    const STRow rows[] = {{u".jpeg", 2}, {u".JPG", 2},  {u"jpg", 2},    {u".Png", 8},
                          {u"webp", 18}, {u".ani", 12}, {u".pdf", 102}, {u".bmp", 1},
                          {u"", 0},      {u".", 0},     {u".xyz", 0},   {u"png ", 0}};
    for (const STRow& row : rows) {
        EXPECT_EQ(m_factory->nTypeFromExtension(row.text), row.type);
    }
    EXPECT_EQ(m_factory->nTypeFromExtension(nullptr), 0);
    CXString list;
    m_factory->GetExtensionList(list);
    const std::u16string text(list.pGetText());
    // Searching backwards from position 0 makes this a prefix test. Every extension is followed by
    // a tab, the last one too, which gives the 11 characters compared below.
    EXPECT_EQ(text.rfind(u".jpeg\t.jpg\t.gif\t", 0), 0u);
    EXPECT_EQ(text.substr(text.size() - 11), u".webp\t.pdf\t");
}

TEST_F(CodecFactory, ExtensionOfANameStopsAtTheDirectory) {
    // The dot in dir.v2 must not count: the search ends at the last separator, backslash or slash.
    EXPECT_EQ(std::u16string(pFindExtension(u"C:\\dir.v2\\file")), u"");
    EXPECT_EQ(std::u16string(pFindExtension(u"/a.b/c.tga")), u".tga");
    EXPECT_EQ(std::u16string(pFindExtension(u"name")), u"");
    // A null name gives an empty string and not null, so the result can be used without a check.
    EXPECT_EQ(std::u16string(pFindExtension(nullptr)), u"");
}

TEST_F(CodecFactory, ExtensionThenContent) {
    EXPECT_EQ(nChoose(SmallBmp(), u"a.bmp"), 1);
    // A PNG named .JPG: the JPEG test fails, probing finds PNG.
    EXPECT_EQ(nChoose(PngBytes(), u"x.JPG"), 8);
    // TGA bytes that pass the icon test: ICO when probed, TGA by their extension.
    EXPECT_EQ(nChoose(TgaAlsoIcon(), u"v.dat"), 9);
    // The extension is tried before probing, so it decides between two types that both match the
    // content.
    EXPECT_EQ(nChoose(TgaAlsoIcon(), u"v.tga"), 6);
    // ".ani" is never confirmed by content.
    EXPECT_EQ(nChoose(SmallBmp(), u"c.ani"), 1);
    // Without a name: probing; an unknown kind: nothing.
    EXPECT_EQ(nChoose(SmallBmp(), u"", kSourceVMDataBlock), 1);
    // Name and content both say BMP here, so the 0 comes from the source kind alone.
    EXPECT_EQ(nChoose(SmallBmp(), u"a.bmp", 7), 0);
    EXPECT_EQ(nChoose(Bytes("nothing to see here", 64), u"a.bin"), 0);
}

TEST_F(CodecFactory, MagicBytesOfEachFormat) {
    struct STRow {
        std::vector<uint8_t> bytes;
        int32_t type;
    };
    // The JPEG marker is accepted at offset 12 as well as at the start, but not at any place: at
    // offset 5 the answer is 0.
    std::vector<uint8_t> jpegAfterPrefix(32, 0);
    jpegAfterPrefix[12] = 0xFF;
    jpegAfterPrefix[13] = 0xD8;
    std::vector<uint8_t> jpegElsewhere(32, 0);
    jpegElsewhere[5] = 0xFF;
    jpegElsewhere[6] = 0xD8;
    std::vector<uint8_t> emf(200, 0);
    // An EMF needs both marks: the value 1 in the first four bytes and " EMF" at offset 40.
    emf[0] = 1;
    std::memcpy(&emf[40], " EMF", 4);
    std::vector<uint8_t> pcd(3000, 0);
    std::memcpy(&pcd[2048], "PCD_IPI", 7);
    // Near misses stand beside the real signatures: GIF88a differs in one digit and II 2B in one
    // byte, and both must answer 0. Icon and cursor differ just in the third byte, 1 for type 9
    // and 2 for type 13.
    const STRow rows[] = {
        {SmallBmp(), 1},
        {Bytes("\xFF\xD8\xFF\xE0", 32), 2},
        {jpegAfterPrefix, 2},
        {jpegElsewhere, 0},
        {Bytes("GIF89a", 16), 3},
        {Bytes("GIF87a", 16), 3},
        {Bytes("GIF88a", 16), 0},
        {pcd, 4},
        {Bytes(std::string("8BPS\x00\x01", 6), 26), 5},
        {Bytes("II\x2A", 8), 7},
        {Bytes(std::string("MM\x00\x2A", 4), 8), 7},
        {Bytes("II\x2B", 8), 0},
        {PngBytes(), 8},
        {Bytes(std::string("\x00\x00\x01\x00\x01\x00", 6), 22), 9},
        {emf, 10},
        {Bytes(std::string("\x01\x00\x09\x00\x00\x03", 6), 40), 11},
        {Bytes(std::string("\x00\x00\x02\x00\x01\x00", 6), 22), 13},
        {Bytes(std::string("BA\x28\x00\x00\x00", 6), 30), 14},
        {Bytes(std::string("\x0A\x05\x01", 3), 128), 15},
        {Bytes(std::string("IBM\x00", 4), 30), 16},
        {Bytes("FWS\x06", 8), 17},
        {Bytes("CWS\x06", 8), 17},
        {WebpBytes(), 18},
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        // With an empty name there is no extension to go by, so the content alone decides.
        EXPECT_EQ(nChoose(rows[i].bytes, u"", kSourceVMDataBlock), rows[i].type) << "row " << i;
    }
}

TEST_F(CodecFactory, DisabledFormatsAreNeitherNamedNorProbed) {
    // Recognised while its bit is set, so the 0 after clearing comes from the mask and not from
    // the bytes.
    EXPECT_EQ(nChoose(WebpBytes(), u"picture.webp"), 18);
    m_factory->rGetFormatMask().Clear(CFormatMask::kWebp);
    EXPECT_EQ(nChoose(WebpBytes(), u"picture.webp"), 0);
    m_factory->rGetFormatMask().Clear(CFormatMask::kPng);
    EXPECT_EQ(nChoose(PngBytes(), u"p.png"), 0);
    // BMP, JPEG and GIF have no bit: always tested.
    m_factory->rGetFormatMask().Clear(0xFFFFFFFF);
    EXPECT_EQ(nChoose(SmallBmp(), u"a.bmp"), 1);
    EXPECT_EQ(nChoose(Bytes("GIF89a", 16), u"a.gif"), 3);
}

TEST_F(CodecFactory, PackedDibsAreNeverFileFormats) {
    const int32_t kind = kSourcePackedDib;
    CMemorySource bmp(SmallBmp());
    EXPECT_FALSE(m_factory->bMatchType(bmp.pGet(), kind, nullptr, 1));
    CMemorySource ico(Bytes(std::string("\x00\x00\x01\x00\x01\x00", 6), 22));
    EXPECT_FALSE(m_factory->bMatchType(ico.pGet(), kind, nullptr, 9));
    // The same bytes match as a file, which shows that the refusal above came from the kind.
    EXPECT_TRUE(m_factory->bMatchType(ico.pGet(), kSourceFile, nullptr, 9));
    CMemorySource array(Bytes(std::string("BA\x28\x00\x00\x00", 6), 30));
    EXPECT_FALSE(m_factory->bMatchType(array.pGet(), kind, nullptr, 14));
    // The bytes are those of type 14. Type 12 is not matched by content, which is why a file named
    // .ani falls through to probing.
    EXPECT_FALSE(m_factory->bMatchType(array.pGet(), kSourceFile, nullptr, 12));
    EXPECT_FALSE(m_factory->bMatchType(array.pGet(), kSourceFile, nullptr, 102));
}

TEST_F(CodecFactory, IbmIconsAreNotTakenForBmp) {
    // "IBM" followed by a BMP file header at offset 1.
    std::vector<uint8_t> bytes = {'I'};
    const std::vector<uint8_t> bmp = SmallBmp();
    // The 'I' in front of the file's own "BM" spells "IBM" and moves the whole BMP to offset 1.
    bytes.insert(bytes.end(), bmp.begin(), bmp.end());
    CMemorySource source(bytes);
    EXPECT_FALSE(m_factory->bMatchType(source.pGet(), kSourceFile, nullptr, 1));
    // With the IBM icon format off, the same bytes do pass as BMP. The refusal above thus depends
    // on that bit, and clearing it changes the answer for another type.
    m_factory->rGetFormatMask().Clear(CFormatMask::kIbmIcon);
    EXPECT_TRUE(m_factory->bMatchType(source.pGet(), kSourceFile, nullptr, 1));
}

TEST_F(CodecFactory, GdiplusSwitchStaysOffWithoutGdiplus) {
    StopGdiplusOnce();
    QxSetLibraryMissing(u"gdiplus.dll", TRUE);
    // With the library missing, the request to switch on answers 0 and the switch stays off.
    // EXPECT, not ASSERT, lets the restoring calls below run even when a check fails.
    EXPECT_EQ(m_factory->nSetUseGdiplusCodecs(1), 0);
    EXPECT_FALSE(m_factory->bUsesGdiplusCodecs());
    EXPECT_EQ(m_factory->nSetUseGdiplusCodecs(0), 0);
    // The library has to be available again before the failed start is forgotten, as this state
    // lies outside the fixture and would reach later tests.
    QxSetLibraryMissing(u"gdiplus.dll", FALSE);
    StopGdiplusOnce();  // forget the failed start, so later tests start GDI+ again
    ForgetGdiplusLoadFailure();
}

TEST_F(CodecFactory, FilterTextsAreSingleLines) {
    CXString texts;
    m_factory->GetFilterTexts(texts);
    const std::u16string text(texts.pGetText());
    // 14 texts: exactly 13 separators, none at the end, no other line breaks.
    size_t separators = 0;
    // Each search resumes two characters on, behind the pair just found.
    for (size_t at = text.find(u"\r\n"); at != std::u16string::npos;
         at = text.find(u"\r\n", at + 2))
        ++separators;
    EXPECT_EQ(separators, 13u);
    size_t breaks = 0;
    for (char16_t c : text)
        breaks += (c == u'\r' || c == u'\n');
    // 13 separators of two characters make 26. A larger count would mean a stray line break inside
    // one of the texts.
    EXPECT_EQ(breaks, 26u);
}

}  // namespace
