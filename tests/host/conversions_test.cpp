// The VM stand-in's conversion exports, called the way the module calls them.
#include "host/vm/conversions.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "host/vm_fixture.h"
#include "vm/protocol/vm_types.h"

namespace {

using namespace qx::vm;

// Each test hands back everything the conversions made.
class ConversionsTest : public VmTest {
protected:
    void SetUp() override {
        VmTest::SetUp();
        live_ = vm.Allocator().LiveBuffers();
    }
    void TearDown() override {
        for (void* data : made_)
            Release(data);
        EXPECT_EQ(vm.Allocator().LiveBuffers(), live_) << "every buffer went back";
        VmTest::TearDown();
    }

    // A VM buffer holding the bytes; the payload of a string or buffer value is its pointer.
    void* Buffer(const void* bytes, size_t size) {
        void* data = nullptr;
        EXPECT_EQ(vm.Allocator().nAllocate(&data, static_cast<int32_t>(size), 0), 0);
        std::memcpy(data, bytes, size);
        qxhost::StringAllocator::Header(data)->lengthBytes = static_cast<int32_t>(size);
        made_.push_back(data);
        return data;
    }
    void* Wide(const std::u16string& text) { return Buffer(text.data(), text.size() * 2); }
    void* Narrow(const std::string& text) { return Buffer(text.data(), text.size()); }
    void Release(void* data) {
        if (--qxhost::StringAllocator::Header(data)->referenceCount == 0) {
            vm.Allocator().Free(data);
        }
    }

    struct Result {
        int32_t code;
        unsigned char out[kConversionBufferBytes];
    };
    static Result Convert(const void* payload, int32_t from, int32_t to, void* context = nullptr) {
        Result result{};
        std::memset(result.out, 0xEE, sizeof(result.out));
        result.code = nConversionDepassementExt(payload, from, result.out, to,
                                                kConversionModeInPlace, context);
        return result;
    }
    static void* Pointer(const Result& result) {
        void* p;
        std::memcpy(&p, result.out, sizeof(p));
        return p;
    }
    // The text of a converted string, then the conversion's reference given back.
    static std::u16string TakeWide(Result& result) {
        const auto* data = static_cast<const char16_t*>(Pointer(result));
        std::u16string text;
        if (data != nullptr) {
            text.assign(
                data,
                static_cast<size_t>(
                    qxhost::StringAllocator::Header(const_cast<char16_t*>(data))->lengthBytes / 2));
        }
        FinConversion(result.out, kVMString);
        return text;
    }
    static std::string TakeBytes(Result& result, int32_t type = kVMBuffer) {
        auto* data = static_cast<char*>(Pointer(result));
        std::string bytes;
        if (data != nullptr) {
            bytes.assign(data,
                         static_cast<size_t>(qxhost::StringAllocator::Header(data)->lengthBytes));
        }
        FinConversion(result.out, type);
        return bytes;
    }

