/*
 * Exercises the error object from its definition table up to throwing and reference counting.
 * SetError looks a number up in the table of the given module, takes over its level and message
 * id, and formats the inserts into the message. Further calls add message lines, trace lines,
 * typed parameters, nested errors and a system error code, and clearing releases them all. Message
 * texts depend on a global language and an optional callback, so the fixture resets both around
 * its tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "foundation/error_defs.h"
#include "foundation/message_texts.h"
#include "foundation/module_def.h"
#include "foundation/module_heap.h"
#include "foundation/vm_links.h"
#include "foundation/xerror.h"
#include "platform/win32/errors.h"
#include "platform/win32/kernel.h"

namespace {

// Turns a null text into an empty string so that it can be compared. Tests that must tell null
// from empty compare the pointer itself.
std::u16string Text(LPCWSTR text) {
    return text ? std::u16string(text) : std::u16string();
}

// Runs every test in English (the block of every other language), without a VM callback.
class ErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The language is a process-wide value, so it is saved here and restored in TearDown.
        // Otherwise a test that switches to French would affect the ones after it.
        m_nSavedLanguage = *gpnLanguage;
        *gpnLanguage = LANG_ENGLISH;
        SetVMMessageCallback(nullptr);
    }
    void TearDown() override {
        *gpnLanguage = m_nSavedLanguage;
        // A test may install its own callback, and it must not outlive that test.
        SetVMMessageCallback(nullptr);
    }

private:
    int32_t m_nSavedLanguage = 0;
};

// A reference-counted object that records its destruction.
class CountedObject : public CQXUnknown {
public:
    // The flag lives outside the object, so it can still be read after the object has deleted
    // itself.
    explicit CountedObject(bool* destroyed) : m_pDestroyed(destroyed) {}
    ~CountedObject() override { *m_pDestroyed = true; }

private:
    bool* m_pDestroyed;
};

// Starts at one reference, the test's own, and does not delete itself at zero. It can therefore
// stand on the stack, and its count shows how many errors hold it.
class FakeInterface : public IXParamInterface {
public:
    HRESULT QueryInterface(const void*, void**) override { return E_NOINTERFACE; }
    ULONG AddRef() override { return ++count; }
    ULONG Release() override { return --count; }
    ULONG count = 1;
};

TEST(ErrorDefTable, EveryEntry) {
    struct Row {
        uint32_t number;
        int32_t messageId;
        int32_t level;
    };
    // The rows follow the order of the table, which is not sorted by number: the 610000 group
    // comes first. 250004 is absent, and a later test relies on that.
    const Row expected[] = {
        {610000, 6140, 2}, {610001, 4663, 2}, {610002, 6957, 0x10001}, {610003, 6958, 2},
        {610004, 6959, 2}, {610005, 5393, 3}, {610006, 922, 3},        {610007, 1024, 3},
        {610008, 1052, 3}, {610009, 7175, 3}, {610010, 8274, 2},       {610011, 8874, 2},
        {610012, 9970, 2}, {250001, 1867, 2}, {250002, 2283, 2},       {250003, 4607, 2},
        {250005, 4837, 3}, {250006, 4838, 3}, {250007, 4849, 3},       {250008, 4881, 2},
    };
    // Must stop the test on a mismatch, because the loop below uses this count to index the 20
    // expected rows.
    ASSERT_EQ(kErrorDefCount, 20);
    for (int32_t i = 0; i < kErrorDefCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(gstErrorDef[i].nErrorNumber, expected[i].number);
        EXPECT_EQ(gstErrorDef[i].nMessageId, expected[i].messageId);
        EXPECT_EQ(gstErrorDef[i].nReserved, 0);
        EXPECT_EQ(gstErrorDef[i].nLevel, expected[i].level);
    }
    EXPECT_EQ(gModuleDef.pErrorDefs, gstErrorDef);
    EXPECT_EQ(gModuleDef.nErrorDefCount, 20);
    EXPECT_EQ(gModuleDef.nModuleNumber, 61);
    EXPECT_EQ(Text(gModuleDef.pszFileName), u"qx270zep.dll");
    EXPECT_EQ(Text(gModuleDef.pszVersion), u"27.0.309.2");
    EXPECT_EQ(gModuleDef.nWord1, 1);
    EXPECT_EQ(gModuleDef.nWord0, 0);
}

TEST_F(ErrorTest, EveryDefinedNumberGivesItsIdLevelAndOneLine) {
    for (int32_t i = 0; i < kErrorDefCount; ++i) {
        const STErrorDef& def = gstErrorDef[i];
        SCOPED_TRACE(def.nErrorNumber);
        // A fresh object for each number, so no message or trace is carried over. The arguments
        // are chosen by message id because a text insert needs a text and a number insert needs a
        // number.
        _CXErrorModule61 error;
        // Number inserts first, text inserts where the message takes texts.
        if (def.nMessageId == 1867)
            error.SetError(gModuleDef, def.nErrorNumber, u"png", u"bad CRC");
        else if (def.nMessageId == 8274 || def.nMessageId == 4849)
            error.SetError(gModuleDef, def.nErrorNumber, u"a.png");
        else
            error.SetError(gModuleDef, def.nErrorNumber, 640, 480);
        EXPECT_EQ(error.nGetErrorNumber(), def.nErrorNumber);
        EXPECT_EQ(error.nGetLevel(), def.nLevel);
        // Checked with ASSERT because the next line reads entry 0.
        ASSERT_EQ(error.nGetMessageIdCount(), 1);
        EXPECT_EQ(error.nGetMessageId(0), def.nMessageId);
        const std::u16string message = Text(error.pGetMessage());
        EXPECT_FALSE(message.empty());
        EXPECT_EQ(message.find(u"\r\n"), std::u16string::npos);
        // A '%' left in the message would mean an insert that was not replaced.
        EXPECT_EQ(message.find(u'%'), std::u16string::npos);
        // A trace line is written when a message text is missing, so null here confirms that each
        // id has one.
        EXPECT_EQ(error.pGetTrace(), nullptr);
    }
}

TEST_F(ErrorTest, InsertsAreFormattedIntoTheMessage) {
    _CXErrorModule61 error;
    error.SetError(gModuleDef, 610011, 640, 480);
    EXPECT_EQ(Text(error.pGetMessage()),
              u"The drawing surface of 640 x 480 pixels could not be created.");
    // The same object is reused: SetError replaces the previous message and does not add a line to
    // it.
    error.SetError(gModuleDef, 250001, u"png", u"bad CRC");
    EXPECT_EQ(Text(error.pGetMessage()), u"Image library error (png): bad CRC");
    error.SetError(gModuleDef, 610010, u"C:\\out.png");
    EXPECT_EQ(Text(error.pGetMessage()),
              u"The file \"C:\\out.png\" could not be opened for writing.");
}

TEST_F(ErrorTest, SetError610002InFrench) {
    *gpnLanguage = LANG_FRENCH;
    _CXErrorModule61 error;
    error.SetError(gModuleDef, 610002);
    // The level is taken from the table whole, including the bit above the low 16.
    EXPECT_EQ(error.nGetLevel(), 0x10001);
    EXPECT_EQ(error.nGetErrorNumber(), 610002u);
    ASSERT_EQ(error.nGetMessageIdCount(), 1);
    EXPECT_EQ(error.nGetMessageId(0), 6957);
    EXPECT_EQ(Text(error.pGetMessage()),
              u"Aucune image ni aucun objet n'est associé à cette valeur.");
    EXPECT_EQ(Text(error.pGetModuleFileName()), u"qx270zep.dll");
    EXPECT_EQ(Text(error.pGetModuleVersion()), u"27.0.309.2");
    EXPECT_EQ(error.nGetModuleNumber(), 61);
}

// A valid error is set first to show that the failed lookup also wipes it: number, message and ids
// are gone, and what remains is level 3 with a trace line naming the unknown number.
TEST_F(ErrorTest, UnknownNumberLeavesLevel3AndATraceLine) {
    _CXErrorModule61 error;
    error.SetError(gModuleDef, 610002);
    error.SetError(gModuleDef, 250004);
    EXPECT_EQ(error.nGetLevel(), 3);
    EXPECT_EQ(error.nGetErrorNumber(), 0u);
    EXPECT_EQ(error.pGetMessage(), nullptr);
    EXPECT_EQ(error.nGetMessageIdCount(), 0);
    EXPECT_EQ(Text(error.pGetTrace()),
              u"##(CXError)-Pas de definition d'erreur dans gstErrorDef pour l'identifiant "
              u"<250004>##");
}

TEST_F(ErrorTest, MessageLinesTracesAndMissingTexts) {
    _CXErrorModule61 error;
    error.SetError(gModuleDef, 610012);
    error.AddMessage(gModuleDef, 1024, 7);
    // Inserting puts the line in front and adding puts it at the end. The lines are joined by CR
    // LF with none after the last, and the ids keep the same order as the lines: 4838, 9970, 1024.
    error.InsertMessage(gModuleDef, 4838);
    EXPECT_EQ(Text(error.pGetMessage()),
              u"This operation is not supported for this kind of image.\r\n"
              u"The image could not be rotated.\r\n"
              u"Invalid number of points: 7.");
    ASSERT_EQ(error.nGetMessageIdCount(), 3);
    EXPECT_EQ(error.nGetMessageId(0), 4838);
    EXPECT_EQ(error.nGetMessageId(1), 9970);
    EXPECT_EQ(error.nGetMessageId(2), 1024);

    error.AddMessage(gModuleDef, 1);  // an id without text: a trace line, the id kept
    EXPECT_EQ(error.nGetMessageIdCount(), 4);
    // The id -1 and the empty line further down add nothing, so five calls leave three trace
    // lines.
    error.AddTraceMessage(gModuleDef, -1);
    error.AddTraceMessage(gModuleDef, 9970);
    error.AddTrace(u"##(IXStream)-Handle=<%u>##", 12u);
    error.AppendTraceLine(u"");
    EXPECT_EQ(Text(error.pGetTrace()),
              u"##(CXError)-Ressource <1> non chargée##\r\n"
              u"The image could not be rotated.\r\n"
              u"##(IXStream)-Handle=<12>##");
}

TEST_F(ErrorTest, EmptyTextLeavesTheEmptyResourceTrace) {
    // "%0" formats to nothing.
    SetVMMessageCallback([](int32_t id, WCHAR* buffer, int32_t) -> int32_t {
        // Returning 0 means the callback has no text for this id. For 77 it returns the length
        // without the terminator.
        if (id != 77) return 0;
        buffer[0] = u'%';
        buffer[1] = u'0';
        buffer[2] = 0;
        return 2;
    });
    _CXErrorModule61 error;
    error.AddMessage(gModuleDef, 77);
    EXPECT_EQ(error.pGetMessage(), nullptr);
    // This trace differs from the one for an id without text: here the text was found but came out
    // empty.
    EXPECT_EQ(Text(error.pGetTrace()), u"##(CXError)-Ressource <77> vide. LastError = <0>##");
}

TEST_F(ErrorTest, NestedErrorsMergeOnlyTheFirstMessage) {
    _CXErrorModule61 outer, first, second;
    outer.SetError(gModuleDef, 610001);
    first.SetError(gModuleDef, 610012);
    second.SetError(gModuleDef, 250006);
    // The second argument chooses between moving and copying the nested error, and the third
    // suppresses the merging of its message.
    outer.AddNestedError(first, false, false);
    // The outer message already took a line from the first nested error, so this one is stored
    // without adding its own.
    outer.AddNestedError(second, true, false);
    EXPECT_EQ(Text(outer.pGetMessage()),
              u"The image could not be loaded or decoded.\r\nThe image could not be rotated.");
    ASSERT_EQ(outer.nGetNestedErrorCount(), 2);
    EXPECT_EQ(outer.pGetNestedError(0)->nGetErrorNumber(), 610012u);
    EXPECT_EQ(outer.pGetNestedError(1)->nGetErrorNumber(), 250006u);
    EXPECT_EQ(outer.pGetNestedError(1)->nGetModuleNumber(), 61);
    EXPECT_EQ(first.nGetErrorNumber(), 610012u);  // copied
    EXPECT_FALSE(second.bIsError());              // moved
    EXPECT_EQ(second.pGetMessage(), nullptr);
    EXPECT_EQ(second.nGetMessageIdCount(), 0);

    _CXErrorModule61 noMerge;
    noMerge.SetError(gModuleDef, 610001);
    // Possible because first was only copied above and still holds its error.
    noMerge.AddNestedError(first, false, true);
    EXPECT_EQ(Text(noMerge.pGetMessage()), u"The image could not be loaded or decoded.");

    CXError copy(outer);  // nested errors are copied, not merged again
    // The copy is a plain CXError and keeps its own module number 0, although nested errors and
    // message come across.
    EXPECT_EQ(copy.nGetModuleNumber(), 0);
    EXPECT_EQ(copy.nGetNestedErrorCount(), 2);
    EXPECT_EQ(Text(copy.pGetMessage()), Text(outer.pGetMessage()));
}

TEST_F(ErrorTest, ObjectParametersStayWithinOneModuleNumber) {
    bool destroyed = false;
    auto* object = new CountedObject(&destroyed);
    // The object's count starts at zero, so this makes it 1. Without it the last error to let go
    // would delete the object before the final checks.
    object->AddRef();  // the test's own reference
    {
        _CXErrorModule61 error;
        // The result is the index of the parameter, and the error takes its own reference, which
        // brings the count to 2.
        ASSERT_EQ(error.nSetParam(kErrorParamObject, object), 0);
        EXPECT_EQ(object->nGetRefCount(), 2);
        EXPECT_EQ(error.nSetParam(kErrorParamObject, object), 0);  // the same object: no change
        EXPECT_EQ(object->nGetRefCount(), 2);

        CXError foreign(0);
        // Module 0 differs from 61, so the object parameter is left out of the copy. The copy
        // between two errors of module 61 below keeps it and adds a reference.
        foreign.CopyAll(error);
        EXPECT_EQ(foreign.pGetParam(kErrorParamObject), nullptr);
        _CXErrorModule61 same;
        same.CopyAll(error);
        ASSERT_NE(same.pGetParam(kErrorParamObject), nullptr);
        EXPECT_EQ(object->nGetRefCount(), 3);

        CXError moved(0);
        moved.MoveFrom(same);  // across module numbers the object is released
        EXPECT_EQ(moved.pGetParam(kErrorParamObject), nullptr);
        // Back from 3 to 2: the moved-from error gave up its reference and the target did not take
        // it.
        EXPECT_EQ(object->nGetRefCount(), 2);

        CXError nested(0);
        nested.AddNestedError(error, false, false);
        // The rule also holds for nested errors: the copy stored under an error of module 0 has no
        // object.
        EXPECT_EQ(nested.pGetNestedError(0)->pGetParam(kErrorParamObject), nullptr);
    }
    // The errors are gone at the end of the block, so just the test's reference is left.
    EXPECT_EQ(object->nGetRefCount(), 1);
    EXPECT_FALSE(destroyed);
    EXPECT_EQ(object->Release(), 0);
    EXPECT_TRUE(destroyed);
}

// nSetParam returns the index of the entry, or -1 when it refuses the kind or a null value.
// Setting a kind again keeps its index, so the file name stays at 0 and the following kinds get 1
// to 4.
TEST_F(ErrorTest, ParametersByKind) {
    _CXErrorModule61 error;
    EXPECT_EQ(error.nSetParam(kErrorParamFileName, u"a.png"), 0);
    EXPECT_EQ(error.nSetParam(kErrorParamFileName, u"b.png"), 0);  // replaced in place
    // Needs more than 32 bits, so a value cut short on the way would be noticed. Numbers are
    // passed by address and read according to the kind.
    const int64_t big = 0x123456789LL;
    const int32_t small = -5;
    EXPECT_EQ(error.nSetParam(12, &big), 1);
    EXPECT_EQ(error.nSetParam(15, &small), 2);
    int marker = 0;
    // This kind stores the bare address: reading it back gives the same pointer.
    EXPECT_EQ(error.nSetParam(29, &marker), 3);
    FakeInterface itf;
    EXPECT_EQ(error.nSetParam(38, static_cast<IXParamInterface*>(&itf)), 4);
    EXPECT_EQ(itf.count, 2u);
    for (int32_t kind : {0, 34, 35, 48, -1})
        EXPECT_EQ(error.nSetParam(kind, u"x"), -1) << kind;
    EXPECT_EQ(error.nSetParam(2, nullptr), -1);
    // The refused calls left no entry behind.
    EXPECT_EQ(error.nGetParamCount(), 5);

    EXPECT_EQ(Text(error.pGetParam(kErrorParamFileName)->value.pText), u"b.png");
    EXPECT_EQ(error.pGetParam(12)->value.n64, big);
    EXPECT_EQ(error.pGetParam(15)->value.n32, -5);
    EXPECT_EQ(error.pGetParam(29)->value.pPointer, &marker);
    int32_t index = -1;
    EXPECT_TRUE(error.bFindParam(38, &index));
    EXPECT_EQ(index, 4);

    _CXErrorModule61 copy(error);
    // A copied interface parameter takes one more reference, and a copied text gets its own
    // memory, as the differing addresses show. Clearing the copy therefore leaves the original
    // intact.
    EXPECT_EQ(itf.count, 3u);
    EXPECT_EQ(Text(copy.pGetParam(kErrorParamFileName)->value.pText), u"b.png");
    EXPECT_NE(copy.pGetParam(kErrorParamFileName)->value.pText,
              error.pGetParam(kErrorParamFileName)->value.pText);
    copy.ClearParams();
    EXPECT_EQ(copy.nGetParamCount(), 0);
    EXPECT_EQ(itf.count, 2u);
    error.Clear();
    // Back to the test's own reference.
    EXPECT_EQ(itf.count, 1u);
}

TEST_F(ErrorTest, SetLevelOneClearsEverything) {
    bool destroyed = false;
    // No reference is taken here, so the parameter set below holds the only one and clearing the
    // error must delete the object.
    auto* object = new CountedObject(&destroyed);
    _CXErrorModule61 error, cause;
    cause.SetError(gModuleDef, 610012);
    error.SetError(gModuleDef, 610001);
    error.AddMessage(gModuleDef, 922, 100u);
    error.AddTrace(u"##(Test)-x##");
    error.nSetParam(kErrorParamFileName, u"a.png");
    error.nSetParam(kErrorParamObject, object);
    error.AddNestedError(cause, false, false);
    error.SetSystemError(ERROR_ACCESS_DENIED);
    // An ordinary level is just stored. Level 1, set next, means "no error" and empties the
    // object.
    error.SetLevel(2);
    EXPECT_EQ(error.nGetLevel(), 2);

    error.SetLevel(1);
    EXPECT_TRUE(destroyed);
    EXPECT_FALSE(error.bIsError());
    EXPECT_EQ(error.nGetErrorNumber(), 0u);
    EXPECT_EQ(error.pGetMessage(), nullptr);
    EXPECT_EQ(error.pGetTrace(), nullptr);
    EXPECT_EQ(error.pGetModuleFileName(), nullptr);
    EXPECT_EQ(error.nGetMessageIdCount(), 0);
    EXPECT_EQ(error.nGetParamCount(), 0);
    EXPECT_EQ(error.nGetNestedErrorCount(), 0);
    EXPECT_EQ(error.nGetSystemErrorCode(), 0u);
    EXPECT_EQ(error.pGetSystemErrorText(), nullptr);
    // The module number belongs to the object's type and survives the clearing.
    EXPECT_EQ(error.nGetModuleNumber(), 61);
}

TEST_F(ErrorTest, SystemErrors) {
    // The error pointer may be null. The result is then false even though the call reported a
    // failure.
    EXPECT_FALSE(bSetSystemError(FALSE, nullptr));

    _CXErrorModule61 error;
    error.SetError(gModuleDef, 610012);
    SetLastError(ERROR_FILE_NOT_FOUND);
    // FALSE says that the system call failed. The function then reads the last error, so nothing
    // that could change it may stand between that call and this one.
    EXPECT_TRUE(bSetSystemError(FALSE, &error));
    EXPECT_EQ(error.nGetLevel(), 3);
    EXPECT_EQ(error.nGetErrorNumber(), 0u);  // cleared first
    EXPECT_EQ(error.nGetSystemErrorCode(), static_cast<uint32_t>(ERROR_FILE_NOT_FOUND));
    EXPECT_FALSE(Text(error.pGetSystemErrorText()).empty());

    SetLastError(ERROR_ACCESS_DENIED);
    // On success the function returns false and clears the error, without regard to the last error
    // value still set.
    EXPECT_FALSE(bSetSystemError(TRUE, &error));
    EXPECT_FALSE(error.bIsError());

    error.SetSystemError(ERROR_ACCESS_DENIED);
    EXPECT_NE(error.pGetSystemErrorText(), nullptr);
    // Code 0 removes the text of the previous code.
    error.SetSystemError(0);
    EXPECT_EQ(error.pGetSystemErrorText(), nullptr);
}

// The text helpers work on the address of a pointer, since they may allocate, move or free the
// block behind it. A caller must go on with that pointer and not with an old copy.
TEST_F(ErrorTest, TextOperations) {
    _CXErrorModule61 error;
    WCHAR* text = nullptr;
    EXPECT_NE(error.AppendText(&text, u"ab"), nullptr);  // allocates when null
    WCHAR* const same = text;
    EXPECT_EQ(error.AssignText(&text, text), same);     // its own pointer: kept as it is
    // The source lies in the very block that has to grow, so it must stay readable while the block
    // is enlarged: "ab" becomes "abab".
    EXPECT_NE(error.AppendText(&text, text), nullptr);  // appending itself
    EXPECT_EQ(Text(text), u"abab");
    ASSERT_NE(error.ReallocText(&text, 10), nullptr);
    EXPECT_EQ(Text(text), u"abab");
    {
        // Allocations fail inside this block. Assigning and appending then return null but keep
        // the old text, so null does not mean that the text is gone.
        qx::heap::ScopedAllocationFailure failure(0);
        EXPECT_EQ(error.AssignText(&text, u"xyz"), nullptr);
        EXPECT_EQ(error.AppendText(&text, u"xyz"), nullptr);
        WCHAR* copy = text;
        // DupText does not free what the pointer held before, it only overwrites it with null.
        // That is why the block shared with text is still intact below.
        EXPECT_EQ(error.DupText(&copy, u"q"), nullptr);
        EXPECT_EQ(copy, nullptr);
    }
    EXPECT_EQ(Text(text), u"abab");
    // An empty text frees the block and leaves null, so here a null result is not a failure.
    EXPECT_EQ(error.AssignText(&text, u""), nullptr);
    EXPECT_EQ(text, nullptr);
    // The pointer is already null, which FreeText accepts.
    error.FreeText(&text);

    WCHAR* lines = nullptr;
    // With no text yet, the line stands alone. The separator appears only once a second line goes
    // in front.
    error.PrependLine(&lines, u"two");
    error.PrependLine(&lines, u"one");
    EXPECT_EQ(Text(lines), u"one\r\ntwo");
    error.FreeText(&lines);
    EXPECT_EQ(lines, nullptr);
}

TEST_F(ErrorTest, ThrownAndCaughtAsCXError) {
    _CXErrorModule61 target;
    try {
        _CXErrorModule61 raised;
        raised.SetError(gModuleDef, 250001, u"png", u"IDAT: CRC error");
        // The thrown object is a copy, since raised itself is destroyed on leaving the try block.
        throw raised;
    } catch (const CXError& caught) {
        EXPECT_EQ(caught.nGetModuleNumber(), 61);
        // caught ends with this handler, so what is needed later has to be copied out now.
        target.CopyFrom(caught);
    }
    EXPECT_EQ(target.nGetErrorNumber(), 250001u);
    EXPECT_EQ(Text(target.pGetMessage()), u"Image library error (png): IDAT: CRC error");
    // Copying an error onto itself must not clear it before reading it.
    target.CopyFrom(target);
    EXPECT_EQ(target.nGetErrorNumber(), 250001u);
}

TEST_F(ErrorTest, ReleaseFreesAtZero) {
    auto* error = new _CXErrorModule61();
    error->SetError(gModuleDef, 610006, 64u);
    // A new error starts at zero references, so the creator takes the first one. Release returns
    // the remaining count.
    EXPECT_EQ(error->AddRef(), 1);
    EXPECT_EQ(error->AddRef(), 2);
    EXPECT_EQ(error->Release(), 1);
    EXPECT_EQ(error->Release(), 0);  // freed; the sanitizer checks the rest
}

}  // namespace
