// VM values: the type switch, every family's behaviour table, the getters and setters, and
// conversions through the VM stand-in's conversion exports.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "foundation/decimal.h"
#include "foundation/qx_unknown.h"
#include "foundation/vm_links.h"
#include "foundation/xblob.h"
#include "foundation/xstring.h"
#include "foundation/xstring_a.h"
#include "host/vm/vm_host.h"
#include "vm/data_source_value.h"
#include "vm/protocol/conversions.h"
#include "vm/vm_conversion_service.h"
#include "vm/vm_value.h"
#include "vm/vm_value_body.h"

namespace {

using qx::vm::values::pBehaviourForType;
using qx::vm::values::pLoadPointer;

// ---- Fakes for the object types ----

class CCountedObject final : public CQXUnknown {
public:
    // The flag must outlive the object, because the destructor writes through this pointer.
    explicit CCountedObject(bool* destroyed) : m_pDestroyed(destroyed) {}
    ~CCountedObject() override { *m_pDestroyed = true; }

private:
    bool* m_pDestroyed;
};

// The count starts at 1 for the test's own reference, and Release deletes nothing. The fake can
// therefore live on the stack and have its count read after the values are gone.
class CFakeInterface final : public IVMValueObject {
public:
    int32_t AddRef() override { return ++refs; }
    int32_t Release() override { return --refs; }
    int32_t refs = 1;
};

// Counts like CFakeInterface, but through the COM signatures, and refuses every interface query
// without writing the out pointer.
class CFakeCom final : public IVMComReference {
public:
    HRESULT QueryInterface(const void*, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return static_cast<ULONG>(++refs); }
    ULONG Release() override { return static_cast<ULONG>(--refs); }
    int32_t refs = 1;
};

// Stands for an object the VM creates. Assign receives the address of another value's payload, not
// the object, so it first reads the pointer stored there and then records where the content came
// from.
class CFakeManaged final : public IVMManagedObject {
public:
    int32_t AddRef() override { return ++refs; }
    int32_t Release() override { return --refs; }
    void Assign(const void* payload) override {
        auto* other = static_cast<CFakeManaged*>(pReadPointer(payload));
        assignedFrom = other;
        // -1 marks an assignment from a null payload, which the initial 0 could not show.
        value = other != nullptr ? other->value : -1;
    }
    // The payload starts at offset 18 of the record, which is not aligned for a pointer, so the
    // bytes are copied out instead of being read through a cast.
    static void* pReadPointer(const void* at) {
        void* p;
        std::memcpy(&p, at, sizeof(p));
        return p;
    }
    int32_t refs = 1;
    int32_t value = 0;
    CFakeManaged* assignedFrom = nullptr;
};

// Records the kind asked for and keeps ownership of every object it hands out. Release on a fake
// only counts, so a test can still read the objects after the values have let them go.
class CFakeObjectManager final : public IVMObjectManager {
public:
    void* pGetObjectHandle(void*) override { return nullptr; }
    void* pNewObject(int32_t kind) override {
        kinds.push_back(kind);
        objects.push_back(std::make_unique<CFakeManaged>());
        // The pointer becomes an IVMManagedObject pointer before it turns into void*, because that
        // is the type a receiver casts it back to.
        return static_cast<IVMManagedObject*>(objects.back().get());
    }
    std::vector<int32_t> kinds;
    std::vector<std::unique_ptr<CFakeManaged>> objects;
};

// Every value test runs on the VM's own allocator, with the VM's conversions linked and no
// object manager, and checks that every string buffer came back.
class VMValueTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_savedAllocator = gpVMStringAllocator;
        m_savedManager = gpVMObjectManager;
        m_savedLocale = gpVMLocale;
        gpVMStringAllocator = &allocator();
        gpVMObjectManager = nullptr;
        gpVMLocale = nullptr;
        m_live = allocator().LiveBuffers();
        // This comes last because googletest runs TearDown even when an assertion stops SetUp, and
        // TearDown needs the saved pointers and the live count.
        ASSERT_TRUE(bInitConversionService(qxhost::VirtualMachine::VMModuleHandle(), 2, 2));
    }
    void TearDown() override {
        EXPECT_EQ(allocator().LiveBuffers(), m_live) << "every buffer went back to the VM";
        gpVMStringAllocator = m_savedAllocator;
        gpVMObjectManager = m_savedManager;
        gpVMLocale = m_savedLocale;
    }
    static qxhost::StringAllocator& allocator() { return qxhost::Vm().Allocator(); }

    // The table belongs to the current type, so the helpers fetch it on each call. A reference
    // kept across SetType or a conversion would name the old type's functions.
    static const STVMValueBehaviour& B(const CVMValue& v) { return v.rGetBehaviour(); }
    static STVMValueBody* Body(CVMValue& v) { return v.pGetBody(); }
    // What the argument must point to depends on the type: the raw bytes of a number, a CXString
    // for type 16, the characters themselves for heap and inline texts, or the object itself for
    // object types.
    static void Store(CVMValue& v, const void* argument) { B(v).Store(Body(v), argument); }
    // Slot 2 is the size held in the value, slot 5 the size of the data view and any other number
    // the content size. For "abc" in type 16 they are the size of a pointer, 8 with the
    // terminator, and 6. The -1 shows up when a function writes no size.
    static int32_t Size(CVMValue& v, int slot) {
        int32_t size = -1;
        const STVMValueBehaviour& b = B(v);
        auto fn = slot == 2 ? b.nGetSize : slot == 5 ? b.nGetDataSize : b.nGetContentSize;
        fn(Body(v), &size);
        return size;
    }
    // Flags are added to the high byte and the type in the low byte stays, so the payload and
    // table remain valid. Calling it again cannot clear a flag.
    static void SetFlags(CVMValue& v, uint16_t flags) { Body(v)->nTypeWord |= flags; }
    // The text is copied up to its first zero, so a terminator counted in the string's length does
    // not appear in the result. A null text reads as empty.
    static std::u16string Wide(CVMValue& v) {
        LPCWSTR text = nullptr;
        EXPECT_EQ(B(v).nGetUnicodeText(Body(v), &text), 0);
        return text != nullptr ? std::u16string(text) : std::u16string();
    }
    static std::string Ansi(CVMValue& v) {
        const char* text = nullptr;
        EXPECT_EQ(B(v).nGetAnsiText(Body(v), &text), 0);
        return text != nullptr ? std::string(text) : std::string();
    }

private:
    IVMStringAllocator* m_savedAllocator = nullptr;
    IVMObjectManager* m_savedManager = nullptr;
    IVMLocale* m_savedLocale = nullptr;
    int64_t m_live = 0;
};

// ---- The record and the type switch ----

using VMValueRecord = VMValueTest;

// The VM reads this record directly, so the offsets are fixed: body at 8, type word at 16, payload
// at 18. The payload follows the 2-byte type word without padding and is therefore unaligned.
TEST_F(VMValueRecord, KeepsTheVMLayout) {
    CVMValue value;
    auto* bytes = reinterpret_cast<unsigned char*>(value.pGetRecord());
    EXPECT_EQ(reinterpret_cast<unsigned char*>(value.pGetBody()), bytes + 8);
    value.SetInt32(0x11223344);
    EXPECT_EQ(bytes[0], 0) << "share count";
    EXPECT_EQ(bytes[16], 8) << "type word, low byte";
    EXPECT_EQ(bytes[17], 0);
    // The low byte comes first, so 0x11223344 is stored as 44 33 22 11.
    EXPECT_EQ(std::memcmp(bytes + 18, "\x44\x33\x22\x11", 4), 0) << "payload at 18";
    // The way back from a record has to give the same CVMValue, since code that is handed only the
    // record relies on it.
    EXPECT_EQ(CVMValue::pFromRecord(value.pGetRecord()), &value);
}

