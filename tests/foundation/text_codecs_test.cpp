// Base64 and URL decoding, and the data source's loading order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "foundation/base64.h"
#include "foundation/data_source.h"
#include "foundation/mem_block.h"
#include "foundation/url_decode.h"
#include "foundation/xstring.h"
#include "temp_dir.h"

namespace {

// One decoding result, copied out of the heap buffer so that tests can compare it after the buffer
// is freed.
struct STDecoded {
    std::string bytes;
    bool terminated;
};

// The decoder allocates the buffer and the caller frees it. A null buffer comes back as the text
// "<null>", which no row expects, so the failure shows up as a plain mismatch.
STDecoded DecodeBase64Text(const std::string& text) {
    unsigned char* out = nullptr;
    int32_t length = -1;
    DecodeBase64Alloc(text.data(), int32_t(text.size()), &out, &length);
    if (out == nullptr) return {"<null>", false};
    // The check reads out[length], one byte past the reported length, so the terminator must be
    // allocated but not counted. It has to happen before the free below.
    STDecoded decoded{std::string(reinterpret_cast<char*>(out), size_t(length)), out[length] == 0};
    std::free(out);
    return decoded;
}

TEST(TextCodecs, Base64) {
    struct Row {
        std::string in, out;
    };
    // Line breaks and spaces are skipped wherever they stand, and missing padding is accepted. For
    // "TWE" the digits are 19, 22 and 4: 19*4 + 22/16 gives 77 ('M'), and (22 mod 16)*16 + 4/4
    // gives 97 ('a').
    const Row rows[] = {
        {"TWFu", "Man"},
        {"TWE=", "Ma"},
        {"TQ==", "M"},
        {"TWFu\r\nTWE=", "ManMa"},
        {"TWFu\rTWFu", "ManMan"},
        {"TW Fu\n TWE=", "ManMa"},
        {"TWE=\r", "Ma"},
        {"TWE", "Ma"},  // a final group of three characters gives two bytes
        {"TQ", "M"},
        {"", ""},
        {"aGVsbG8gd29ybGQ=", "hello world"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        const STDecoded decoded = DecodeBase64Text(row.in);
        EXPECT_EQ(decoded.bytes, row.out);
        EXPECT_TRUE(decoded.terminated);
    }
    // Capitals give 0 to 25, small letters 26 to 51, digits 52 to 61. A character outside the
    // alphabet comes back as its own code, as '*' does below.
    EXPECT_EQ(nBase64Digit('A'), 0);
    EXPECT_EQ(nBase64Digit('z'), 51);
    EXPECT_EQ(nBase64Digit('9'), 61);
    EXPECT_EQ(nBase64Digit('+'), 62);
    EXPECT_EQ(nBase64Digit('/'), 63);
    EXPECT_EQ(nBase64Digit('*'), '*');
    // The output never passes the buffer.
    unsigned char small[3] = {0xEE, 0xEE, 0xEE};
    int32_t length = 0;
    // Eight characters hold six bytes, but one of the three places is kept for the terminator, so
    // two bytes are written. The 0xEE fill proves that the zero in small[2] was stored by the
    // decoder.
    DecodeBase64("TWFuTWFu", 8, small, 3, &length);
    EXPECT_EQ(length, 2);
    EXPECT_EQ(small[2], 0);
}

TEST(TextCodecs, UrlDecoding) {
    struct Row {
        std::string in, out;
    };
    // In these rows each '%' yields one byte, even when hex digits are missing: "%4g" gives 4 and
    // swallows the 'g', "%zz" gives 0, and a '%' at the end gives 0. Expected texts holding a zero
    // byte need an explicit length, because the literal would otherwise end there.
    const Row rows[] = {
        {"a%20b+c", std::string("a b c")},
        {"%41%42", "AB"},
        {"%4g", std::string("\x04", 1)},
        {"%zz!", std::string("\0!", 2)},
        {"50%", std::string("50\0", 3)},
        {"%4", std::string("\x04", 1)},
        {"plain", "plain"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.in);
        unsigned char* out = nullptr;
        int32_t length = -1;
        DecodeUrlAlloc(row.in.data(), int32_t(row.in.size()), &out, &length);
        // The lines below read through the pointer, so a null must stop the test here.
        ASSERT_NE(out, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<char*>(out), size_t(length)), row.out);
        EXPECT_EQ(out[length], 0);
        std::free(out);
    }
}

// A data source object that counts references but does not delete itself at zero, so tests can
// keep it on the stack and read the count afterwards.
class CBytesObject : public IXDataSourceObject {
public:
    explicit CBytesObject(std::string bytes) : m_bytes(std::move(bytes)) {}
    int32_t AddRef() override { return ++count; }
    int32_t Release() override { return --count; }
    bool bFillData(CXBlob& out) override {
        ++asked;
        // False means "nothing to give" and makes the loader go on to its next source.
        if (m_bytes.empty()) return false;
        // nAssign reports success as 0, which is turned into true here.
        return out.nAssign(m_bytes.data(), int32_t(m_bytes.size())) == 0;
    }
    int32_t count = 0;
    int asked = 0;

private:
    std::string m_bytes;
};

std::string Bytes(const CXBlob& blob) {
    return std::string(reinterpret_cast<const char*>(blob.pGetData()), size_t(blob.nGetSize()));
}

TEST(TextCodecsDataSource, LoadsFromTheFirstSourceThatGivesBytes) {
    // The reference taken on the next line is the only one, so the Release near the end destroys
    // the source. That is why empty.count falls back to 0 there.
    CXDataSource* source = new CXDataSource;  // NOLINT: counted object, released below
    source->AddRef();
    CBytesObject empty("");
    CBytesObject second("second");
    source->SetFileName(u"/nonexistent/file.png");
    source->SetSource(&empty);
    source->SetSecondSource(&second);
    EXPECT_EQ(empty.count, 1);
    // The file name set above adds no flag of its own.
    EXPECT_EQ(source->nGetFlags(), CXDataSource::kHasSource | CXDataSource::kHasSecondSource);
    // A callback that produces nothing does not end the search.
    source->SetDataCallback([](CXDataSource*) {});
    ASSERT_TRUE(source->bLoad(nullptr));
    EXPECT_EQ(Bytes(source->pGetData()), "second");
    EXPECT_EQ(std::u16string(source->pGetFileName()), u"/nonexistent/file.png");
    // The missing file, the callback and the empty object each gave nothing, so the search reached
    // the second source. The first source was asked once and stays attached.
    EXPECT_EQ(empty.asked, 1);
    EXPECT_EQ(second.count, 0);  // used and let go
    EXPECT_EQ(source->pGetSecondSource(), nullptr);
    EXPECT_EQ(source->nGetFlags(), CXDataSource::kHasData | CXDataSource::kHasSource);
    EXPECT_TRUE(source->bLoad(nullptr));  // held already
    source->Release();
    EXPECT_EQ(empty.count, 0);
}

TEST(TextCodecsDataSource, FilesCallbacksAndCopies) {
    CTempDir dir;
    ASSERT_TRUE(dir.bReady());
    dir.Write("img", "file bytes");
    CXDataSource fromFile;
    fromFile.SetFileName(dir.Name("img").c_str());
    ASSERT_TRUE(fromFile.bLoad(nullptr));
    EXPECT_EQ(Bytes(fromFile.pGetData()), "file bytes");
    // A file that was read successfully clears the name, while the failed file in the test above
    // kept it.
    EXPECT_EQ(fromFile.pGetFileName(), nullptr);

    // Stands in for the disk: it ignores the name and hands out six fixed bytes, so the name
    // "anything" need not exist.
    class CLoader : public IXFileLoader {
    public:
        bool bReadFile(LPCWSTR, CMemBlock& out, CXString&, CXError*) override {
            return out.Assign("loaded", 6);
        }
    } loader;
    CXDataSource viaLoader;
    viaLoader.SetFileName(u"anything");
    ASSERT_TRUE(viaLoader.bLoad(&loader));
    EXPECT_EQ(Bytes(viaLoader.pGetData()), "loaded");

    CXDataSource withCallback;
    // The callback returns nothing. It delivers by calling SetData on the source it is given.
    withCallback.SetDataCallback([](CXDataSource* self) {
        CXBlob blob;
        blob.nAssign("cb", 2);
        self->SetData(blob);
    });
    ASSERT_TRUE(withCallback.bLoad(nullptr));
    EXPECT_EQ(Bytes(withCallback.pGetData()), "cb");

    CXDataSource nothing;
    EXPECT_FALSE(nothing.bLoad(nullptr));
    EXPECT_EQ(nothing.nGetRangeLow(), CXDataSource::kNoRange);

    // Declared before both sources that refer to it, so it is destroyed after them.
    CBytesObject object("obj");
    CXDataSource original;
    original.SetBlockName1(u"one");
    original.SetText44(u"forty-four");
    original.SetRange(4, 8);
    original.SetValue20(20);
    original.SetSource(&object);
    original.SetData(fromFile.pGetData());
    CXDataSource copy;
    copy.CopyFrom(original);
    EXPECT_EQ(std::u16string(copy.pGetBlockName1()), u"one");
    EXPECT_EQ(std::u16string(copy.pGetText44()), u"forty-four");
    EXPECT_EQ(copy.nGetRangeHigh(), 8u);
    EXPECT_EQ(copy.nGetValue20(), 20);
    EXPECT_EQ(copy.pGetSource(), &object);
    // One reference is held by the original and one by the copy.
    EXPECT_EQ(object.count, 2);
    EXPECT_EQ(copy.nGetFlags(), original.nGetFlags());
    EXPECT_EQ(copy.pGetData().pGetData(), original.pGetData().pGetData());  // shared bytes
}

}  // namespace
