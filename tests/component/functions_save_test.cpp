// The save functions' own work, on scripted pictures and destinations: the names they write
// to, the options and codec parameters they hand on, files replaced only by a complete save,
// the bytes answered for "*EN MEMOIRE*", and the errors of files that cannot be written.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "component/functions/save_destination.h"
#include "component/functions/save_file.h"
#include "component/functions/save_file_name.h"
#include "component/functions/vm_array.h"
#include "component/image_type/counted_ref.h"
#include "draw/model/colour.h"
#include "foundation/module_def.h"
#include "foundation/stream_holder.h"
#include "foundation/xblob.h"
#include "foundation/xerror.h"
#include "image/pictures/codec_save_params.h"
#include "image/pictures/save_options.h"
#include "tests/component/functions_test_destination.h"
#include "vm/vm_value.h"

namespace {

namespace fs = std::filesystem;

// A picture that writes the given bytes when saved, or writes part of them and fails with an
// error of its own; it keeps the options of every save.
class ScriptedPicture final : public CPicture {
public:
    // Differs from 610010, the number expected when a file cannot be created, so a test can tell
    // that the picture's own error reached the caller and was not replaced by a later one.
    static constexpr uint32_t kWriterError = 250001;

    // Constructor and destructor are private, so a picture can only live on the heap and go away
    // through its reference count. It is returned with one reference already taken, which the
    // tests hand to a TCountedRef.
    static ScriptedPicture* pNew(std::string bytes, bool fails = false) {
        ScriptedPicture* picture = new ScriptedPicture(std::move(bytes), fails);
        picture->AddRef();
        return picture;
    }
    int32_t nGetWidth() override { return 40; }
    int32_t nGetHeight() override { return 30; }
    // Notes the options first, then writes, so a save that fails is recorded as well. A failing
    // picture still delivers half its bytes, which gives the save functions partial output that
    // they have to discard.
    bool bSaveToStream(CStreamHolder* stream, const CImageDrawParams* options,
                       CXError* error) override {
        // The values are copied out one by one because the options belong to the caller and are
        // looked at only after the save has returned.
        saved.push_back({nGetSaveFormat(*options), nGetSaveValue(*options),
                         options->nTransparentColourSet, options->transparentColour.nValue,
                         bGetSaveAlpha(*options)});
        // "half written" has 12 characters, so the failing picture writes the 6 bytes "half w"
        // before it gives up.
        const size_t count = m_fails ? m_bytes.size() / 2 : m_bytes.size();
        // A refused write returns before the scripted error is set. Seeing kWriterError therefore
        // means the stream had accepted the partial bytes.
        if (!stream->bWrite(m_bytes.data(), static_cast<uint32_t>(count), nullptr)) return false;
        if (m_fails && error != nullptr) error->SetError(gModuleDef, kWriterError, u"scripted", u"half written");
        return !m_fails;
    }

    struct Saved {
        int32_t format, value, transparentSet;
        uint32_t transparent;
        bool alpha;
    };
    // One entry for a call of bSaveToStream, in call order; the tests check its size to prove that
    // a picture was saved once or not at all.
    std::vector<Saved> saved;

private:
    ScriptedPicture(std::string bytes, bool fails)
        : CPicture(nullptr), m_bytes(std::move(bytes)), m_fails(fails) {}
    ~ScriptedPicture() override = default;