// Compares the code asked for with the word stored and the table chosen. Code 15 is stored as 8,
// 135 keeps its own code but uses the table of 108, and a code without a table leaves an empty
// value. 0x10C is refused although its low byte is 12, so the whole word is looked up.
TEST_F(VMValueRecord, SwitchingTypes) {
    struct Case {
        uint16_t code;
        uint16_t word;
        const STVMValueBehaviour* table;
    };
    const Case cases[] = {
        {15, 8, pBehaviourForType(8)},
        {135, 135, pBehaviourForType(108)},
        {136, 136, pBehaviourForType(108)},
        {148, 148, pBehaviourForType(16)},
        {149, 149, pBehaviourForType(16)},
        {13, 0, &qx::vm::values::gEmptyBehaviour},
        {20, 0, &qx::vm::values::gEmptyBehaviour},
        {200, 0, &qx::vm::values::gEmptyBehaviour},
        {0x10C, 0, &qx::vm::values::gEmptyBehaviour},
    };
    for (const Case& c : cases) {
        CVMValue value;
        // Starting from a live integer shows that a refused code replaces the old type with 0
        // instead of leaving 8 in place.
        value.SetInt32(5);
        value.SetType(c.code);
        EXPECT_EQ(value.nGetTypeWord(), c.word) << c.code;
        EXPECT_EQ(&value.rGetBehaviour(), c.table) << c.code;
    }
    // Every code either has a table or none, and each table's size answer works.
    for (int code = 0; code < 256; ++code) {
        CVMValue value;
        // The loop also reaches code 160, whose objects come from the object manager. SetUp left
        // that null, so the switch has to cope without one.
        value.SetType(static_cast<uint16_t>(code));
        int32_t size = -1;
        value.nGetSize(&size);
        EXPECT_GE(size, 0) << code;
    }
}

// SetType compares the whole type word. 12 over 12 changes nothing, but with the null flag the
// word is 0x10C, so the value is released and set up again as a plain 12 holding 0.0.
TEST_F(VMValueRecord, SameTypeKeepsThePayloadAFlaggedOneStartsOver) {
    CVMValue value;
    value.SetDouble(2.5);
    value.SetType(12);
    double d = 0;
    EXPECT_EQ(value.nGetDouble(&d), 0);
    EXPECT_EQ(d, 2.5);

    SetFlags(value, kVMValueNullFlag);
    value.SetType(12);
    EXPECT_EQ(value.nGetTypeWord(), 12) << "flags cleared";
    EXPECT_EQ(value.nGetDouble(&d), 0);
    EXPECT_EQ(d, 0.0) << "payload released and zeroed";
}

// Some types do not start as plain zero bytes: 25 and 129 begin as nine '0' digits, and 155 begins
// with a buffer of 32 zero bytes.
TEST_F(VMValueRecord, InitialPayloads) {
    CVMValue digits;
    digits.SetType(25);
    EXPECT_EQ(Wide(digits), u"000000000");
    CVMValue ansiDigits;
    ansiDigits.SetType(129);
    EXPECT_EQ(Ansi(ansiDigits), "000000000");

    CVMValue blob;
    blob.SetType(155);
    EXPECT_EQ(Size(blob, 5), 32);
    unsigned char bytes[32];
    // Filled with a non-zero byte, so the zeros checked below can only have come from nGetData.
    std::memset(bytes, 0xAB, sizeof(bytes));
    EXPECT_EQ(B(blob).nGetData(Body(blob), bytes), 0);
    for (unsigned char b : bytes)
        EXPECT_EQ(b, 0);
}

// An empty source has no payload to give. Its flags 0x100 and 0x400 are added to the destination,
// which keeps its type 8 and ends up as 0x508.
TEST_F(VMValueRecord, CopyFromAnEmptyValueAddsOnlyTheFlags) {
    CVMValue empty;
    SetFlags(empty, kVMValueNullFlag | kVMValueFlag400);
    CVMValue destination;
    destination.SetInt32(7);
    B(empty).CopyTo(Body(empty), destination.pGetRecord());
    EXPECT_EQ(destination.nGetTypeWord(), 8 | 0x500);
    int32_t size = -1;
    // An empty value answers code 102 but still writes a size of 0, so a caller that ignores the
    // code does not read an unset size.
    EXPECT_EQ(empty.nGetSize(&size), 102);
    EXPECT_EQ(size, 0);
}

// ---- Numbers ----

using VMValueNumbers = VMValueTest;

// A number has no terminator or separate buffer, so its three sizes agree. The sample has ten
// distinct bytes because type 10 is the widest, and none of them equals the 0xEE filler that
// reveals a write past the end.
TEST_F(VMValueNumbers, StoreCopyAndViewsOfEveryNumericType) {
    const unsigned char sample[10] = {0x81, 0x92, 0xA3, 0xB4, 0xC5, 0xD6, 0xE7, 0xF8, 0x09, 0x1A};
    struct Case {
        uint16_t code;
        int32_t size;
    };
    for (const Case c : {Case{1, 4},
                         {2, 1},
                         {3, 2},
                         {4, 4},
                         {5, 8},
                         {6, 1},
                         {7, 2},
                         {8, 4},
                         {9, 8},
                         {10, 10},
                         {11, 4},
                         {12, 8},
                         {14, 4},
                         {26, 8},
                         {27, 8},
                         {150, 8}}) {
        SCOPED_TRACE(c.code);
        CVMValue value;
        value.SetType(c.code);
        Store(value, sample);
        EXPECT_EQ(Size(value, 2), c.size);
        EXPECT_EQ(Size(value, 5), c.size);
        EXPECT_EQ(Size(value, 14), c.size);
        unsigned char out[16];
        std::memset(out, 0xEE, sizeof(out));
        EXPECT_EQ(B(value).nGetData(Body(value), out), 0);
        EXPECT_EQ(std::memcmp(out, sample, static_cast<size_t>(c.size)), 0);
        EXPECT_EQ(out[c.size], 0xEE) << "nothing written past the size";

        SetFlags(value, kVMValueFlag400);
        // Copying a value takes over its whole type word, flags included, while SetType always
        // leaves a word without flags.
        CVMValue copy(value);
        EXPECT_EQ(copy.nGetTypeWord(), c.code | 0x400) << "the copy keeps the flags";
        std::memset(out, 0, sizeof(out));
        B(copy).nGetPayload(Body(copy), out);
        EXPECT_EQ(std::memcmp(out, sample, static_cast<size_t>(c.size)), 0);
    }
}

TEST_F(VMValueNumbers, SetRawReadsNoMoreThanTheCount) {
    for (uint16_t code : {1, 5, 9, 10, 12, 26, 151}) {
        SCOPED_TRACE(code);
        // Exactly two bytes on the heap: an overread shows under the sanitizer.
        auto data = std::unique_ptr<unsigned char[]>(new unsigned char[2]{0x34, 0x12});
        CVMValue value;
        value.SetType(code);
        // SetType has already zeroed the payload, so without this filler a SetRaw that forgot to
        // clear the remaining bytes would still pass.
        std::memset(Body(value)->abPayload, 0x77, 16);
        B(value).SetRaw(Body(value), data.get(), 2);
        const unsigned char* payload = Body(value)->abPayload;
        EXPECT_EQ(payload[0], 0x34);
        EXPECT_EQ(payload[1], 0x12);
        EXPECT_EQ(payload[2], 0) << "the rest is cleared";
    }
}

