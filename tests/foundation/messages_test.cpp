/*
 * Checks how message texts are found and delivered: a request goes to the VM callback first, then
 * to a component's command, then to the module's own message blocks, one per language. The
 * language and the callback are global state, so the fixture resets both around each of its tests.
 * The block tests build small byte blocks by hand and read them through the same search and unpack
 * calls. The callback tests share a global call log, cleared before each scenario, which shows how
 * often and with what buffer size a source was asked. Formatting with inserts comes last.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "foundation/heap_text.h"
#include "foundation/message_blocks.h"
#include "foundation/message_texts.h"
#include "foundation/module_def.h"
#include "foundation/module_resources.h"
#include "foundation/vm_links.h"
#include "foundation/xstring.h"

namespace {

// A null text compares as an empty string, so a failed lookup shows up as a mismatch instead of a
// crash.
std::u16string Text(LPCWSTR text) {
    return text ? std::u16string(text) : std::u16string();
}

constexpr char16_t kFrench6957[] = u"Aucune image ni aucun objet n'est associé à cette valeur.";
constexpr char16_t kEnglish6957[] = u"There is no image or object behind this value.";
constexpr char16_t kSpanish6957[] = u"No hay ninguna imagen ni objeto asociado a este valor.";

// French is the language each test starts in, and no callback is installed, so the expected texts
// hold whatever ran before.
class MessageTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_nSavedLanguage = *gpnLanguage;
        *gpnLanguage = LANG_FRENCH;
        SetVMMessageCallback(nullptr);
    }
    void TearDown() override {
        *gpnLanguage = m_nSavedLanguage;
        SetVMMessageCallback(nullptr);
    }

    // Sends one lookup through the integer argument of command code 3. The record's result starts
    // at -7, which no test expects, so a result of 0 proves that the command wrote the field.
    static int32_t Command3(int32_t id, WCHAR* buffer, int32_t size, int32_t* result) {
        STComposanteMessage message{static_cast<int32_t>(sizeof(STComposanteMessage)), id, buffer,
                                    size, -7};
        const int32_t answer = nCommandeComposante(3, reinterpret_cast<intptr_t>(&message));
        *result = message.nResult;
        return answer;
    }

private:
    int32_t m_nSavedLanguage = 0;
};

// ---- CommandeComposante --------------------------------------------------------------------

TEST_F(MessageTest, Code3FillsTheRecordFromTheModuleBlocks) {
    WCHAR buffer[128];
    int32_t result = 0;
    const int32_t length = Command3(6957, buffer, 128, &result);
    EXPECT_EQ(Text(buffer), kFrench6957);
    EXPECT_EQ(length, static_cast<int32_t>(Text(kFrench6957).size()));
    EXPECT_EQ(result, length);

    EXPECT_EQ(Command3(12345, buffer, 128, &result), 0);  // no such id
    EXPECT_EQ(result, 0);
}

TEST_F(MessageTest, Code3CutsToTheBuffer) {
    WCHAR buffer[12];
    int32_t result = 0;
    // The size counts the terminator: a buffer of 10 keeps 9 characters of the text, and the
    // returned length is that of the cut text.
    EXPECT_EQ(Command3(6957, buffer, 10, &result), 9);
    EXPECT_EQ(Text(buffer), u"Aucune im");

    WCHAR one[1] = {u'x'};
    // A size of 1 has room for the terminator only, so the 'x' must become 0 and the length is 0.
    EXPECT_EQ(Command3(6957, one, 1, &result), 0);
    EXPECT_EQ(one[0], 0);
    EXPECT_EQ(result, 0);

    // Size 0: nothing written, not even in front of the buffer.
    WCHAR guarded[3] = {u'a', u'b', u'c'};
    EXPECT_EQ(Command3(6957, guarded + 1, 0, &result), 0);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(std::u16string(guarded, 3), u"abc");
    // A null buffer with a positive size, and a null record on the next line, are both answered
    // with 0.
    EXPECT_EQ(Command3(6957, nullptr, 100, &result), 0);
    EXPECT_EQ(nCommandeComposante(3, 0), 0);
}

TEST_F(MessageTest, Code3AsksTheVMFirst) {
    // Code 2 installs the callback and answers 1. The unary plus turns the captureless lambda into
    // a plain function pointer, which can then be cast to an integer.
    ASSERT_EQ(nCommandeComposante(
                  2, reinterpret_cast<intptr_t>(+[](int32_t id, WCHAR* buffer, int32_t) -> int32_t {
                      if (id != 6957) return 0;
                      const char16_t text[] = u"VM text";
                      // Eight units are the 7 characters and the terminator; the returned 7 leaves
                      // the terminator out.
                      std::char_traits<char16_t>::copy(buffer, text, 8);
                      return 7;
                  })),
              1);
    WCHAR buffer[64];
    int32_t result = 0;
    EXPECT_EQ(Command3(6957, buffer, 64, &result), 7);
    EXPECT_EQ(Text(buffer), u"VM text");
    // The VM has no text for this one: the module's own block answers.
    EXPECT_GT(Command3(9970, buffer, 64, &result), 0);
    EXPECT_EQ(Text(buffer), u"Impossible de faire pivoter l'image.");
}

TEST_F(MessageTest, Code4AnswersTheKindAndOtherCodesZero) {
    // Code 4 gives 0, the kind of these two messages, and -1 for an id that is not found, so 0
    // cannot be read as a failure here.
    EXPECT_EQ(nCommandeComposante(4, 6957), 0);
    EXPECT_EQ(nCommandeComposante(4, 922), 0);
    EXPECT_EQ(nCommandeComposante(4, 12345), -1);
    EXPECT_EQ(nCommandeComposante(4, 0), -1);  // the header record's id
    EXPECT_EQ(nCommandeComposante(4, -6957), -1);
    // The low 16 bits of this id are 6957. Cutting it to the 16-bit ids stored in the records
    // would find the wrong message.
    EXPECT_EQ(nCommandeComposante(4, 0x10000 + 6957), -1);
    for (int32_t code : {0, 1, 5, 99, -1})
        EXPECT_EQ(nCommandeComposante(code, 6957), 0) << code;
}

TEST_F(MessageTest, LanguagesPickTheirBlocks) {
    struct Case {
        int32_t language;
        const char16_t* expected;
    };
    // The last two languages have no block of their own here and must fall back to the English
    // text.
    const Case cases[] = {
        {LANG_SPANISH, kSpanish6957}, {LANG_FRENCH, kFrench6957}, {LANG_ENGLISH, kEnglish6957},
        {LANG_CHINESE, kEnglish6957}, {7, kEnglish6957},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        *gpnLanguage = c.language;
        WCHAR buffer[128];
        EXPECT_GT(nGetMessageText(6957, buffer, 128), 0);
        EXPECT_EQ(Text(buffer), c.expected);
        CXHeapText text;
        // Language 0 stands for the current one, so this must agree with the lookup into a plain
        // buffer above.
        ASSERT_TRUE(bGetMessageFromAlloc(gModuleDef, nullptr, 6957, text, 0));
        EXPECT_EQ(Text(text.pGetText()), c.expected);
    }
    // An explicit language wins over the current one.
    CXHeapText spanish;
    ASSERT_TRUE(bGetMessageFromAlloc(gModuleDef, nullptr, 6957, spanish, LANG_SPANISH));
    EXPECT_EQ(Text(spanish.pGetText()), kSpanish6957);
}

TEST_F(MessageTest, EveryBlockHoldsEveryTableMessage) {
    for (int32_t language : {LANG_SPANISH, LANG_FRENCH, LANG_ENGLISH}) {
        // The 1 in the expected count is the header record and the 5 are the extra ids listed
        // below. A message added to the blocks outside the error table changes that number.
        const CMessageBlock& block = rGetModuleMessageBlock(language);
        // The table's messages, the loaders' 4684 and 1095, the file-attribute failure (28130),
        // "not available" (60001) and the SVG format's line of the format list (25908).
        EXPECT_EQ(block.nGetRecordCount(), 1 + kErrorDefCount + 5);
        for (const int32_t id : {60001, 25908}) {
            STMessageRequest request;
            request.Init(id, language);
            EXPECT_TRUE(bFindModuleMessage(&request)) << language << " " << id;
        }
        for (const STErrorDef& def : gstErrorDef) {
            STMessageRequest request;
            request.Init(def.nMessageId, language);
            EXPECT_TRUE(bFindModuleMessage(&request)) << language << " " << def.nMessageId;
            EXPECT_EQ(request.nOutputForm, 1);
        }
    }
}

TEST_F(MessageTest, BlocksAreTheModulesOwnResources) {
    const struct {
        int32_t language;
        int32_t id;
    } blocks[] = {{LANG_SPANISH, 10}, {LANG_FRENCH, 12}, {LANG_ENGLISH, 9}, {0x07, 9}};
    for (const auto& b : blocks) {
        uint32_t size = 0;
        // The block's data pointer must equal the loaded resource's address, so the block reads
        // the resource in place and not from a copy.
        const void* resource = pLoadResource(hGetModuleInstance(), b.id, RT_RCDATA, &size);
        ASSERT_NE(resource, nullptr) << b.id;
        // A record's fixed part takes 7 bytes, so a usable block has to be larger than that.
        EXPECT_GT(size, 7u);
        EXPECT_EQ(rGetModuleMessageBlock(b.language).pGetData(), resource) << b.language;
    }
    // There is no resource 11 between the ones in use. The size pointer may be null.
    EXPECT_EQ(pLoadResource(hGetModuleInstance(), 11, RT_RCDATA, nullptr), nullptr);
}

// ---- Blocks --------------------------------------------------------------------------------

void PutRecord(std::vector<unsigned char>& block, uint16_t id, unsigned char flags,
               const std::string& packed, int32_t lengthAdjust = 0) {
    // Layout, low byte first: record size (2 bytes), id (2), flags (1), text length (2), then the
    // packed text. Id 100 with the 5 bytes of "café" gives a size of 12, stored as 0C 00 64 00 02
    // 05 00 and the text.
    const size_t size = 7 + packed.size();
    // The adjustment changes only the stored text length, not the record size, so the two can
    // disagree: "abc" with +5 claims 8 bytes in a record of 10 that holds 3.
    const size_t length = packed.size() + lengthAdjust;
    block.push_back(static_cast<unsigned char>(size));
    block.push_back(static_cast<unsigned char>(size >> 8));
    block.push_back(static_cast<unsigned char>(id));
    block.push_back(static_cast<unsigned char>(id >> 8));
    block.push_back(flags);
    block.push_back(static_cast<unsigned char>(length));
    block.push_back(static_cast<unsigned char>(length >> 8));
    block.insert(block.end(), packed.begin(), packed.end());
}

// After the header the ids must rise, because the lookup is a binary search; a new record has to
// go in at its sorted place.
std::vector<unsigned char> MakeTestBlock() {
    std::vector<unsigned char> block;
    PutRecord(block, 200, 0, "header");  // its id is also a message id below: never found
    PutRecord(block, 100, 2, "caf\xC3\xA9");
    PutRecord(block, 200, 1, "two hundred");
    // The explicit length of 4 keeps the zero bytes, which would otherwise end the string after
    // "h". In the flags, 0x40 marks UTF-16 and the low bits give the kind, 3.
    PutRecord(block, 300, 0x43, std::string("h\0i\0", 4));  // UTF-16, kind 3
    PutRecord(block, 400, 0, "\xC3\x28");                   // not UTF-8
    PutRecord(block, 500, 0, "abc", +5);                    // longer than its record
    // Two zero bytes read as a record size of 0, which ends the block.
    block.push_back(0);
    block.push_back(0);
    return block;
}

TEST(MessageBlock, BinarySearchSkipsTheHeaderRecord) {
    const std::vector<unsigned char> data = MakeTestBlock();
    CMessageBlock block(data.data(), static_cast<uint32_t>(data.size()));
    // The count includes the header and the damaged record: damage is found at the lookup, not
    // while counting.
    EXPECT_EQ(block.nGetRecordCount(), 6);

    STMessageRequest request;
    request.Init(100, 12);
    ASSERT_TRUE(bFindMessageInBlock(&request, block));
    EXPECT_EQ(request.nKind, 2);
    EXPECT_EQ(request.nOutputForm, 1);
    // The packed length is in bytes, and the é takes two in UTF-8, so 5 bytes unpack to the 4
    // characters checked below.
    EXPECT_EQ(request.nPackedLength, 5);
    WCHAR buffer[16];
    // The size goes in as the buffer's capacity and comes back as the text's length without the
    // terminator, so it must be set again before each call.
    int32_t size = 16;
    EXPECT_EQ(nUnpackMessageText(buffer, &size, request), kUnpackDone);
    EXPECT_EQ(size, 4);
    EXPECT_EQ(Text(buffer), u"café");

    request.Init(200, 12);
    ASSERT_TRUE(bFindMessageInBlock(&request, block));
    EXPECT_EQ(request.nKind, 1);  // the record after the header
    WCHAR* copy = pUnpackMessageText(request);
    ASSERT_NE(copy, nullptr);
    CXHeapText held;
    held.Attach(copy);
    EXPECT_EQ(Text(held.pGetText()), u"two hundred");

    request.Init(300, 12);
    ASSERT_TRUE(bFindMessageInBlock(&request, block));
    EXPECT_EQ(request.nOutputForm, 2);
    EXPECT_EQ(request.nKind, 3);
    size = 16;
    EXPECT_EQ(nUnpackMessageText(buffer, &size, request), kUnpackDone);
    EXPECT_EQ(Text(buffer), u"hi");
    // A capacity of 2 holds one character and the terminator: "hi" is cut to "h" and reported as
    // truncated.
    size = 2;
    EXPECT_EQ(nUnpackMessageText(buffer, &size, request), kUnpackTruncated);
    EXPECT_EQ(Text(buffer), u"h");

    // These ids fall below the first message, between two messages, above the last one and beyond
    // 16 bits.
    for (int32_t id : {0, 50, 150, 600, 70000}) {
        request.Init(id, 12);
        EXPECT_FALSE(bFindMessageInBlock(&request, block)) << id;
    }
    request.Init(500, 12);
    EXPECT_FALSE(bFindMessageInBlock(&request, block));  // damaged: refused, nothing overread
}

TEST(MessageBlock, DamagedTextLeavesTheBufferUntouched) {
    const std::vector<unsigned char> data = MakeTestBlock();
    CMessageBlock block(data.data(), static_cast<uint32_t>(data.size()));
    STMessageRequest request;
    request.Init(400, 12);
    ASSERT_TRUE(bFindMessageInBlock(&request, block));
    WCHAR buffer[8] = {u'z', 0};
    int32_t size = 8;
    EXPECT_EQ(nUnpackMessageText(buffer, &size, request), kUnpackDamaged);
    EXPECT_EQ(Text(buffer), u"z");
    // The size also keeps its old value, so a caller cannot take damaged text for a result.
    EXPECT_EQ(size, 8);
    EXPECT_EQ(pUnpackMessageText(request), nullptr);
    // With no capacity the answer is about room, even though this text is damaged too.
    size = 0;
    EXPECT_EQ(nUnpackMessageText(buffer, &size, request), kUnpackNoRoom);
}

TEST(MessageBlock, IndexHoldsAtMost103RecordsAndIsBuiltOnce) {
    std::vector<unsigned char> data;
    PutRecord(data, 0, 0, "header");
    // Ids 1 to 119 and the header make 120 records, more than the index takes. It keeps the header
    // and ids 1 to 102, which is why 102 is found below and 103 is not.
    for (uint16_t id = 1; id < 120; ++id)
        PutRecord(data, id, 0, "m");
    data.push_back(0);
    data.push_back(0);
    CMessageBlock block(data.data(), static_cast<uint32_t>(data.size()));
    // Nothing has searched or counted this block yet, so the eight threads can all meet the first
    // use of the index together. Each writes its own int in the results, so the test itself adds
    // no data race.
    std::vector<std::thread> threads;
    std::vector<int> found(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            STMessageRequest request;
            request.Init(50 + t, 12);
            found[t] = bFindMessageInBlock(&request, block) ? 1 : 0;
        });
    for (auto& thread : threads)
        thread.join();
    for (int f : found)
        EXPECT_EQ(f, 1);
    EXPECT_EQ(block.nGetRecordCount(), 103);
    STMessageRequest request;
    request.Init(102, 12);
    EXPECT_TRUE(bFindMessageInBlock(&request, block));
    request.Init(103, 12);
    EXPECT_FALSE(bFindMessageInBlock(&request, block));

    // A block cut inside a record keeps the records before the cut.
    CMessageBlock cut(data.data(), 20);
    // The header takes 13 bytes and each other record 8. A cut at 20 leaves 7 bytes of the second
    // record, so only the header counts.
    EXPECT_EQ(cut.nGetRecordCount(), 1);
}

// ---- VM callback and component lookups -----------------------------------------------------

struct RecordedCall {
    int32_t size;
};
// Plain functions and captureless lambdas serve as callbacks, so what they record has to live in
// globals.
std::vector<RecordedCall> gCalls;
int32_t gnAnswerLength = 0;

// Tells the first call from the second by the size of the call log, so the log must be cleared
// before each lookup.
int32_t LongTextCallback(int32_t, WCHAR* buffer, int32_t size) {
    gCalls.push_back({size});
    if (gCalls.size() == 1) return gnAnswerLength;  // the length only, nothing written
    // The second call: the whole text and its terminator, in a buffer of size + 1.
    for (int32_t i = 0; i < gnAnswerLength && i < size; ++i)
        buffer[i] = static_cast<WCHAR>(u'a' + i % 26);
    buffer[size] = 0;
    return gnAnswerLength;
}

TEST_F(MessageTest, VMAnswerAbove256IsAskedAgainWithItsLength) {
    // 256 characters need 257 units with the terminator, so an answer of exactly 256 does not fit
    // the first buffer either.
    for (int32_t answer : {300, 256}) {
        SCOPED_TRACE(answer);
        gCalls.clear();
        gnAnswerLength = answer;
        SetVMMessageCallback(LongTextCallback);
        CXHeapText text;
        ASSERT_TRUE(bGetVMMessageAlloc(42, text));
        ASSERT_EQ(gCalls.size(), 2u);
        EXPECT_EQ(gCalls[0].size, 256);
        EXPECT_EQ(gCalls[1].size, answer);
        ASSERT_EQ(text.nGetLength(), answer);
        // Checks that the end of the text arrived: 300 characters end at index 299, and 299 % 26 =
        // 13 gives 'n'; 256 end in 'v'.
        EXPECT_EQ(text.pGetText()[answer - 1], static_cast<WCHAR>(u'a' + (answer - 1) % 26));
    }
    gCalls.clear();
    gnAnswerLength = 255;  // fits: taken from the first buffer
    SetVMMessageCallback([](int32_t, WCHAR* buffer, int32_t size) -> int32_t {
        gCalls.push_back({size});
        for (int32_t i = 0; i < 255; ++i)
            buffer[i] = u'q';
        // Index 255 is the last unit of the 256 offered, so 255 characters are the longest text
        // taken in one call.
        buffer[255] = 0;
        return 255;
    });
    CXString text;
    ASSERT_TRUE(bGetVMMessage(42, text));
    EXPECT_EQ(gCalls.size(), 1u);
    EXPECT_EQ(text.nGetLength(), 255);

    // An answer of 0 means that the callback has no text, and the lookup fails just as it does
    // with no callback installed.
    SetVMMessageCallback([](int32_t, WCHAR*, int32_t) -> int32_t { return 0; });
    EXPECT_FALSE(bGetVMMessage(42, text));
    SetVMMessageCallback(nullptr);
    EXPECT_FALSE(bGetVMMessage(42, text));
}

std::u16string gComponentText;
// Cuts its text to the buffer and returns the cut length, never the full one. The caller can
// suspect a cut only when the answer is one less than the buffer size.
int32_t ComponentCommand(int32_t code, intptr_t argument) {
    if (code != 3) return 0;
    auto* message = reinterpret_cast<STComposanteMessage*>(argument);
    gCalls.push_back({message->nBufferSize});
    const int32_t length = static_cast<int32_t>(gComponentText.size());
    // 600 characters in a buffer of 256 keep 255, leaving the last unit for the terminator.
    const int32_t kept = length < message->nBufferSize ? length : message->nBufferSize - 1;
    gComponentText.copy(message->pBuffer, kept);
    message->pBuffer[kept] = 0;
    message->nResult = kept;
    return kept;
}

TEST_F(MessageTest, ComponentAnswersThatFillTheBufferAreAskedAgain) {
    gCalls.clear();
    gComponentText.assign(600, u'c');
    CXHeapText text;
    ASSERT_TRUE(bGetComponentMessageAlloc(ComponentCommand, 5, text));
    EXPECT_EQ(text.nGetLength(), 600);
    // The answers are 255, 511 and 600. The first two fill their buffers, so the size grows by 256
    // each time; 600 is below 767 and ends the retries.
    ASSERT_EQ(gCalls.size(), 3u);
    EXPECT_EQ(gCalls[0].size, 256);
    EXPECT_EQ(gCalls[1].size, 512);
    EXPECT_EQ(gCalls[2].size, 768);

    // A text that never stops filling the buffer: the retries end at the cap.
    gCalls.clear();
    gComponentText.assign(200000, u'd');
    ASSERT_TRUE(bGetComponentMessageAlloc(ComponentCommand, 5, text));
    EXPECT_EQ(gCalls.back().size, 65536);
    // At the cap the cut text is still accepted, as a success with 65535 characters.
    EXPECT_EQ(text.nGetLength(), 65535);

    gComponentText.clear();
    CXString empty;
    EXPECT_FALSE(bGetComponentMessage(ComponentCommand, 5, empty));
    EXPECT_FALSE(bGetComponentMessage(nullptr, 5, empty));
}

TEST_F(MessageTest, LookupOrderIsVMThenComponentThenBlocks) {
    gComponentText = u"from the component";
    CXString text;
    ASSERT_TRUE(bGetMessageFrom(gModuleDef, ComponentCommand, 6957, text));
    EXPECT_EQ(Text(text.pGetText()), u"from the component");
    // The component still has its text, so getting "v" shows that the VM is asked before it.
    SetVMMessageCallback([](int32_t, WCHAR* buffer, int32_t) -> int32_t {
        buffer[0] = u'v';
        buffer[1] = 0;
        return 1;
    });
    ASSERT_TRUE(bGetMessageFrom(gModuleDef, ComponentCommand, 6957, text));
    EXPECT_EQ(Text(text.pGetText()), u"v");
    SetVMMessageCallback(nullptr);
    ASSERT_TRUE(bGetMessage(gModuleDef, 6957, text));
    EXPECT_EQ(Text(text.pGetText()), kFrench6957);
    CXHeapText heap;
    ASSERT_TRUE(bGetModuleMessageAlloc(9970, heap));
    EXPECT_EQ(Text(heap.pGetText()), u"Impossible de faire pivoter l'image.");
    // No source knows id 1, so the lookup fails.
    EXPECT_FALSE(bGetModuleMessageAlloc(1, heap));
}

// ---- Formatting ----------------------------------------------------------------------------

int32_t FormatInto(CXHeapText& out, LPCWSTR pattern, ...) {
    // Wraps the va_list function so that tests can pass plain arguments; the overload below does
    // the same for the other text type.
    va_list args;
    va_start(args, pattern);
    const int32_t length = nFormatMessageAlloc(pattern, out, args);
    va_end(args);
    return length;
}

int32_t FormatInto(CXString& out, LPCWSTR pattern, ...) {
    va_list args;
    va_start(args, pattern);
    const int32_t length = nFormatMessage(pattern, out, args);
    va_end(args);
    return length;
}

TEST_F(MessageTest, FormattingWithInserts) {
    CXString text;
    ASSERT_TRUE(bFormatMessage(gModuleDef, 8874, &text, 640, 480));
    EXPECT_EQ(Text(text.pGetText()),
              u"Impossible de créer la surface de dessin de 640 x 480 pixels.");
    // The text still holds the previous message here; a failed lookup must empty it, not leave it
    // behind.
    EXPECT_FALSE(bFormatMessage(gModuleDef, 1, &text));
    EXPECT_TRUE(text.bIsEmpty());

    CXHeapText heap;
    // An insert without a format is a string, and one between exclamation marks takes a printf
    // format. The result is the length, 9 for "one and 2".
    EXPECT_EQ(FormatInto(heap, u"%1 and %2!d!", u"one", 2), 9);
    EXPECT_EQ(Text(heap.pGetText()), u"one and 2");
    // A null pattern gives length 0 and also drops the text held from the call before.
    EXPECT_EQ(FormatInto(heap, nullptr), 0);
    EXPECT_EQ(heap.pGetData(), nullptr);
    EXPECT_EQ(FormatInto(text, u"n=%1!u!", 7u), 3);
    EXPECT_EQ(Text(text.pGetText()), u"n=7");
    // %0 ends a message and produces no characters, so the earlier "n=7" must be gone.
    EXPECT_EQ(FormatInto(text, u"%0"), 0);
    EXPECT_TRUE(text.bIsEmpty());
}

}  // namespace