    std::string m_bytes;
    bool m_fails;
};

// A runtime control that writes its own files: it keeps what it was asked.
class SelfSavingDestination final : public IZEPImage {
public:
    // The counts are constant because the control lives on the test's stack: no balance of AddRef
    // and Release may ever delete it.
    int32_t AddRef() override { return 1; }
    int32_t Release() override { return 1; }
    void Invalidate(const void*, BOOL) override {}
    void EndDrawing(int32_t) override {}
    int32_t nGetWidth() override { return 0; }  // its size does not matter
    // Together with the zero size above this fixes an order. A plain destination of width 0 is
    // answered false without being asked for a picture, yet this control must still receive its
    // call, so the question whether it saves itself has to come before the size check.
    BOOL bSavesItself() override { return TRUE; }
    // The meaning of parameters depends on the codec: for JPEG and PNG it points to a record, for
    // plain BMP and GIF it is a number carried in the pointer.
    void SaveThroughCodec(LPCWSTR name, int32_t codecId, void* parameters, int32_t bits,
                          CVMValue* result, CXError*) override {
        savedName = name;
        codec = codecId;
        // Kept as an integer and never dereferenced here, since for BMP the value may be just 4
        // and for GIF 256.
        word = reinterpret_cast<intptr_t>(parameters);
        bitsPerPixel = bits;
        // The records are the caller's, valid for the call only.
        if (codecId == kSaveCodecJpeg) jpeg = *static_cast<const STJpegSaveOptions*>(parameters);
        if (codecId == kSaveCodecPng) png = *static_cast<const STPngSaveOptions*>(parameters);
        // The control answers through the result itself; the test then checks that this true comes
        // back to the caller of the save function.
        result->SetBoolean(1);
    }
    std::u16string savedName;
    int32_t codec = 0;
    intptr_t word = 0;
    int32_t bitsPerPixel = 0;
    STJpegSaveOptions jpeg;
    STPngSaveOptions png;
};

// Gives a test its own new directory, so a test can compare the complete list of entries and
// notice a leftover file as well as a missing one. The static helpers turn files and runtime
// values into strings that can be compared directly.
class SaveFunctions : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/qxsave-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_directory = pattern;
    }
    // Removes the tree recursively, because a test may leave a folder in it and not just files.
    void TearDown() override { fs::remove_all(m_directory); }

    std::string Path(const std::string& leaf) const { return m_directory + "/" + leaf; }
    // Widens character by character, which is correct for ASCII only. The paths and names used
    // here are ASCII.
    static std::u16string Wide(const std::string& text) { return {text.begin(), text.end()}; }
    // A file that cannot be opened gives an empty string, the same as an empty file. Comparing
    // with non-empty contents therefore proves that the file exists too.
    static std::string Contents(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // The stream is a temporary, destroyed at the end of the statement, so the bytes are flushed
    // and the file closed before the caller goes on.
    static void Write(const std::string& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    }
    // Directory iteration has no defined order, so a test that expects more than one name must
    // sort the list before comparing it.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_directory))
            names.push_back(entry.path().filename().string());
        return names;
    }
    // The length comes from the blob and not from a terminator, so zero bytes inside the value
    // survive. A value that yields no buffer gives an empty string.
    static std::string Bytes(const CVMValue& value) {
        CXBlob blob;
        if (value.nGetBuffer(blob) != 0 || blob.pGetData() == nullptr) return {};
        return {reinterpret_cast<const char*>(blob.pGetData()),
                static_cast<size_t>(blob.nGetSize())};
    }
    // The type is tested before the word, so a non-zero number or a filled buffer does not pass
    // for true. The word starts at 0, the failing value, in case the call succeeds without storing
    // anything.
    static bool bIsTrue(const CVMValue& value) {
        uint32_t word = 0;
        return value.eGetType() == kVMBoolean && value.nGetWord(&word) == 0 && word != 0;
    }
    // Not the negation of bIsTrue: a value that is no boolean fails both. An empty buffer given in
    // place of false is thus caught, and the word starts at 1 so that false has to be really
    // stored.
    static bool bIsFalse(const CVMValue& value) {
        uint32_t word = 1;
        return value.eGetType() == kVMBoolean && value.nGetWord(&word) == 0 && word == 0;
    }

    std::string m_directory;
};