// Unsigned types answer 1 whatever their bits, so 0xFF is not negative in type 2, while 0x80 is
// negative in type 6. Type 14 belongs to the unsigned side here, although its increment below
// reports overflow at the signed limit.
TEST_F(VMValueNumbers, SignTests) {
    struct Case {
        uint16_t code;
        uint64_t bits;
        int32_t notNegative;
    };
    const Case cases[] = {
        {2, 0xFF, 1}, {4, 0xFFFFFFFF, 1}, {5, ~0ull, 1},      {14, 0x80000000, 1},
        {6, 0x80, 0}, {6, 0x7F, 1},       {7, 0x8000, 0},     {8, 0xFFFFFFFF, 0},
        {8, 0, 1},    {9, ~0ull, 0},      {9, 1ull << 62, 1}, {1, 0, 1},
        {12, 0, 1},   {26, ~0ull, 1},
    };
    for (const Case& c : cases) {
        CVMValue value;
        value.SetType(c.code);
        // Store reads only as many bytes as the type holds, and on a little-endian machine those
        // are the low bytes of the 64-bit sample.
        Store(value, &c.bits);
        EXPECT_EQ(B(value).bIsNotNegative(Body(value)), c.notNegative) << c.code << " " << c.bits;
    }
    CVMValue real;
    real.SetDouble(-0.5);
    EXPECT_EQ(B(real).bIsNotNegative(Body(real)), 0);
    CVMValue decimal;
    decimal.SetType(10);
    // With all 80 bits set the sign bit is set as well, so the decimal is negative.
    STDecimal negative{{0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF}};
    Store(decimal, &negative);
    EXPECT_EQ(B(decimal).bIsNotNegative(Body(decimal)), 0);
}

// A step past the end of the range still stores the wrapped result, and the return value 1 only
// reports it: 255 + 1 in type 2 gives 0 and 1. Types 5 and 9 do not follow this pattern, as their
// rows show.
TEST_F(VMValueNumbers, IncrementsAndDecrements) {
    struct Case {
        uint16_t code;
        int64_t start;
        bool increment;
        int64_t result;
        int32_t report;
    };
    const Case cases[] = {
        {2, 255, true, 0, 1},
        {2, 0, false, 255, 1},
        {2, 7, false, 6, 0},
        {3, 65535, true, 0, 1},
        {4, 0, false, 0xFFFFFFFF, 1},
        {5, -1, true, 0, 0},                          // the new high word's top bit is clear
        {5, 0x7FFFFFFFFFFFFFFF, true, INT64_MIN, 1},  // the new high word's top bit is set
        {6, 127, true, -128, 1},
        {6, -128, false, 127, 1},
        {7, 5, false, 4, 0},
        {8, 2147483647, true, -2147483648LL, 1},
        {8, -1, true, 0, 0},
        {14, 2147483647, true, -2147483648LL, 1},
        {9, 41, true, 42, 0},
        {9, INT64_MAX, true, INT64_MIN, 0},  // add with carry: never reported
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.start);
        CVMValue value;
        value.SetType(c.code);
        Store(value, &c.start);
        // Both functions take the body alone and step it in place, so one call can serve either
        // direction.
        auto step = c.increment ? B(value).nIncrement : B(value).nDecrement;
        EXPECT_EQ(step(Body(value)), c.report);
        int64_t result = 0;
        int32_t size = 0;
        value.nGetSize(&size);
        // Only the type's own bytes are copied into a zeroed 64-bit result, which is right as it
        // stands for the unsigned types.
        std::memcpy(&result, Body(value)->abPayload, static_cast<size_t>(size));
        if (size < 8 && (c.code == 6 || c.code == 7 || c.code == 8 || c.code == 14)) {
            // For type 6 the shift is 56 bits: 0x80 moves to the top byte and comes back as -128,
            // the value the table expects.
            result = (result << (64 - 8 * size)) >> (64 - 8 * size);  // sign-extend
        }
        EXPECT_EQ(result, c.result);
    }

    CVMValue boolean;
    boolean.SetBoolean(1);
    // A boolean has no next or previous value, so both steps are refused with 105.
    EXPECT_EQ(B(boolean).nIncrement(Body(boolean)), 105);
    EXPECT_EQ(B(boolean).nDecrement(Body(boolean)), 105);

    CVMValue real4;
    real4.SetType(11);
    const float largest = 3.4028234663852886e38f;
    Store(real4, &largest);
    // Neighbouring floats of this size are 2^104 apart, so adding 1 rounds back to the same finite
    // number and nothing is reported.
    EXPECT_EQ(B(real4).nIncrement(Body(real4)), 0) << "1 is lost in rounding, still in range";

    CVMValue real8;
    real8.SetDouble(1.5);
    EXPECT_EQ(B(real8).nDecrement(Body(real8)), 0);
    double d = 0;
    real8.nGetDouble(&d);
    EXPECT_EQ(d, 0.5);
}

// The first number needs 17 digits. Doubles near 12 billion are about 0.0000019 apart, so a step
// through a double could change the sixth decimal; the text comparison would show that.
TEST_F(VMValueNumbers, DecimalStepsAreExact) {
    CVMValue value;
    value.SetType(10);
    STDecimal start{};
    ASSERT_NE(pDecimalFromText(&start, u"12345678901.123456"), nullptr);
    Store(value, &start);
    EXPECT_EQ(B(value).nIncrement(Body(value)), 0);
    WCHAR text[kDecimalTextUnits];
    DecimalToText(text, qx::vm::values::Load<STDecimal>(Body(value)));
    EXPECT_EQ(std::u16string(text), u"12345678902.123456");

    STDecimal largest{};
    // This is 2^79 - 1 millionths, the largest count a signed 80-bit number holds. Adding 1 means
    // a million more of them, which no longer fits.
    ASSERT_NE(pDecimalFromText(&largest, u"604462909807314587.353087"), nullptr);
    Store(value, &largest);
    EXPECT_EQ(B(value).nIncrement(Body(value)), 1) << "left the decimal's range";
}

