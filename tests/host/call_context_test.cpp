// The VM's own values and the call context that hands them to stubs: what each kind of value
// reads back as, how copies share objects and duplicate texts, argument reads by position
// through slots 128 and 211, the records of slots 132 and 67, and value results read when
// they are handed over.
#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "host/vm/call_context.h"
#include "host/vm/vm_value_record.h"
#include "support/counted_vm_object.h"
#include "vm/protocol/vm_types.h"

namespace {

using qxhost::VMValue;

VMValue Int(int32_t value) {
    // A default VMValue is of the empty kind, kVMTypeNone; the setter then writes type and content
    // through Record(). The first test and the argument table below both rely on that starting
    // state.
    VMValue v;
    qxhost::SetInt32Value(v.Record(), value);
    return v;
}

VMValue Text(const std::u16string& text) {
    VMValue v;
    qxhost::SetTextValue(v.Record(), text);
    return v;
}

// The value takes its own reference beside the caller's: a counted object at 1 stands at 2 while
// the returned value lives.
VMValue Object(IVMObject* object) {
    VMValue v;
    qxhost::SetObjectValue(v.Record(), object);
    return v;
}

TEST(VMValueRecord, EachKindReadsBackThroughItsTable) {
    VMValue boolean;
    qxhost::SetBooleanValue(boolean.Record(), true);
    VMValue real;
    qxhost::SetDoubleValue(real.Record(), -2.5);
    const VMValue integer = Int(-7);
    const VMValue text = Text(u"abc");
    const VMValue empty;

    struct Case {
        const VMValue* value;
        int32_t type;
        int64_t integer;
        double real;
        bool hasText;
        std::u16string text;
    };
    // Each row also pins the fields its kind does not fill: a real of -2.5 reads integer 0, and an
    // integer of -7 reads real 0.0 with no text.
    const Case cases[] = {
        {&boolean, kVMBoolean, 1, 0.0, false, u""}, {&integer, kVMInt32, -7, 0.0, false, u""},
        {&real, kVMReal8, 0, -2.5, false, u""},     {&text, kVMWideHeapText, 0, 0.0, true, u"abc"},
        {&empty, kVMTypeNone, 0, 0.0, false, u""},
    };
    for (const Case& c : cases) {
        const qxhost::ValueReading reading = qxhost::ReadValueRecord(c.value->Record());
        EXPECT_EQ(reading.type, c.type);
        EXPECT_EQ(reading.integer, c.integer) << c.type;
        EXPECT_EQ(reading.real, c.real) << c.type;
        EXPECT_EQ(reading.hasText, c.hasText) << c.type;
        EXPECT_EQ(reading.text, c.text) << c.type;
        // Holds for the empty value too: having no type is not reported as null.
        EXPECT_FALSE(reading.null);
    }
    // The text's data view counts its terminator; its content view does not.
    const STVMValueBody* body = &text.Record()->body;
    int32_t bytes = 0;
    body->pBehaviour->nGetDataSize(body, &bytes);
    // Sizes are in bytes of 16-bit units: "abc" plus its terminator is 4 * 2 = 8, and the content
    // alone is 3 * 2 = 6.
    EXPECT_EQ(bytes, 8);
    body->pBehaviour->nGetContentSize(body, &bytes);
    EXPECT_EQ(bytes, 6);
}

TEST(VMValueRecord, CopiesShareObjectsAndDuplicateTexts) {
    CCountedVMObject object;
    {
        const VMValue held = Object(&object);
        // One reference is the test's own, which the object starts with, and one belongs to held.
        EXPECT_EQ(object.references, 2);
        VMValue copy = held;
        EXPECT_EQ(object.references, 3);
        qxhost::ValueReading reading = qxhost::ReadValueRecord(copy.Record());
        EXPECT_EQ(reading.object, &object);
        EXPECT_EQ(object.references, 4) << "a reading holds its own reference";
        // The reading's reference has to be given back by hand; without this call the counts below
        // would each be one too high.
        reading.object->Release();
        // Switching the copy to another type releases the object.
        qxhost::SetInt32Value(copy.Record(), 5);
        // From 4, the Release and the type switch each took one away, leaving the test's own and
        // the one in held.
        EXPECT_EQ(object.references, 2);
    }
    EXPECT_EQ(object.references, 1);

    const VMValue text = Text(u"shared?");
    const VMValue copy = text;
    LPCWSTR a = nullptr;
    LPCWSTR b = nullptr;
    text.Record()->body.pBehaviour->nGetUnicodeText(
        const_cast<STVMValueBody*>(&text.Record()->body), &a);
    copy.Record()->body.pBehaviour->nGetUnicodeText(
        const_cast<STVMValueBody*>(&copy.Record()->body), &b);
    // Equal pointers would mean two values owning one buffer, so that changing or freeing one
    // would affect the other.
    EXPECT_NE(a, b);
    EXPECT_EQ(std::u16string(b), u"shared?");
}

TEST(CallContext, ArgumentsAreReadByPositionFromOne) {
    CCountedVMObject object;
    qxhost::CallContext context;
    std::vector<VMValue> arguments;
    arguments.push_back(Int(10));
    arguments.push_back(Text(u"t"));
    arguments.push_back(Object(&object));
    // The arguments are moved so that no reference to the object stays in this local vector, which
    // outlives the final count.
    context.BeginCall(0x10003, std::move(arguments));
    EXPECT_EQ(context.Call()->nCallHandle, 0x10003);

    IVMContext* vm = context.Call()->pContext;
    struct Case {
        int32_t position;
        int32_t handle;
        bool objects;
        int32_t answer;
        int32_t type;
    };
    // The plain read refuses the object at position 3, which only the Ex read hands out. Positions
    // 0 and 4 lie outside the three arguments, and handle 0x20003 is not the call's own, so these
    // fail even with the Ex read.
    const Case cases[] = {
        {1, 0x10003, false, 1, kVMInt32},   {2, 0x10003, false, 1, kVMWideHeapText},
        {3, 0x10003, true, 1, kVMObject},   {3, 0x10003, false, 0, kVMTypeNone},
        {4, 0x10003, true, 0, kVMTypeNone}, {0, 0x10003, true, 0, kVMTypeNone},
        {1, 0x20003, true, 0, kVMTypeNone},
    };
    for (const Case& c : cases) {
        VMValue out;
        const int32_t answer =
            c.objects ? vm->bReadArgumentEx(c.position, c.handle, out.Record(), nullptr)
                      : vm->bReadArgument(c.position, c.handle, out.Record(), nullptr);
        EXPECT_EQ(answer, c.answer) << c.position << " " << c.objects;
        // A fresh value is used in each round, so kVMTypeNone after a refused read shows that
        // nothing was written to it.
        EXPECT_EQ(out.Type(), c.type) << c.position << " " << c.objects;
    }
    // A read into a record that held something releases it first.
    VMValue out = Object(&object);
    // The object's release shows only in the last count: a reference kept by this record would
    // make it 2 instead of 1.
    EXPECT_EQ(vm->bReadArgument(1, 0x10003, out.Record(), nullptr), 1);
    EXPECT_EQ(qxhost::ReadValueRecord(out.Record()).integer, 10);

    context.BeginCall(0, {});
    EXPECT_EQ(object.references, 1) << "the call's arguments are let go";
}

TEST(CallContext, RecordsSlots132And67AndReadsValueResultsAtHandOver) {
    qxhost::CallContext context;
    IVMContext* vm = context.Call()->pContext;
    EXPECT_EQ(vm->nSlot132(1, 0x50002, vm), 0);
    EXPECT_EQ(vm->nReport(1, 676, 0, 2, nullptr), 0);
    ASSERT_EQ(context.Calls().size(), 2u);
    EXPECT_EQ(context.Calls()[0].slot, 132);
    // The recorded arguments count from 0 in the order passed, so index 1 is the second one,
    // 0x50002 here and 676 for slot 67.
    EXPECT_EQ(context.Calls()[0].arguments[1], 0x50002);
    EXPECT_EQ(context.Calls()[1].slot, 67);
    EXPECT_EQ(context.Calls()[1].arguments[1], 676);
    EXPECT_EQ(context.Calls()[1].arguments[3], 2);

    {
        VMValue result = Text(u"kept");
        // With kVMValue the pointer leads to a value record, which has to be read during this call
        // because result is destroyed at the end of the block.
        vm->nSetResult(0, result.Record(), kVMValue);
    }  // the value is gone, its reading stays
    const int32_t word = 42;
    // A plain type is passed by the address of its data, and comes back in word rather than in
    // value.
    vm->nSetResult(0, &word, kVMInt32);
    std::vector<qxhost::VMResult> results = context.TakeResults();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].type, kVMValue);
    EXPECT_EQ(results[0].value.text, u"kept");
    EXPECT_EQ(results[1].word, 42);
    // TakeResults hands the results over and leaves the context's own list empty.
    EXPECT_TRUE(context.Results().empty());
}

}  // namespace