// nAppendSaveExtension both fills the name and returns its length in characters, and the two are
// checked against the same expected string.
TEST(SaveFileNames, ANameWithoutExtensionGetsTheFormats) {
    const std::u16string longStem(300, u'a');
    struct Case {
        std::u16string name;
        int32_t format;
        std::u16string expected;
    };
    // Only a dot after the last separator counts. In archive.v2\out the dot lies before the
    // backslash, so .bmp is added, while picture.png saved as format 3 keeps its .png although the
    // format is another one. A final dot is enough to count as an extension: "trailing." keeps its
    // 9 characters.
    const Case cases[] = {
        {u"out", 0, u"out.bmp"},
        {u"out", 1, u"out.png"},
        {u"out", 3, u"out.jpg"},
        {u"out", 4, u"out.gif"},
        {u"out", 5, u"out.ico"},
        {u"out", 6, u"out.tif"},
        {u"out", 7, u"out.webp"},
        {u"out", 2, u"out"},                              // the record's default: none
        {u"picture.png", 3, u"picture.png"},              // any extension is kept
        {u"archive.v2\\out", 0, u"archive.v2\\out.bmp"},  // a dot in a folder is not one
        {u"archive.v2/out", 1, u"archive.v2/out.png"},
        {u"C:out", 6, u"C:out.tif"},
        {u"trailing.", 4, u"trailing."},
        {longStem + u".png", 0, longStem + u".png"},  // past 260 characters too
        {u"", 0, u".bmp"},
    };
    for (const Case& c : cases) {
        std::u16string out;
        // For the long stem the expected length is 300 + 4 = 304, so a result cut at a fixed path
        // length would show here as well as in the text.
        EXPECT_EQ(nAppendSaveExtension(c.name.c_str(), c.format, out),
                  static_cast<int32_t>(c.expected.size()));
        EXPECT_TRUE(out == c.expected) << std::string(c.name.begin(), c.name.end());
    }
    // The match is exact, upper case included, and a null name is simply not the in-memory name. A
    // name in another case is treated as a file name, which AFileThatCannotBeMadeReportsItsName
    // relies on.
    EXPECT_TRUE(bIsInMemoryFileName(u"*EN MEMOIRE*"));
    EXPECT_FALSE(bIsInMemoryFileName(u"*en memoire*"));
    EXPECT_FALSE(bIsInMemoryFileName(nullptr));
}