// nGetInteger widens by the signedness of the type: 0xFFFF becomes -1 in type 7 and 65535 in type
// 3. Types 4 and 12 are refused with 105, and the result is then set to 0, not left at 99.
TEST_F(VMValueNumbers, Getters) {
    struct Case {
        uint16_t code;
        uint32_t bits;
        int32_t code32;
        int32_t integer;
    };
    const Case cases[] = {
        {7, 0xFFFF, 0, -1}, {3, 0xFFFF, 0, 65535},   {6, 0xFF, 0, -1}, {2, 0xFF, 0, 255},
        {1, 1, 0, 1},       {14, 0x1234, 0, 0x1234}, {4, 5, 105, 0},   {12, 0, 105, 0},
    };
    for (const Case& c : cases) {
        CVMValue value;
        value.SetType(c.code);
        // Widened to 64 bits because Store reads eight bytes for type 12, and the table's field
        // has only four.
        uint64_t bits = c.bits;
        Store(value, &bits);
        int32_t out = 99;
        EXPECT_EQ(value.nGetInteger(&out), c.code32) << c.code;
        EXPECT_EQ(out, c.integer) << c.code;
    }

    CVMValue word;
    word.SetUInt32(0xDEADBEEF);
    uint32_t w = 0;
    EXPECT_EQ(word.nGetWord(&w), 0);
    EXPECT_EQ(w, 0xDEADBEEF);
    word.SetUInt16(3);
    w = 7;
    // Unlike nGetInteger, nGetWord leaves its output alone when it refuses the type.
    EXPECT_EQ(word.nGetWord(&w), 105);
    EXPECT_EQ(w, 7u) << "untouched";
    uint16_t u16 = 0;
    EXPECT_EQ(word.nGetUInt16(&u16), 0);
    EXPECT_EQ(u16, 3);

    CVMValue real;
    real.SetDouble(4.25);
    SetFlags(real, kVMValueNullFlag);
    double d = 0;
    // The null flag has its own answer, 103, so a caller can tell a null value from one of the
    // wrong type.
    EXPECT_EQ(real.nGetDouble(&d), 103);
    // Setting the number again clears the null flag, so the next check sees the 0x400 flag alone.
    // The word is then 0x40C, which does not equal 12.
    real.SetDouble(4.25);
    SetFlags(real, kVMValueFlag400);
    EXPECT_EQ(real.nGetDouble(&d), 105) << "the flag is part of the type word";
    float f = 0;
    EXPECT_EQ(real.nGetFloat(&f), 105);

    CVMValue integer;
    integer.SetInt32(3);
    SetFlags(integer, kVMValueFlag400);
    int32_t i = 9;
    // The word is 0x408 here, so even an integer is refused, and the output is zeroed as for any
    // refused type.
    EXPECT_EQ(integer.nGetInteger(&i), 105);
    EXPECT_EQ(i, 0);
}

// A setter has to write the whole word even when the type stays the same; otherwise the first
// call, 8 over a flagged 8, would leave a value that still reads as null.
TEST_F(VMValueNumbers, SettersClearTheFlags) {
    CVMValue value;
    value.SetType(8);
    SetFlags(value, kVMValueFlags);
    value.SetInt32(-4);
    EXPECT_EQ(value.nGetTypeWord(), 8);
    value.SetUInt8(200);
    EXPECT_EQ(value.nGetTypeWord(), 2);
    value.SetBoolean(1);
    EXPECT_EQ(value.nGetTypeWord(), 1);
    int32_t i = 0;
    EXPECT_EQ(value.nGetInteger(&i), 0);
    EXPECT_EQ(i, 1);
}

// ---- Shared buffers ----

using VMValueStrings = VMValueTest;

// Follows one buffer's count: text holds 1, value makes it 2, copy 3 and out 4. Letting go of the
// last three must bring it back to 1.
TEST_F(VMValueStrings, UnicodeStringSharesAndViews) {
    CXString text(u"abc");
    CVMValue value;
    value.SetType(16);
    Store(value, &text);
    EXPECT_EQ(pLoadPointer(Body(value)), text.pGetText()) << "shared, not copied";
    EXPECT_EQ(pGetStringHeader(text.pGetText())->refCount, 2);

    EXPECT_EQ(Size(value, 2), static_cast<int32_t>(sizeof(void*)));
    // The data view counts the terminator, (3 + 1) * 2 = 8 bytes, and the content view leaves it
    // out, 3 * 2 = 6.
    EXPECT_EQ(Size(value, 5), 8);
    EXPECT_EQ(Size(value, 14), 6);
    EXPECT_EQ(Wide(value), u"abc");
    int32_t length = 0;
    B(value).nGetLength(Body(value), &length);
    EXPECT_EQ(length, 3);

    CVMValue copy;
    copy = value;
    EXPECT_EQ(pGetStringHeader(text.pGetText())->refCount, 3);
    CXString out;
    EXPECT_EQ(copy.nGetUnicodeString(out), 0);
    EXPECT_EQ(out.pGetText(), text.pGetText());

    // The references go back in three ways: a setter of another type, a switch to type 0, and the
    // string's own Empty.
    copy.SetInt32(1);
    value.SetType(0);
    out.Empty();
    EXPECT_EQ(pGetStringHeader(text.pGetText())->refCount, 1) << "the values let go";
}

TEST_F(VMValueStrings, UnicodeStringFromEightBitText) {
    CVMValue value;
    value.SetType(16);
    // The length comes out as 3 for two characters because the source's terminator is converted as
    // a character. The comparison below therefore covers just the first 4 bytes.
    EXPECT_EQ(B(value).SetFromAnsiZ(Body(value), "h\xE9"), 0);
    int32_t length = 0;
    B(value).nGetLength(Body(value), &length);
    EXPECT_EQ(length, 3) << "the terminator is converted too";
    EXPECT_EQ(std::memcmp(Wide(value).data(), u"h\u00E9", 4), 0);

    // Code page 65001 is UTF-8, so the two bytes C3 A9 become the single character U+00E9.
    EXPECT_EQ(B(value).SetFromAnsiCP(Body(value), 65001, "\xC3\xA9", 2), 0);
    EXPECT_EQ(Wide(value), u"\u00E9");

    const WCHAR raw[] = u"xyz";
    // The count is in bytes: 5 / 2 gives two characters, and the odd byte is dropped.
    B(value).SetRaw(Body(value), raw, 5);
    EXPECT_EQ(Wide(value), u"xy") << "bytes / 2 characters";

    // A negative byte count is refused with 108 before it can be used as a length.
    EXPECT_EQ(B(value).SetRaw(Body(value), raw, -2), 108);
}

// An empty string still has to look like a terminated text to a reader: the address is not null,
// and the data view is the 2-byte terminator alone.
TEST_F(VMValueStrings, EmptyStringViews) {
    CVMValue value;
    value.SetType(16);
    EXPECT_EQ(Wide(value), u"");
    void* address = nullptr;
    EXPECT_EQ(B(value).nGetDataAddress(Body(value), &address), 0);
    ASSERT_NE(address, nullptr);
    EXPECT_EQ(*static_cast<WCHAR*>(address), 0);
    unsigned char out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(Size(value, 5), 2);
    B(value).nGetData(Body(value), out);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[1], 0);
    EXPECT_EQ(out[2], 0xAA);
}