    int64_t live_ = 0;
    std::vector<void*> made_;
};

TEST_F(ConversionsTest, BetweenNumbers) {
    struct Case {
        int32_t from;
        uint64_t bits;
        int32_t to;
        int32_t code;
        uint64_t expected;
        int size;
    };
    double pi = 3.75;
    double minus = -2.5;
    double huge = 1e300;
    uint64_t piBits, minusBits, hugeBits;
    std::memcpy(&piBits, &pi, 8);
    std::memcpy(&minusBits, &minus, 8);
    std::memcpy(&hugeBits, &huge, 8);
    const Case cases[] = {
        {kVMInt32, 200, kVMUInt8, kConversionExact, 200, 1},
        {kVMInt32, 256, kVMUInt8, kConversionOverflow, 0, 1},
        {kVMInt32, 0xFFFFFFFF, kVMUInt32, kConversionOverflow, 0, 4},  // -1 unsigned
        {kVMUInt32, 0xFFFFFFFF, kVMInt64, kConversionExact, 0xFFFFFFFF, 8},
        {kVMInt8, 0x80, kVMInt16, kConversionExact, 0xFF80, 2},
        {kVMReal8, piBits, kVMInt32, kConversionRounded, 3, 4},
        {kVMReal8, minusBits, kVMInt32, kConversionRounded, 0xFFFFFFFE, 4},
        {kVMReal8, hugeBits, kVMInt64, kConversionOverflow, 0, 8},
        {kVMReal8, hugeBits, kVMReal4, kConversionOverflow, 0, 4},
        {kVMBoolean, 7, kVMInt32, kConversionExact, 1, 4},
        {kVMInt16, 0, kVMBoolean, kConversionExact, 0, 4},
        {kVMUInt64, ~0ull, kVMInt64, kConversionOverflow, 0, 8},
        {kVMInt32, 5, kVMDecimal, kConversionExact, 5000000, 8},
        {kVMReal8, piBits, kVMDecimal, kConversionExact, 3750000, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " -> " << c.to << " " << c.bits);
        Result r = Convert(&c.bits, c.from, c.to);
        EXPECT_EQ(r.code, c.code);
        uint64_t got = 0;
        std::memcpy(&got, r.out, static_cast<size_t>(c.size));
        EXPECT_EQ(got, c.expected);
    }

    Result real = Convert(&piBits, kVMReal8, kVMReal4);
    float f = 0;
    std::memcpy(&f, real.out, 4);
    EXPECT_EQ(f, 3.75f);
}

TEST_F(ConversionsTest, TextsToNumbers) {
    struct Case {
        std::u16string text;
        int32_t to;
        int32_t code;
        int64_t expected;
    };
    const std::vector<Case> cases = {
        {u"  42 ", kVMInt32, kConversionExact, 42},
        {u"-17", kVMInt16, kConversionExact, -17},
        {u"12.5", kVMInt32, kConversionRounded, 12},
        {u"", kVMInt32, kConversionExact, 0},
        {u"abc", kVMInt32, kConversionNotANumber, 0},
        {u"4x", kVMInt32, kConversionNotANumber, 0},
        {u".", kVMInt32, kConversionNotANumber, 0},
        {u"300", kVMUInt8, kConversionOverflow, 0},
        {u"-1", kVMUInt32, kConversionOverflow, 0},
        {u"1e3", kVMInt32, kConversionExact, 1000},
        {u"12.3456789", kVMDecimal, kConversionRounded, 12345678},
        {u"-0.5", kVMDecimal, kConversionExact, -500000},
        {u"99999999999999999999", kVMInt64, kConversionOverflow, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        void* payload = Wide(c.text);
        Result r = Convert(&payload, kVMString, c.to);
        EXPECT_EQ(r.code, c.code);
        int64_t got = 0;
        std::memcpy(&got, r.out, c.to == kVMInt16 ? 2 : c.to == kVMUInt8 ? 1 : 8);
        if (c.to == kVMInt32 || c.to == kVMUInt32) got = static_cast<int32_t>(got);
        if (c.to == kVMInt16) got = static_cast<int16_t>(got);
        EXPECT_EQ(got, c.code >= kConversionFirstError ? 0 : c.expected);
    }

    void* real = Wide(u"2.5e-3");
    Result r = Convert(&real, kVMString, kVMReal8);
    double d = 0;
    std::memcpy(&d, r.out, 8);
    EXPECT_EQ(d, 0.0025);

    const std::string narrow = "  7";
    char* heap = static_cast<char*>(std::malloc(narrow.size() + 1));
    std::memcpy(heap, narrow.c_str(), narrow.size() + 1);
    Result fromHeap = Convert(&heap, kVMAnsiHeapText, kVMUInt16);
    EXPECT_EQ(fromHeap.code, kConversionExact);
    EXPECT_EQ(fromHeap.out[0], 7);
    std::free(heap);
}

TEST_F(ConversionsTest, NumbersToTexts) {
    struct Case {
        int32_t from;
        unsigned __int128 bits;  // room for every payload, the decimal's 10 bytes included
        std::u16string text;
    };
    const double tenth = 0.1;
    const float tenthF = 0.1f;
    const double big = 1e21;
    uint64_t tenthBits = 0, tenthFBits = 0, bigBits = 0;
    std::memcpy(&tenthBits, &tenth, 8);
    std::memcpy(&tenthFBits, &tenthF, 4);
    std::memcpy(&bigBits, &big, 8);
    const std::vector<Case> cases = {
        {kVMInt32, 0xFFFFFFF9, u"-7"},  {kVMUInt64, ~0ull, u"18446744073709551615"},
        {kVMBoolean, 1, u"1"},          {kVMReal8, tenthBits, u"0.1"},
        {kVMReal4, tenthFBits, u"0.1"}, {kVMReal8, bigBits, u"1e+21"},
        {kVMDecimal, 1500000, u"1.5"},  {kVMDecimal, 0, u"0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text.begin(), c.text.end()));
        Result r = Convert(&c.bits, c.from, kVMString);
        EXPECT_EQ(r.code, kConversionExact);
        EXPECT_EQ(TakeWide(r), c.text);
    }

    const int32_t n = 123;
    Result heap = Convert(&n, kVMInt32, kVMWideHeapText);
    ASSERT_EQ(heap.code, kConversionExact);
    EXPECT_EQ(std::u16string(static_cast<const char16_t*>(Pointer(heap))), u"123");
    FinConversion(heap.out, kVMWideHeapText);

    Result narrow = Convert(&n, kVMInt32, kVMAnsiString);
    EXPECT_EQ(TakeBytes(narrow, kVMAnsiString), "123");
}

TEST_F(ConversionsTest, TextsAndBuffersMeetThroughTheCodePage) {
    void* wide = Wide(u"\u00E9\u20AC");
    Result ansi = Convert(&wide, kVMString, kVMAnsiString);
    EXPECT_EQ(TakeBytes(ansi, kVMAnsiString), "\xE9\x80") << "the locale's code page 1252";

    STConversionContext utf8{sizeof(STConversionContext), 65001};
    Result bytes = Convert(&wide, kVMString, kVMBuffer, &utf8);
    EXPECT_EQ(TakeBytes(bytes), "\xC3\xA9\xE2\x82\xAC");

    void* buffer = Narrow("\xC3\xA9");
    Result back = Convert(&buffer, kVMBuffer, kVMString, &utf8);
    EXPECT_EQ(TakeWide(back), u"\u00E9");
    Result raw = Convert(&buffer, kVMBuffer, kVMAnsiString);
    EXPECT_EQ(TakeBytes(raw, kVMAnsiString), "\xC3\xA9") << "bytes stay bytes";

    vm.SetCodePage(65001);
    Result locale = Convert(&buffer, kVMBuffer, kVMString);
    EXPECT_EQ(TakeWide(locale), u"\u00E9");

    // Texts held in the payload itself.
    const char16_t shortText[9] = u"abcdefgh";
    Result fromShort = Convert(shortText, kVMShortText, kVMAnsiHeapText);
    ASSERT_EQ(fromShort.code, kConversionExact);
    EXPECT_EQ(std::string(static_cast<const char*>(Pointer(fromShort))), "abcdefgh");
    FinConversion(fromShort.out, kVMAnsiHeapText);
    const char digits[10] = "000000042";
    Result fromDigits = Convert(digits, kVMAnsiDigitText, kVMInt32);
    EXPECT_EQ(fromDigits.out[0], 42);

    void* none = nullptr;
    Result fromEmpty = Convert(&none, kVMString, kVMBuffer);
    EXPECT_EQ(fromEmpty.code, kConversionExact);
    EXPECT_EQ(Pointer(fromEmpty), nullptr) << "an empty text is no buffer";
}

TEST_F(ConversionsTest, UnsupportedAndBadArguments) {
    int32_t n = 1;
    for (auto [from, to] : {std::pair{kVMFrameworkObject, kVMString},
                            {kVMInt32, kVMFrameworkObject},
                            {kVMInt32, kVMPoint},
                            {kVMMemoryRef, kVMString}}) {
        Result r = Convert(&n, from, to);
        EXPECT_EQ(r.code, kConversionUnsupported) << from << " -> " << to;
        for (unsigned char b : r.out)
            EXPECT_EQ(b, 0) << "the destination is left zeroed";
    }
    unsigned char out[kConversionBufferBytes];
    EXPECT_EQ(nConversionDepassementExt(nullptr, kVMInt32, out, kVMString, 1, nullptr),
              kConversionBadArgument);
    EXPECT_EQ(nConversionDepassementExt(&n, kVMInt32, nullptr, kVMString, 1, nullptr),
              kConversionBadArgument);
    EXPECT_EQ(FinConversion(nullptr, kVMString), 0);
}

TEST_F(ConversionsTest, AFailedAllocationIsReported) {
    const int32_t n = 5;
    vm.Allocator().FailNextAllocations(1);
    Result r = Convert(&n, kVMInt32, kVMString);
    EXPECT_EQ(r.code, kConversionNoMemory);
    EXPECT_EQ(Pointer(r), nullptr);
    vm.Allocator().ResetCounters();
}

TEST_F(ConversionsTest, FinConversionGivesTheReferenceBack) {
    const int32_t n = 9;
    Result r = Convert(&n, kVMInt32, kVMString);
    void* data = Pointer(r);
    ASSERT_NE(data, nullptr);
    ++qxhost::StringAllocator::Header(data)->referenceCount;  // a holder besides the VM
    FinConversion(r.out, kVMString);
    EXPECT_TRUE(vm.Allocator().Owns(data));
    EXPECT_EQ(qxhost::StringAllocator::Header(data)->referenceCount, 1);
    EXPECT_EQ(Pointer(r), nullptr) << "the destination is cleared";
    Release(data);
}

}  // namespace