// The function answers in two forms through one integer: a plain number, or the address of a
// record inside the storage given by the caller. The table says which form a set of options must
// produce and what it must contain.
TEST(CodecSaveParams, SaveOptionsBecomeACodecAndItsParameters) {
    // Put into the codec variable before the call, so that a format without a codec can be seen to
    // leave the variable alone.
    constexpr int32_t kUnset = 77;
    struct Case {
        int32_t format, value, transparentSet, alpha;
        uint32_t jpegFlags;
        int32_t codec;       // kUnset: left as the caller set it
        const char* record;  // "word", "png", "jpeg", "gif" or "none"
        int32_t word;        // the word itself, or the record's count/quality
    };
    // GIF shows the switch between the two forms: 256 colours without a transparent colour travel
    // as the word 256, while 16 colours with one need the record and another codec. JPEG value -1
    // becomes quality 80, and 55 stays 55. Formats 2, 5, 6 and 7 are given the value 4 but must
    // return 0, so the value does not leak through when no codec is chosen.
    const Case cases[] = {
        {0, 4, 0, 0, 0, kSaveCodecBmp, "word", 4},
        {0, 0, 1, 1, 0, kSaveCodecBmp, "word", 0},
        {1, -1, 1, 0, 0, kSaveCodecPng, "png", 0},
        {1, -1, 0, 1, 0, kSaveCodecPng, "png", 0},
        {3, -1, 0, 0, 0, kSaveCodecJpeg, "jpeg", 80},
        {3, 55, 0, 0, 9, kSaveCodecJpeg, "jpeg", 55},
        {4, 256, 0, 0, 0, kSaveCodecGif, "word", 256},
        {4, 16, 1, 0, 0, kSaveCodecGifTransparent, "gif", 16},
        {2, 4, 0, 0, 0, kUnset, "none", 0},
        {5, 4, 0, 0, 0, kUnset, "none", 0},
        {6, 4, 0, 0, 0, kUnset, "none", 0},
        {7, 4, 0, 0, 0, kUnset, "none", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " value " << c.value);
        CImageDrawParams options;
        SetSaveFormat(options, c.format);
        SetSaveValue(options, c.value);
        options.nTransparentColourSet = c.transparentSet;
        // The three bytes differ, so a swapped colour channel would be noticed. It is set even
        // when the transparent flag is 0, because the PNG record is expected to carry flag and
        // colour independently.
        options.transparentColour = 0x123456;
        SetSaveAlpha(options, c.alpha != 0);
        SetSaveJpegFlags(options, c.jpegFlags);
        // Must live as long as the returned word is used, since that word may be the address of
        // one of its members.
        STCodecParams storage;
        int32_t codec = kUnset;
        const intptr_t word = pCodecParamsFromSaveOptions(&options, &codec, &storage);
        EXPECT_EQ(codec, c.codec);
        const std::string record = c.record;
        if (record == "word" || record == "none") {
            EXPECT_EQ(word, c.word);
        } else if (record == "png") {
            // Fatal on purpose: if the word is not the address of this record, the fields compared
            // below say nothing about the call.
            ASSERT_EQ(word, reinterpret_cast<intptr_t>(&storage.png));
            EXPECT_EQ(storage.png.nAlphaMode, 1);
            EXPECT_EQ(storage.png.bTransparentColour, c.transparentSet);
            EXPECT_EQ(storage.png.transparentColour, 0x123456u);
            EXPECT_EQ(storage.png.bSourceHasAlpha, c.alpha);
        } else if (record == "jpeg") {
            ASSERT_EQ(word, reinterpret_cast<intptr_t>(&storage.jpeg));
            // The record carries its own size in bytes, which the function has to fill in along
            // with the options.
            EXPECT_EQ(storage.jpeg.nSize, sizeof(STJpegSaveOptions));
            EXPECT_EQ(storage.jpeg.nQuality, c.word);
            EXPECT_EQ(storage.jpeg.nFlags, c.jpegFlags);
            EXPECT_EQ(storage.jpeg.pSegmentSource, nullptr);
            EXPECT_EQ(storage.jpeg.nDensity, -1);
        } else {
            ASSERT_EQ(word, reinterpret_cast<intptr_t>(&storage.gif));
            EXPECT_EQ(storage.gif.nColourCount, c.word);
            // The GIF record holds the fixed colour 0xFF00FF and not the 0x123456 set in the
            // options, unlike the PNG record above.
            EXPECT_EQ(storage.gif.transparentColour, 0xFF00FFu);
        }
    }
    int32_t codec = kUnset;
    // Without options nothing is converted: the word is 0, the codec keeps its old value, and the
    // missing storage is not needed.
    EXPECT_EQ(pCodecParamsFromSaveOptions(nullptr, &codec, nullptr), 0);
    EXPECT_EQ(codec, kUnset);
}

// When the destination saves itself, the save functions only translate their arguments into a
// codec, parameters and a depth. No picture is requested and no file name is completed.
TEST_F(SaveFunctions, AControlThatSavesItselfGetsTheCodecOfEachFunction) {
    qx_test::DrawingInstance instance;
    struct Case {
        const char* what;
        int32_t codec;
        int32_t bits;
    };
    // The depth describes the picture and not the colours in the file: a BMP of 16 colours still
    // asks for 24 bits. Only the PNG with a key colour asks for 32.
    const Case cases[] = {
        {"bmp16", kSaveCodecBmp, 24},
        {"jpeg-1", kSaveCodecJpeg, 24},
        {"gif", kSaveCodecGif, 24},
        {"png", kSaveCodecPng, 32},
    };
    for (const Case& c : cases) {
        // A new control per case, so the fields noted for one function cannot satisfy the checks
        // of the next.
        SelfSavingDestination control;
        CVMValue result;
        const std::string what = c.what;
        if (what == "bmp16") instance->SaveAsBmp(&result, &control, u"x", 16);
        if (what == "jpeg-1") instance->SaveAsJpeg(&result, &control, u"x", -1, 4);
        if (what == "gif") instance->SaveAsGif(&result, &control, u"x", 256);
        if (what == "png") instance->SaveAsPng(&result, &control, u"x", RGB(1, 2, 3));
        EXPECT_TRUE(bIsTrue(result)) << what;
        EXPECT_TRUE(control.savedName == u"x") << "the control completes the name itself";
        EXPECT_EQ(control.codec, c.codec) << what;
        EXPECT_EQ(control.bitsPerPixel, c.bits) << what;
        if (what == "bmp16" || what == "gif") {
            // SaveAsBmp turns the colour count into bits per pixel, 16 colours giving 4 because 2
            // to the power 4 is 16. SaveAsGif passes its count of 256 on unchanged.
            EXPECT_EQ(control.word, what == "gif" ? 256 : 4) << "the word itself";
        }
        if (what == "jpeg-1") {
            EXPECT_EQ(control.jpeg.nQuality, 80) << "quality -1 is the default quality";
            EXPECT_EQ(control.jpeg.nFlags, 4u);
        }
        if (what == "png") {
            // The key colour is therefore handed on as a transparent colour. In the next test a
            // destination that does keep alpha gets the alpha flag instead, and its key colour is
            // dropped.
            EXPECT_EQ(control.png.bTransparentColour, 1) << "a control keeps no alpha";
            EXPECT_EQ(control.png.transparentColour, RGB(1, 2, 3));
            EXPECT_EQ(control.png.bSourceHasAlpha, 0);
        }
    }
}