TEST_F(VMValueStrings, AnsiStringAndBuffer) {
    CVMValue ansi;
    ansi.SetType(19);
    EXPECT_EQ(B(ansi).SetFromAnsiZ(Body(ansi), "hello"), 0);
    EXPECT_EQ(Ansi(ansi), "hello");
    // Five characters and the terminator make 6 bytes in the data view; the content view below has
    // 5.
    EXPECT_EQ(Size(ansi, 5), 6);
    EXPECT_EQ(Size(ansi, 14), 5);
    CXStringA out;
    EXPECT_EQ(ansi.nGetAnsiString(out), 0);
    EXPECT_EQ(out.pGetText(), pLoadPointer(Body(ansi))) << "shared";
    // An 8-bit string does not convert from wide text through this function; it answers 105.
    EXPECT_EQ(B(ansi).SetFromUnicodeZ(Body(ansi), u"x"), 105);

    CVMValue buffer;
    // The zero in the middle shows that a buffer goes by its size and not by a terminator, and
    // that its data view adds none.
    EXPECT_EQ(buffer.nSetBuffer("\x01\x00\x02", 3), 0);
    EXPECT_EQ(buffer.nGetTypeWord(), 28);
    EXPECT_EQ(Size(buffer, 5), 3);
    CXBlob blob;
    EXPECT_EQ(buffer.nGetBuffer(blob), 0);
    ASSERT_EQ(blob.nGetSize(), 3);
    EXPECT_EQ(std::memcmp(blob.pGetData(), "\x01\x00\x02", 3), 0);
    CVMValue shared;
    shared.SetBuffer(blob);
    // SetBuffer takes a share of the blob's buffer, whereas nSetBuffer above was given plain bytes
    // and a count.
    EXPECT_EQ(pLoadPointer(Body(shared)), blob.pGetData());
    SetFlags(shared, kVMValueNullFlag);
    EXPECT_EQ(shared.nGetBuffer(blob), 103);
    EXPECT_EQ(B(buffer).SetFromAnsiZ(Body(buffer), "x"), 105);

    CVMValue empty;
    empty.SetType(28);
    // A non-null start value proves that the call itself writes the null. An empty buffer has no
    // address to give, unlike an empty string.
    void* address = reinterpret_cast<void*>(1);
    B(empty).nGetDataAddress(Body(empty), &address);
    EXPECT_EQ(address, nullptr);
    EXPECT_EQ(Size(empty, 5), 0);
}

TEST_F(VMValueStrings, Blob32TakesOnlyThirtyTwoBytes) {
    unsigned char bytes[32];
    // The values start at 1, so none of the sample bytes can be mistaken for the zeros the blob
    // begins with.
    for (int i = 0; i < 32; ++i)
        bytes[i] = static_cast<unsigned char>(i + 1);
    CVMValue value;
    value.SetType(155);
    // SetRaw ignores any count other than 32, so 31 bytes leave the zeros in place instead of
    // filling part of the blob.
    B(value).SetRaw(Body(value), bytes, 31);
    unsigned char out[32];
    B(value).nGetData(Body(value), out);
    EXPECT_EQ(out[0], 0) << "31 bytes change nothing";
    B(value).SetRaw(Body(value), bytes, 32);
    B(value).nGetData(Body(value), out);
    EXPECT_EQ(std::memcmp(out, bytes, 32), 0);

    CXBlob wrong;
    wrong.nAssign(bytes, 8);
    // Store refuses the blob of 8 bytes and keeps the old content, so this type stays at 32 bytes
    // whatever it is given.
    EXPECT_EQ(B(value).Store(Body(value), &wrong), 105) << "a blob of another size is refused";
    EXPECT_EQ(Size(value, 5), 32);
}

TEST_F(VMValueStrings, Blob32AfterAFailedAllocationIsEmpty) {
    // Armed before SetType, because switching to 155 is what allocates the 32-byte buffer.
    allocator().FailNextAllocations(1);
    CVMValue value;
    value.SetType(155);
    allocator().ResetCounters();
    // The type is kept although the allocation failed, so each reader has to handle a null pointer
    // under type 155.
    EXPECT_EQ(value.nGetTypeWord(), 155);
    EXPECT_EQ(pLoadPointer(Body(value)), nullptr);
    int32_t size = -1;
    EXPECT_EQ(B(value).nGetDataSize(Body(value), &size), 102);
    EXPECT_EQ(size, 0);
    // Four bytes are enough only because nothing is copied; a successful read would write 32.
    unsigned char out[4] = {0xAA, 0xAA, 0xAA, 0xAA};
    EXPECT_EQ(B(value).nGetData(Body(value), out), 102);
    EXPECT_EQ(out[0], 0xAA) << "nothing copied";
    void* address = reinterpret_cast<void*>(1);
    EXPECT_EQ(B(value).nGetDataAddress(Body(value), &address), 102);
    EXPECT_EQ(address, nullptr);

    CVMValue copy(value);
    EXPECT_EQ(pLoadPointer(Body(copy)), nullptr) << "a copy of an empty blob is empty";
}

// ---- Heap texts ----

using VMValueHeapTexts = VMValueTest;

TEST_F(VMValueHeapTexts, WideHeapTextIsDuplicated) {
    WCHAR source[] = u"name.png";
    CVMValue value;
    value.SetHeapUnicode(source);
    EXPECT_EQ(value.nGetTypeWord(), 110);
    auto* held = static_cast<WCHAR*>(pLoadPointer(Body(value)));
    ASSERT_NE(held, nullptr);
    EXPECT_NE(held, source);
    EXPECT_EQ(Wide(value), u"name.png");
    // Eight characters and the terminator take 18 bytes, and the content without it takes 16.
    EXPECT_EQ(Size(value, 5), 18);
    EXPECT_EQ(Size(value, 14), 16);

    CVMValue copy(value);
    // The copy has a text of its own at another address, unlike type 16, where copies share one
    // counted buffer.
    EXPECT_NE(pLoadPointer(Body(copy)), held);
    EXPECT_EQ(Wide(copy), u"name.png");

    // A value given its own text back.
    Store(value, held);
    // Store was handed the very pointer it replaces, so it must not free the old text before it
    // has read it. held may be stale from here on.
    EXPECT_EQ(Wide(value), u"name.png");

    CXString out;
    EXPECT_EQ(value.nGetUnicodeString(out), 0);
    EXPECT_EQ(std::u16string(out.pGetText()), u"name.png");

    value.SetHeapUnicode(u"");
    // An empty text is held as a null pointer, but the data view still reports and writes a 2-byte
    // terminator.
    EXPECT_EQ(pLoadPointer(Body(value)), nullptr);
    EXPECT_EQ(Size(value, 5), 2);
    unsigned char zeros[3] = {0xAA, 0xAA, 0xAA};
    B(value).nGetData(Body(value), zeros);
    EXPECT_EQ(zeros[0], 0);
    EXPECT_EQ(zeros[1], 0);
    EXPECT_EQ(zeros[2], 0xAA);
}

TEST_F(VMValueHeapTexts, HeapTextSlots) {
    // CopyTextN, FreeText and SetRawEx are not in the common table. The cast is valid because the
    // table of type 110 is of this larger kind.
    const auto* table = static_cast<const STVMHeapTextBehaviour*>(pBehaviourForType(110));
    CVMValue value;
    value.SetType(110);
    table->CopyTextN(Body(value), u"abcdef", 3);
    EXPECT_EQ(Wide(value), u"abc");
    // The count is an upper limit: the source has only two characters before its zero, and reading
    // all ten would run past it.
    table->CopyTextN(Body(value), u"ab", 10);
    EXPECT_EQ(Wide(value), u"ab") << "stops at the terminator";
    table->FreeText(Body(value));
    EXPECT_EQ(pLoadPointer(Body(value)), nullptr);

    EXPECT_EQ(table->SetFromAnsi(Body(value), "\x80 5", 3), 0);
    EXPECT_EQ(Wide(value), u"\u20AC 5") << "code page 1252";
    // A count of 0 releases the old text and leaves null, the same form an empty text has after
    // SetHeapUnicode.
    EXPECT_EQ(table->SetFromAnsi(Body(value), "x", 0), 0);
    EXPECT_EQ(pLoadPointer(Body(value)), nullptr);

    // Returns the address of the new text as an integer, 0 when there is none. A count of 5 gives
    // six zeroed characters and "hi" fills two, so a caller can write on in place and the text
    // stays terminated.
    const intptr_t buffer = table->SetRawEx(Body(value), u"hi", 5, 1);
    ASSERT_NE(buffer, 0);
    auto* text = reinterpret_cast<WCHAR*>(buffer);
    EXPECT_EQ(std::u16string(text), u"hi");
    EXPECT_EQ(text[5], 0) << "count + 1 zeroed characters";
    text[2] = u'!';
    EXPECT_EQ(Wide(value), u"hi!");

    // SetRaw counts bytes where CopyTextN counts characters: 6 bytes are three characters.
    table->SetRaw(Body(value), u"wxyz", 6);
    EXPECT_EQ(Wide(value), u"wxy");
}

TEST_F(VMValueHeapTexts, EightBitHeapText) {
    CVMValue value;
    value.SetType(18);
    EXPECT_EQ(B(value).SetFromAnsiZ(Body(value), "tag"), 0);
    EXPECT_EQ(Ansi(value), "tag");
    // Three characters plus a 1-byte terminator.
    EXPECT_EQ(Size(value, 5), 4);
    CXStringA out;
    EXPECT_EQ(value.nGetAnsiString(out), 0);
    EXPECT_EQ(std::string(out.pGetText()), "tag");
    CVMValue copy(value);
    // The 8-bit heap text is duplicated on copying too, so each value can release its own.
    EXPECT_NE(pLoadPointer(Body(copy)), pLoadPointer(Body(value)));
    EXPECT_EQ(Ansi(copy), "tag");
}

// ---- Texts in the payload ----

using VMValueInlineTexts = VMValueTest;

// Every view writes exactly the size it reports (the bytes after it keep their canary).
TEST_F(VMValueInlineTexts, ViewsWriteExactlyTheReportedSizes) {
    // heldSize is fixed by the type, while kept is the text cut to the room there is. Type 24 has
    // room for eight characters, so "abcdefghij" becomes "abcdefgh" and fills all 16 bytes with no
    // terminator.
    struct Case {
        uint16_t code;
        bool wide;
        const char* text;
        int32_t heldSize;
        const char* kept;
    };
    const Case cases[] = {
        {24, true, "abcdefghij", 16, "abcdefgh"},   {24, true, "abc", 16, "abc"},
        {25, true, "abcdefghij", 18, "abcdefghi"},  {25, true, "", 18, ""},
        {128, false, "abcdefghij", 8, "abcdefgh"},  {128, false, "ab", 8, "ab"},
        {129, false, "abcdefghij", 9, "abcdefghi"}, {129, false, "x", 9, "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.code << " " << c.text);
        CVMValue value;
        value.SetType(c.code);
        // Widens character by character, which is correct because the sample texts are plain
        // ASCII.
        std::u16string wide(c.text, c.text + std::strlen(c.text));
        Store(value, c.wide ? static_cast<const void*>(wide.c_str()) : c.text);
        const size_t unit = c.wide ? 2 : 1;
        const size_t length = std::strlen(c.kept);

        EXPECT_EQ(Size(value, 2), c.heldSize);
        // The data view adds a terminator even when the payload has no room for one: eight
        // characters in type 24 give (8 + 1) * 2 = 18 bytes, more than the 16 held.
        EXPECT_EQ(Size(value, 5), static_cast<int32_t>((length + 1) * unit));
        EXPECT_EQ(Size(value, 14), static_cast<int32_t>(length * unit));
        // Each copying function is paired with the size function that announces its length: 4 with
        // 2, 7 with 5 and 15 with 14.
        for (int slot : {4, 7, 15}) {
            unsigned char out[32];
            // The largest view is 20 bytes, nine wide characters and a terminator, so the byte
            // after it is still inside this buffer.
            std::memset(out, 0xCC, sizeof(out));
            const STVMValueBehaviour& b = B(value);
            auto copy = slot == 4 ? b.nGetPayload : slot == 7 ? b.nGetData : b.nGetContent;
            EXPECT_EQ(copy(Body(value), out), 0);
            const auto size = static_cast<size_t>(Size(value, slot == 4 ? 2 : slot == 7 ? 5 : 14));
            EXPECT_EQ(out[size], 0xCC) << "slot " << slot << " wrote past " << size;
            // The content of an empty text is 0 bytes long, and then there is no last byte to look
            // at.
            if (size > 0) {
                EXPECT_NE(out[size - 1], 0xCC) << "slot " << slot;
            }
        }
        if (c.wide) {
            EXPECT_EQ(Wide(value), std::u16string(c.kept, c.kept + length));
        } else {
            EXPECT_EQ(Ansi(value), c.kept);
        }
    }
}

TEST_F(VMValueInlineTexts, TextSettersConvertCodePage1252) {
    CVMValue wide8;
    wide8.SetType(24);
    // Ten bytes go in and eight characters are kept: 0x80 is the euro sign in code page 1252, A to
    // G follow, and the last two are dropped.
    B(wide8).SetFromAnsiZ(Body(wide8), "\x80\x41\x42\x43\x44\x45\x46\x47\x48\x49");
    EXPECT_EQ(Wide(wide8), u"\u20ACABCDEFG");

    CVMValue ansi9;
    ansi9.SetType(129);
    // The euro sign and eight digits fill the nine places, so the final 9 is cut off.
    B(ansi9).SetFromUnicodeZ(Body(ansi9), u"\u20AC123456789");
    // The expected text is written as two literals because a hex escape takes in every hex digit
    // that follows it.
    EXPECT_EQ(Ansi(ansi9),
              "\x80"
              "12345678");

    CVMValue ansiChar;
    ansiChar.SetType(17);
    // Type 17 has room for a single character, so only the first of the three is converted.
    B(ansiChar).SetFromUnicodeZ(Body(ansiChar), u"\u00E9t\u00E9");
    EXPECT_EQ(Ansi(ansiChar), "\xE9");
    int32_t length = 0;
    B(ansiChar).nGetLength(Body(ansiChar), &length);
    EXPECT_EQ(length, 1);

    CVMValue wideChar;
    wideChar.SetType(81);
    B(wideChar).SetFromAnsi(Body(wideChar), "\x9F", 1);
    EXPECT_EQ(Wide(wideChar), u"\u0178");

    // Raw data shorter than the text's room is read no further than its count.
    auto data = std::unique_ptr<WCHAR[]>(new WCHAR[2]{u'q', u'r'});
    B(wide8).SetRaw(Body(wide8), data.get(), 4);
    // The value held eight characters before, so reading just "qr" also shows that the rest of the
    // payload was cleared.
    EXPECT_EQ(Wide(wide8), u"qr");
}

// ---- Byte blocks and memory references ----

using VMValueBytes = VMValueTest;

TEST_F(VMValueBytes, SixteenBytesAndMemoryReferences) {
    unsigned char block[16];
    for (int i = 0; i < 16; ++i)
        block[i] = static_cast<unsigned char>(0xA0 + i);
    CVMValue value;
    value.SetType(154);
    // A block type takes all 16 bytes or nothing; 15 leave the payload at zero.
    B(value).SetRaw(Body(value), block, 15);
    EXPECT_EQ(Body(value)->abPayload[0], 0) << "only 16 bytes are taken";
    B(value).SetRaw(Body(value), block, 16);
    EXPECT_EQ(std::memcmp(Body(value)->abPayload, block, 16), 0);

    CVMValue reference;
    reference.SetType(29);
    // Type 29 keeps the address and the length, not the bytes, so the block has to outlive the
    // value and its copies.
    B(reference).SetRaw(Body(reference), block, 12);
    CVMValue copy(reference);
    EXPECT_EQ(Size(copy, 5), 12) << "the copy keeps the length";
    void* address = nullptr;
    B(copy).nGetDataAddress(Body(copy), &address);
    EXPECT_EQ(address, block);
    unsigned char out[16] = {};
    B(copy).nGetData(Body(copy), out);
    EXPECT_EQ(std::memcmp(out, block, 12), 0);
    // Store has no count to go with the address, so the length falls back to 0 instead of keeping
    // the old 12.
    Store(reference, block);
    EXPECT_EQ(Size(reference, 5), 0) << "Store takes the address alone";
}

// ---- Objects ----

using VMValueObjects = VMValueTest;

TEST_F(VMValueObjects, FrameworkObjectsAreCounted) {
    bool destroyed = false;
    auto* object = new CCountedObject(&destroyed);
    // The object starts with a count of 0, and this reference keeps it alive for the checks after
    // the values are gone.
    object->AddRef();
    {
        CVMValue value;
        value.SetObjectRef(object);
        EXPECT_EQ(object->nGetRefCount(), 2);
        CVMValue copy(value);
        EXPECT_EQ(object->nGetRefCount(), 3);
        // Storing the object already held must not lose its reference on the way; the count is 3
        // before and after.
        Store(copy, object);
        EXPECT_EQ(object->nGetRefCount(), 3) << "the same object changes nothing";
        void* out = nullptr;
        // The caller only borrows the pointer here and must not release it, in contrast to the
        // managed objects of type 160.
        B(copy).nGetPayload(Body(copy), &out);
        EXPECT_EQ(out, object);
        EXPECT_EQ(object->nGetRefCount(), 3) << "reading adds no reference";
        EXPECT_EQ(B(copy).SetFromAnsiZ(Body(copy), "text"), 105);
    }
    // Both values have been destroyed with the block, which leaves the reference taken at the
    // start; releasing that one destroys the object.
    EXPECT_EQ(object->nGetRefCount(), 1);
    object->Release();
    EXPECT_TRUE(destroyed);
}

TEST_F(VMValueObjects, InterfacesAndComObjects) {
    CFakeInterface first;
    CFakeInterface second;
    CFakeCom com;
    {
        CVMValue value;
        value.SetType(111);
        Store(value, &first);
        EXPECT_EQ(first.refs, 2);
        // Replacing the object gives back the reference to first and takes one on second.
        Store(value, &second);
        EXPECT_EQ(first.refs, 1);
        EXPECT_EQ(second.refs, 2);
        CVMValue copy(value);
        // The copy held a third reference to second. Switching the type releases it, which is why
        // second ends at 1 once the block is left.
        copy.SetType(141);
        Store(copy, &first);
        EXPECT_EQ(copy.nGetTypeWord(), 141);
        EXPECT_EQ(first.refs, 2);

        CVMValue comValue;
        comValue.SetType(83);
        Store(comValue, &com);
        EXPECT_EQ(com.refs, 2);
    }
    EXPECT_EQ(first.refs, 1);
    EXPECT_EQ(second.refs, 1);
    EXPECT_EQ(com.refs, 1);
}

TEST_F(VMValueObjects, ManagedObjectsComeFromTheObjectManager) {
    // Declared outside the block so that it outlives the values, whose objects it owns.
    CFakeObjectManager manager;
    gpVMObjectManager = &manager;
    {
        CVMValue value;
        // Switching to 160 asks the manager for one object of kind 1 and puts it in the payload.
        value.SetType(160);
        ASSERT_EQ(manager.objects.size(), 1u);
        EXPECT_EQ(manager.kinds, std::vector<int32_t>{1});
        CFakeManaged* original = manager.objects[0].get();
        original->value = 42;

        // Copying does not share the object: a second one is requested, and its Assign receives
        // the first value's payload.
        CVMValue copy(value);
        ASSERT_EQ(manager.objects.size(), 2u) << "a copy is a new VM object";
        CFakeManaged* made = manager.objects[1].get();
        EXPECT_EQ(made->assignedFrom, original);
        EXPECT_EQ(made->value, 42);

        void* out = nullptr;
        // Reading this payload hands the caller a reference of its own, so the test has to release
        // it below, or the count would end at 1.
        EXPECT_EQ(B(copy).nGetPayload(Body(copy), &out), 0);
        EXPECT_EQ(out, static_cast<IVMManagedObject*>(made));
        EXPECT_EQ(made->refs, 2) << "reading the payload adds a reference";
        made->Release();
        int32_t size = 0;
        EXPECT_EQ(B(copy).nGetDataSize(Body(copy), &size), 105);
    }
    // Each object started with one reference, which its value took over and released at the end of
    // the block.
    EXPECT_EQ(manager.objects[0]->refs, 0);
    EXPECT_EQ(manager.objects[1]->refs, 0);
}

TEST_F(VMValueObjects, ManagedObjectBeforeTheServicesFailsCleanly) {
    ASSERT_EQ(gpVMObjectManager, nullptr);
    CVMValue value;
    // Without a manager no object can be made. The type is set all the same with a null pointer,
    // and reading, storing and copying have to work with that.
    value.SetType(160);
    EXPECT_EQ(value.nGetTypeWord(), 160);
    EXPECT_EQ(pLoadPointer(Body(value)), nullptr);
    void* out = reinterpret_cast<void*>(1);
    // Reading succeeds and writes null over the start value, so a caller has to check the pointer
    // as well as the code.
    EXPECT_EQ(B(value).nGetPayload(Body(value), &out), 0);
    EXPECT_EQ(out, nullptr);
    int32_t anything = 0;
    EXPECT_EQ(B(value).Store(Body(value), &anything), 105);
    // With no object to assign from and no manager to ask, a copy still takes over the type.
    CVMValue copy(value);
    EXPECT_EQ(copy.nGetTypeWord(), 160);
}

// ---- Conversions through the VM ----

using VMValueConversions = VMValueTest;

int gFakeCalls = 0;
// Counts its calls and answers a number that can be recognised as its own, without writing any
// result. A test can then see whether a conversion was requested and whether its code came back
// unchanged.
int32_t FakeConversion(const void*, int32_t, void*, int32_t, int32_t, void*) {
    ++gFakeCalls;
    return 1234;
}

TEST_F(VMValueConversions, InPlace) {
    CVMValue value;
    value.SetInt32(42);
    SetFlags(value, kVMValueFlag400);
    EXPECT_EQ(value.nConvertTo(16, nullptr), 0);
    EXPECT_EQ(value.nGetTypeWord(), 16 | 0x400) << "the flags survive";
    EXPECT_EQ(Wide(value), u"42");
    EXPECT_EQ(pGetStringHeader(pLoadPointer(Body(value)))->refCount, 1)
        << "the VM gave its reference back";

    EXPECT_EQ(value.nConvertTo(12, nullptr), 0);
    double d = 0;
    // The 0x400 flag has survived both conversions, and nGetDouble wants the plain word 12, so the
    // flag is removed by hand first.
    Body(value)->nTypeWord &= 0xFF;
    EXPECT_EQ(value.nGetDouble(&d), 0);
    EXPECT_EQ(d, 42.0);

    value.SetHeapUnicode(u"12.5");
    // Rounding is reported but is not a failure: the value has become an integer, 12 from "12.5".
    EXPECT_EQ(value.nConvertTo(8, nullptr), qx::vm::kConversionRounded);
    int32_t i = 0;
    EXPECT_EQ(value.nGetInteger(&i), 0);
    EXPECT_EQ(i, 12);

    value.SetInt32(-3);
    EXPECT_EQ(value.nConvertTo(110, nullptr), 0);
    EXPECT_EQ(Wide(value), u"-3");

    CXString text(u"\u00E9t\u00E9");
    value.SetType(16);
    Store(value, &text);
    // The context starts with its own size, followed by the code page, here UTF-8. The two
    // accented letters take two bytes each and the t takes one, which makes the 5 bytes checked
    // below.
    qx::vm::STConversionContext utf8{sizeof(qx::vm::STConversionContext), 65001};
    EXPECT_EQ(value.nConvertTo(28, &utf8), 0);
    CXBlob bytes;
    ASSERT_EQ(value.nGetBuffer(bytes), 0);
    ASSERT_EQ(bytes.nGetSize(), 5);
    EXPECT_EQ(std::memcmp(bytes.pGetData(), "\xC3\xA9t\xC3\xA9", 5), 0);
}

// The value may only be replaced once a conversion has succeeded, so after an error the type and
// even the held pointer must be the same.
TEST_F(VMValueConversions, ErrorsAndTheSameTypeLeaveTheValueAlone) {
    CVMValue value;
    value.SetHeapUnicode(u"not a number");
    const void* held = pLoadPointer(Body(value));
    EXPECT_EQ(value.nConvertTo(8, nullptr), qx::vm::kConversionNotANumber);
    EXPECT_EQ(value.nGetTypeWord(), 110);
    EXPECT_EQ(pLoadPointer(Body(value)), held);

    const auto saved = gpfnConversionDepassementExt;
    // The link is a global function pointer, so the test has to put the real one back for whatever
    // runs after it.
    gpfnConversionDepassementExt = &FakeConversion;
    gFakeCalls = 0;
    value.SetInt32(1);
    SetFlags(value, kVMValueNullFlag);
    // The word is 0x108, but only its low byte is compared with the target. The fake is not
    // called, and the flag stays.
    EXPECT_EQ(value.nConvertTo(8, nullptr), 0) << "the low byte is the type already";
    // A code the module does not know is passed on as it is and treated as a failure, so the value
    // remains an integer.
    EXPECT_EQ(value.nConvertTo(12, nullptr), 1234);
    EXPECT_EQ(gFakeCalls, 1);
    EXPECT_EQ(value.nGetTypeWord(), 8 | 0x100);
    gpfnConversionDepassementExt = saved;

    gpfnConversionDepassementExt = nullptr;
    EXPECT_EQ(value.nConvertTo(12, nullptr), 105) << "no conversions linked";
    gpfnConversionDepassementExt = saved;
}

// The getters accept any type and deliver text: a number goes through the VM's conversion into a
// separate result, and a type that already holds text is read directly.
TEST_F(VMValueConversions, TextGetters) {
    CVMValue value;
    value.SetDouble(0.25);
    CXString wide;
    EXPECT_EQ(value.nGetUnicodeString(wide), 0);
    EXPECT_EQ(std::u16string(wide.pGetText()), u"0.25");
    CXStringA ansi;
    EXPECT_EQ(value.nGetAnsiString(ansi), 0);
    EXPECT_EQ(std::string(ansi.pGetText()), "0.25");
    EXPECT_EQ(value.nGetTypeWord(), 12) << "reading converts nothing in place";

    CVMValue digits;
    digits.SetType(25);
    EXPECT_EQ(digits.nGetUnicodeString(wide), 0) << "a text view, no VM call";
    EXPECT_EQ(std::u16string(wide.pGetText()), u"000000000");

    CVMValue object;
    object.SetType(30);
    // Type 30 has no text form, and the VM's own code for that reaches the caller.
    EXPECT_EQ(object.nGetUnicodeString(wide), qx::vm::kConversionUnsupported);
}

}  // namespace