// The ordinary path: the function asks the destination for a picture at a chosen depth, then has
// that picture write itself. Both halves are checked, the request on the destination and the
// options on the picture, and last the file that results.
TEST_F(SaveFunctions, SaversHandTheirOptionsAndDepthToThePicture) {
    struct Case {
        const char* what;
        bool keepsAlpha;
        int32_t format, value, transparentSet;
        uint32_t transparent;
        bool alpha;
        int32_t bits;
    };
    // BMP counts become bits, 16 to 4 and 256 to 8, but 2 colours give 0. A PNG key colour sets
    // the transparent colour only if the destination keeps no alpha; otherwise the alpha flag is
    // set and the colour stays at 0xFF00FF. Either way a key colour raises the depth from 24 to
    // 32.
    const Case cases[] = {
        {"bmp16", false, 0, 4, 0, 0xFF00FF, false, 24},
        {"bmp256", false, 0, 8, 0, 0xFF00FF, false, 24},
        {"bmp2", false, 0, 0, 0, 0xFF00FF, false, 24},
        {"jpeg", false, 3, 70, 0, 0xFF00FF, false, 24},
        {"gif", false, 4, 256, 0, 0xFF00FF, false, 24},
        {"png-key", false, 1, -1, 1, RGB(0, 255, 0), false, 32},
        {"png-key-alpha", true, 1, -1, 0, 0xFF00FF, true, 32},
        {"png-plain", false, 1, -1, 0, 0xFF00FF, false, 24},
        {"png-none", false, 1, -1, 0, 0xFF00FF, false, 24},  // a "none" colour keys nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Declared before the destination, which is given a plain pointer to it, so the picture is
        // released last.
        TCountedRef<ScriptedPicture> picture(ScriptedPicture::pNew("BYTES"));
        qx_test::TestDestination destination(40, 30, {.keepsAlpha = c.keepsAlpha});
        destination.pictureToGive = picture.Get();
        qx_test::DrawingInstance instance;
        CVMValue result;
        const std::string what = c.what;
        const std::u16string name = Wide(Path(what));
        // Stays 0 for BMP, JPEG and GIF, and the picture request is expected to contain that 0 for
        // them.
        uint32_t colour = 0;
        if (what == "bmp16") instance->SaveAsBmp(&result, &destination, name.c_str(), 16);
        if (what == "bmp256") instance->SaveAsBmp(&result, &destination, name.c_str(), 256);
        if (what == "bmp2") instance->SaveAsBmp(&result, &destination, name.c_str(), 2);
        if (what == "jpeg") instance->SaveAsJpeg(&result, &destination, name.c_str(), 70, 0);
        if (what == "gif") instance->SaveAsGif(&result, &destination, name.c_str(), 256);
        // rfind with start 0 tests for a prefix, so this line serves both "png-key" and
        // "png-key-alpha".
        if (what.rfind("png-key", 0) == 0) colour = RGB(0, 255, 0);
        if (what == "png-plain") colour = kColourNotGiven;
        if (what == "png-none") colour = kColourNone;
        if (what.rfind("png", 0) == 0)
            instance->SaveAsPng(&result, &destination, name.c_str(), colour);
        EXPECT_TRUE(bIsTrue(result));
        // Fatal, because the next line takes the first element. It also rules out a second save of
        // the same picture.
        ASSERT_EQ(picture->saved.size(), 1u);
        const ScriptedPicture::Saved& saved = picture->saved[0];
        EXPECT_EQ(saved.format, c.format);
        EXPECT_EQ(saved.value, c.value);
        EXPECT_EQ(saved.transparentSet, c.transparentSet);
        EXPECT_EQ(saved.transparent, c.transparent);
        EXPECT_EQ(saved.alpha, c.alpha);
        ASSERT_EQ(destination.pictureRequests.size(), 1u);
        EXPECT_EQ(destination.pictureRequests[0][0], 512u);
        EXPECT_EQ(destination.pictureRequests[0][1], static_cast<uint32_t>(c.bits));
        // The colour reaches the destination just as it was passed, kColourNotGiven and
        // kColourNone included, even where the save options end up without a transparent colour.
        EXPECT_EQ(destination.pictureRequests[0][2], colour);
        const std::u16string extension = pGetSaveExtension(c.format);
        // The name was given without an extension, so finding the bytes here proves that the
        // function completed it with the one for its format.
        EXPECT_EQ(Contents(Path(what) + std::string(extension.begin(), extension.end())), "BYTES");
    }
}

TEST_F(SaveFunctions, InMemoryTheAnswerIsExactlyTheBytesWritten) {
    // 40 x 30 pixels: a buffer sized for them would carry 3600 bytes.
    TCountedRef<ScriptedPicture> picture(ScriptedPicture::pNew("BM and a few more bytes"));
    qx_test::TestDestination destination(40, 30);
    destination.pictureToGive = picture.Get();
    qx_test::DrawingInstance instance;
    CVMValue result;
    instance->SaveAsBmp(&result, &destination, u"*EN MEMOIRE*", 0);
    // On success the answer is the buffer itself and not a boolean, so callers tell success from
    // failure by the type of the value.
    EXPECT_EQ(result.eGetType(), kVMBuffer);
    EXPECT_EQ(Bytes(result), "BM and a few more bytes");
    // No working file may stay behind either, although the picture writes to a stream as it does
    // for a file.
    EXPECT_TRUE(Entries().empty());
    EXPECT_FALSE(instance->pGetError()->bIsError());
}

TEST_F(SaveFunctions, ACompleteSaveReplacesTheFileAndLeavesNothingElse) {
    Write(Path("kept.png"), "old contents");
    TCountedRef<ScriptedPicture> picture(ScriptedPicture::pNew("new contents"));
    qx_test::TestDestination destination(40, 30);
    destination.pictureToGive = picture.Get();
    qx_test::DrawingInstance instance;
    CVMValue result;
    // The name lacks its extension, so the old file is only reached if the completed name is the
    // one replaced.
    instance->SaveAsPng(&result, &destination, Wide(Path("kept")).c_str(), kColourNotGiven);
    EXPECT_TRUE(bIsTrue(result));
    EXPECT_EQ(Contents(Path("kept.png")), "new contents");
    // The exact list shows that whatever was used while saving is gone once the new file is in
    // place.
    EXPECT_EQ(Entries(), std::vector<std::string>{"kept.png"});
}