namespace {

// A data source that yields four fixed bytes. The count starts at 0, unlike the other fakes, so
// refs is exactly the number of holders.
class CFixedBytes final : public IXDataSourceObject {
public:
    int32_t AddRef() override { return ++refs; }
    int32_t Release() override { return --refs; }
    bool bFillData(CXBlob& out) override { return out.nAssign("\x89PNG", 4) == 0; }
    int32_t refs = 0;
};

// Takes the length from the blob, so zero bytes would be kept, and returns a visible marker on
// failure so that it cannot pass for an empty buffer.
std::string BufferText(const CVMValue& value) {
    CXBlob blob;
    if (value.nGetBuffer(blob) != 0) return "<not a buffer>";
    return std::string(reinterpret_cast<const char*>(blob.pGetData()), size_t(blob.nGetSize()));
}

// The loader returns values that have to be given back through FreeHeapVMValue, so the smart
// pointer calls that instead of delete. It is not called for a null result.
struct HeapValueFree {
    void operator()(CVMValue* value) const { FreeHeapVMValue(value); }
};
using HeapValue = std::unique_ptr<CVMValue, HeapValueFree>;

TEST_F(VMValueTest, DataSourcesLoadIntoBufferValuesAndStayAsTheyWere) {
    // The process id keeps test runs that share the temporary directory from using the same file.
    const std::string path =
        testing::TempDir() + "/data_source_value_" + std::to_string(getpid()) + ".bin";
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        ASSERT_NE(file, nullptr);
        std::fwrite("file bytes", 1, 10, file);
        std::fclose(file);
    }
    const std::u16string widePath(path.begin(), path.end());
    CXDataSource fromFile;
    fromFile.SetFileName(widePath.c_str());
    HeapValue value(pLoadDataSourceAsVMValue(&fromFile, nullptr));
    ASSERT_TRUE(value);
    EXPECT_EQ(value->eGetType(), kVMBuffer);
    EXPECT_EQ(BufferText(*value), "file bytes");
    // The record given keeps its name and holds nothing: the copy did the loading.
    EXPECT_EQ(std::u16string(fromFile.pGetFileName()), widePath);
    EXPECT_EQ(fromFile.nGetFlags() & CXDataSource::kHasData, 0u);

    // A missing file falls through to the source object, which the copy holds for the load.
    CFixedBytes object;
    // Declared after the source object, so the record is destroyed first and does not outlast what
    // it refers to.
    CXDataSource withObject;
    withObject.SetFileName(u"/nonexistent/qx.png");
    withObject.SetSource(&object);
    // Resetting frees the value loaded from the file and takes the new one.
    value.reset(pLoadDataSourceAsVMValue(&withObject, nullptr));
    ASSERT_TRUE(value);
    EXPECT_EQ(BufferText(*value), std::string("\x89PNG", 4));
    EXPECT_EQ(object.refs, 1) << "only the given record's reference is left";
    EXPECT_EQ(withObject.pGetSource(), &object);

    CXDataSource nothing;
    nothing.SetFileName(u"/nonexistent/qx.png");
    // With neither a readable file nor a source object there is nothing to load, and the answer is
    // null, not an empty buffer value.
    EXPECT_EQ(pLoadDataSourceAsVMValue(&nothing, nullptr), nullptr);
    EXPECT_EQ(pLoadDataSourceAsVMValue(nullptr, nullptr), nullptr);
    value.reset();
    std::remove(path.c_str());
}

}  // namespace