// Runs the same failing picture once towards a file and once towards memory, since both must
// answer false and keep the writer's error.
TEST_F(SaveFunctions, AFailedSaveLeavesTheOldFileAndTheWritersError) {
    Write(Path("kept.bmp"), "old contents");
    for (const char16_t* memory : {u"", u"*EN MEMOIRE*"}) {
        TCountedRef<ScriptedPicture> picture(ScriptedPicture::pNew("half written", true));
        qx_test::TestDestination destination(40, 30);
        destination.pictureToGive = picture.Get();
        qx_test::DrawingInstance instance;
        CVMValue result;
        // The empty string in the loop marks the file case and is replaced by the path; the other
        // entry is used as it stands.
        const std::u16string name = memory[0] != 0 ? memory : Wide(Path("kept.bmp"));
        instance->SaveAsBmp(&result, &destination, name.c_str(), 0);
        EXPECT_TRUE(bIsFalse(result)) << "false, not an empty buffer";
        // The number set by the picture has to survive the cleaning up that follows the failure.
        EXPECT_EQ(instance->pGetError()->nGetErrorNumber(), ScriptedPicture::kWriterError);
    }
    // The picture had already delivered 6 bytes when it failed, so the old contents can only
    // survive if those bytes never went into the file under its final name.
    EXPECT_EQ(Contents(Path("kept.bmp")), "old contents");
    EXPECT_EQ(Entries(), std::vector<std::string>{"kept.bmp"});
}

TEST_F(SaveFunctions, AFileThatCannotBeMadeReportsItsName) {
    // This name exists but cannot become a file, whereas in the "missing" case the parent folder
    // does not exist. The two fail for different reasons and must report the same error.
    fs::create_directory(Path("taken.bmp"));  // a folder where the file would go
    struct Case {
        std::string name;
        std::string reported;  // in the message
    };
    const Case cases[] = {
        {Path("missing/out"), Path("missing/out.bmp")},
        {Path("taken"), Path("taken.bmp")},
        {"*En Memoire*", "*En Memoire*.bmp"},  // another case names a file
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TCountedRef<ScriptedPicture> picture(ScriptedPicture::pNew("BYTES"));
        qx_test::TestDestination destination(40, 30);
        destination.pictureToGive = picture.Get();
        qx_test::DrawingInstance instance;
        CVMValue result;
        instance->SaveAsBmp(&result, &destination, Wide(c.name).c_str(), 0);
        EXPECT_TRUE(bIsFalse(result));
        const CXError* error = instance->pGetError();
        EXPECT_EQ(error->nGetErrorNumber(), 610010u);
        EXPECT_EQ(error->nGetLevel(), 2);
        // Fatal, because building a string from a null pointer on the next line would be
        // undefined.
        ASSERT_NE(error->pGetMessage(), nullptr);
        const std::u16string message = error->pGetMessage();
        // The message must contain the completed name with .bmp, not the name the caller passed.
        // Only that part is searched for, so the wording around it is free to change.
        EXPECT_NE(message.find(Wide(c.reported)), std::u16string::npos);
    }
    // The folder must be neither removed nor replaced by the attempt.
    EXPECT_TRUE(fs::is_directory(Path("taken.bmp")));
    EXPECT_EQ(Entries(), std::vector<std::string>{"taken.bmp"});
}

// Having nothing to save is no error: the answer is false, and the error object stays clear so
// that callers can tell this from a failed write.
TEST_F(SaveFunctions, NothingToSaveAnswersFalseWithoutError) {
    TCountedRef<ScriptedPicture> picture(ScriptedPicture::pNew("BYTES"));
    // One zero side is enough to count as empty. It does have a picture to give, so the refusal
    // can only come from its size.
    qx_test::TestDestination empty(0, 30);
    empty.pictureToGive = picture.Get();
    qx_test::TestDestination withoutPicture(40, 30);
    qx_test::DrawingInstance instance;
    const std::u16string name = Wide(Path("out"));
    // The casts give the three entries one common type, which the list in the loop needs.
    for (IZEPImage* destination :
         {static_cast<IZEPImage*>(nullptr), static_cast<IZEPImage*>(&empty),
          static_cast<IZEPImage*>(&withoutPicture)}) {
        CVMValue result;
        instance->SaveAsGif(&result, destination, name.c_str(), 256);
        EXPECT_TRUE(bIsFalse(result));
    }
    EXPECT_TRUE(empty.pictureRequests.empty()) << "an empty destination is not asked";
    EXPECT_TRUE(picture->saved.empty());
    // One instance serves the three calls, so a single check at the end covers them all.
    EXPECT_FALSE(instance->pGetError()->bIsError());
    EXPECT_TRUE(Entries().empty());
}

// bWriteValueToFile takes bytes that already form a file, so there is no picture and no
// conversion: only the name is completed and the contents are copied.
TEST_F(SaveFunctions, KeptBytesAreWrittenUnchangedUnderTheCompletedName) {
    Write(Path("icon.ico"), "old icon");
    CVMValue bytes;
    // The length is passed because the bytes contain zeros: 4 leading bytes and "kept" make 8.
    // Treated as text, the value would end before its first character.
    ASSERT_EQ(bytes.nSetBuffer("\0\0\1\0kept", 8), 0);
    CVMValue empty;
    ASSERT_EQ(empty.nSetBuffer(nullptr, 0), 0);
    CVMValue number;
    number.SetInt32(7);
    struct Case {
        const CVMValue* value;
        std::string name;  // "" for "*EN MEMOIRE*"
        int32_t format;
        bool written;
    };
    // Two cases write. The others are refused for different reasons: a buffer of no bytes, a value
    // that is not a buffer, the in-memory name, which leaves no file to write, and a folder that
    // does not exist.
    const Case cases[] = {
        {&bytes, "pages", 6, true},  // pages.tif
        {&bytes, "icon", 5, true},   // replaces icon.ico
        {&empty, "nothing", 5, false}, {&number, "number", 5, false},
        {&bytes, "", 5, false},        {&bytes, "missing/icon", 5, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::u16string name = c.name.empty() ? kInMemoryFileName : Wide(Path(c.name));
        CVMValue result;
        // The return value and the boolean in the result have to agree, whether the file was
        // written or refused.
        EXPECT_EQ(bWriteValueToFile(*c.value, &result, name.c_str(), c.format), c.written);
        EXPECT_EQ(bIsTrue(result), c.written);
    }
    EXPECT_EQ(Contents(Path("pages.tif")), std::string("\0\0\1\0kept", 8));
    EXPECT_EQ(Contents(Path("icon.ico")), std::string("\0\0\1\0kept", 8));
    auto names = Entries();
    std::sort(names.begin(), names.end());
    // Also proves that the refused cases left nothing behind, not even an empty file called
    // nothing.ico or number.ico.
    EXPECT_EQ(names, (std::vector<std::string>{"icon.ico", "pages.tif"}));
}

// A one-dimensional array of `count` elements that holds nothing readable.
class CountedArray final : public IVMArray {
public:
    // The count is the only thing a test chooses. Reading, resizing and storing all fail, so code
    // under test can learn how many elements there are but never gets one.
    explicit CountedArray(int64_t count) : m_count(count) {}
    int32_t nGetDimensionCount() override { return 1; }
    // Only dimension 0 exists, in step with the dimension count of 1; other indexes give 0.
    int64_t nGetCount(int32_t dimension) override { return dimension == 0 ? m_count : 0; }
    uint32_t nGetElementType() override { return 111; }
    bool bGetElement(const int64_t*, CVMValue*) override { return false; }
    bool bResize(int32_t, const int64_t*) override { return false; }
    bool bSetInteger(const int64_t*, int32_t) override { return false; }

private:
    int64_t m_count;
};

// The answer is false in all three cases, so the error object is what separates an array with
// nothing in it from one that could not be saved.
TEST_F(SaveFunctions, AnArrayOfImagesAsTiffAnswersFalse) {
    CountedArray empty(0);
    CountedArray two(2);
    struct Case {
        IVMArray* array;
        bool reported;  // an array to save reports the missing TIFF writer
    };
    // A null array and an array of 0 elements count as nothing to save and report nothing. With 2
    // elements there is work to do, and the error must be set.
    for (const Case& c : {Case{nullptr, false}, Case{&empty, false}, Case{&two, true}}) {
        // A new instance per case, so that an error from one array cannot be read as the result of
        // the next.
        qx_test::DrawingInstance instance;
        CVMValue result;
        instance->SaveImageArrayAsTiff(&result, c.array, Wide(Path("pages")).c_str());
        EXPECT_TRUE(bIsFalse(result));
        EXPECT_EQ(instance->pGetError()->bIsError(), c.reported);
    }
    EXPECT_TRUE(Entries().empty());
}

}  // namespace
