// The component descriptors read directly and through InfoComposante.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "component/composante_desc.h"
#include "component/descriptors/descriptor_tables.h"
#include "module/info_composante.h"

namespace {

using namespace qx::vm::desc;

// The span borrows the descriptor's table and copies no record, so the address of an element is
// its address in the table. FindFunction returns such addresses, and OverloadRecount subtracts
// them to get an index.
std::span<const STFunctionDesc> Functions(const STComposanteDesc& desc) {
    return {desc.pFunctions, static_cast<size_t>(desc.nFunctionCount)};
}

// Searches by nNumber and not by position, because the two drift apart: component 61 has no
// function 53, so number 54 stands at index 52 and number 55 at index 53. The result points into
// the static table and is null when no record has the number.
const STFunctionDesc* FindFunction(const STComposanteDesc& desc, int32_t number) {
    // The loop variable has to stay a reference. With a copy, the returned address would point at
    // a local that is gone when the function returns.
    for (const STFunctionDesc& f : Functions(desc))
        if (f.nNumber == number) return &f;
    return nullptr;
}

// A type list starts with the result word and the argument words follow, so an overload with n
// arguments owns n + 1 words. Even an overload without arguments has one word.
std::vector<VMTypeWord> TypeWords(const STOverloadDesc& o) {
    // The count word also carries bits that are no part of the length. For 0x105 the mask leaves
    // 5, which makes six words; unmasked, the copy would run over 262 words.
    const size_t n = o.nCount & kOverloadCountMask;
    // Pointers don't convert to type words, so these braces select the vector's range constructor
    // and not a list of two elements.
    return {o.pTypes, o.pTypes + n + 1};
}

// InfoComposanteCodes and ChainSixtyOneThenTwentyFive follow pNext from component 61 to component
// 25, so they depend on the chaining done before each test.
class DescriptorsTest : public ::testing::Test {
protected:
    // The module's initialiser chains the descriptors at load; chaining again changes nothing.
    void SetUp() override { ChainComposanteDescriptors(); }
};

// Recounts the tables from their records: each function's overload count is added up, and the sum
// has to match a total written here by hand. A dropped or doubled overload changes the sum even
// when each record looks sound.
TEST_F(DescriptorsTest, OverloadRecount) {
    struct Case {
        const STComposanteDesc* desc;
        int32_t functions;
        int32_t overloads;
    };
    for (Case c : {Case{&gComposante61Desc, 54, 422}, Case{&gComposante25Desc, 17, 29}}) {
        SCOPED_TRACE(c.desc->nComposante);
        // The count is also the length of the span walked below, so a wrong value ends the test
        // here before the loop can leave the table.
        ASSERT_EQ(c.desc->nFunctionCount, c.functions);
        int32_t total = 0;
        for (const STFunctionDesc& f : Functions(*c.desc)) {
            SCOPED_TRACE(f.nNumber);
            // The stored index is the zero-based position in the table, while nNumber starts at 1.
            // Method links in TypeTable address functions by this index, so moving a record means
            // renumbering both.
            EXPECT_EQ(f.nIndex, &f - c.desc->pFunctions);
            EXPECT_EQ(f.nComposante, c.desc->nComposante);
            // The OR is zero only when both reserved fields are zero, so one comparison covers the
            // two.
            EXPECT_EQ(f.nReserved4 | f.nReserved8, 0u);
            ASSERT_NE(f.pOverloads, nullptr);
            for (int k = 0; k < f.nOverloadCount; ++k) {
                const STOverloadDesc& o = f.pOverloads[k];
                ASSERT_NE(o.pTypes, nullptr);
                // The limit applies to the argument count alone. A word such as 0x105 passes
                // because the mask reduces it to 5.
                EXPECT_LE(o.nCount & kOverloadCountMask, 16u);
                EXPECT_EQ(o.nReserved4 | o.nReserved8, 0u);
            }
            total += f.nOverloadCount;
        }
        EXPECT_EQ(total, c.overloads);
    }
}

// Pins the function numbers in table order, then samples single records for their two flag words
// and overload counts.
TEST_F(DescriptorsTest, FunctionNumbersAndFlagWords) {
    std::vector<int32_t> numbers;
    for (const STFunctionDesc& f : Functions(gComposante61Desc))
        numbers.push_back(f.nNumber);
    std::vector<int32_t> expected;
    // The numbers 1 to 55 without 53 make 54 entries, the function count expected in
    // OverloadRecount. Comparing whole vectors also fixes the ascending order, which a set would
    // not.
    for (int32_t n = 1; n <= 55; ++n)
        if (n != 53) expected.push_back(n);
    EXPECT_EQ(numbers, expected);

    struct Case {
        const STComposanteDesc* desc;
        int32_t number;
        uint32_t a;
        uint32_t b;
        int overloads;
    };
    const Case cases[] = {
        {&gComposante61Desc, 1, 0xC3228000, 0x48081, 4},
        {&gComposante61Desc, 14, 0xC1028000, 0x81, 52},
        {&gComposante61Desc, 44, 0xC1028000, 0x83, 9},
        {&gComposante61Desc, 48, 0xC1228000, 0x81, 56},
        {&gComposante61Desc, 52, 0xC323A401, 0x48081, 1},
        {&gComposante61Desc, 54, 0xC3238499, 0x4A081, 2},
        {&gComposante61Desc, 55, 0xC1228000, 0x81, 12},
        {&gComposante25Desc, 1, 0xC322A401, 0x48081, 1},
        {&gComposante25Desc, 6, 0xC322A400, 0x48081, 1},
        {&gComposante25Desc, 14, 0xC322A400, 0x48081, 4},
        {&gComposante25Desc, 17, 0xC3228001, 0x48081, 2},
    };
    for (const Case& c : cases) {
        const STFunctionDesc* f = FindFunction(*c.desc, c.number);
        // The record is read through the pointer right below, so a missing number has to end the
        // test. The message gives the number, since no trace is active in this loop.
        ASSERT_NE(f, nullptr) << c.number;
        EXPECT_EQ(f->nFlagsA, c.a) << c.desc->nComposante << ":" << c.number;
        EXPECT_EQ(f->nFlagsB, c.b) << c.desc->nComposante << ":" << c.number;
        EXPECT_EQ(f->nOverloadCount, c.overloads) << c.desc->nComposante << ":" << c.number;
    }
}

// Compares sample overloads word by word, together with the raw count word. The rows pick out
// lists with marked words, flagged counts and the empty argument list.
TEST_F(DescriptorsTest, OverloadTypeWords) {
    constexpr VMTypeWord D = 0x1007C, I = 0x1006F, C = 0x2006F, F = 0x3006F, K = 0x4006F;
    constexpr VMTypeWord P = 0x50085, T = 0x7006F, i = 8, r = 12, b = 1, t = 0x7A, n = 0x7F;
    constexpr VMTypeWord value = 0x1F, R = 0x97;
    struct Case {
        const STComposanteDesc* desc;
        int32_t number;
        int ordinal;
        // Only a label for failure messages. Letters name argument words in order, and x with a
        // decimal number gives a word directly: x66 is 0x42, while x57 stands for 0x1039, whose
        // low byte is 57. A prime adds 0x8000, so r' is 0x800C, and a caret adds 0x200, so i^ is
        // 0x208. The result word is not part of the form.
        const char* form;
        std::vector<VMTypeWord> words;  // result first
        // The stored count word with its extra bits. The form iiiii+ has five arguments and the
        // count 0x85, and Iiiii has five and 0x105.
        uint32_t count;
    };
    // Each words list is one longer than the argument count held in the low bits of its count. The
    // form () shows the smallest case: count 0 and the single result word 0.
    const Case cases[] = {
        {&gComposante61Desc, 1, 1, "tai", {0, t, 0x80070, i}, 3},
        {&gComposante61Desc, 2, 1, "vi^", {I, value, 0x208}, 2},
        {&gComposante61Desc, 3, 0, "Iiiii", {I, I, i, i, i, i}, 0x105},
        {&gComposante61Desc, 7, 3, "I", {0, I}, 0x101},
        {&gComposante61Desc, 8, 2, "D", {14, D}, 1},
        {&gComposante61Desc, 9, 0, "()", {0}, 0},
        {&gComposante61Desc, 9, 2, "x66", {0, 0x42}, 1},
        {&gComposante61Desc, 11, 3, "p", {0, 0x96}, 1},
        {&gComposante61Desc, 14, 37, "DRFK", {0, D, R, F, K}, 4},
        {&gComposante61Desc, 20, 2, "iim'ib", {0, i, i, 0x8083, i, b}, 5},
        {&gComposante61Desc, 21, 0, "iiiii+", {0, i, i, i, i, i}, 0x85},
        {&gComposante61Desc, 21, 8, "Diiiii+", {0, D, i, i, i, i, i}, 0x86},
        {&gComposante61Desc, 21, 1, "A", {0, 0x64}, 1},
        {&gComposante61Desc, 22, 4, "f", {0, 0x41}, 1},
        {&gComposante61Desc, 25, 0, "Dn", {value, D, n}, 2},
        {&gComposante61Desc, 25, 3, "x66ni", {b, 0x42, n, i}, 3},
        {&gComposante61Desc, 33, 2, "Drr'r'", {b, D, r, 0x800C, 0x800C}, 4},
        {&gComposante61Desc, 41, 1, "x57i", {I, 0x1039, i}, 2},
        {&gComposante61Desc, 42, 0, "x14iii", {I, 14, i, i, i}, 4},
        {&gComposante61Desc, 46, 0, "an", {value, 0x70, n}, 2},
        {&gComposante61Desc, 46, 1, "Tn", {value, T, n}, 2},
        {&gComposante61Desc, 48, 55, "DRKC", {0, D, R, K, C}, 4},
        {&gComposante61Desc, 55, 10, "P", {0, P}, 1},
        {&gComposante25Desc, 7, 0, "o", {0x79, 0x1E}, 1},
        {&gComposante25Desc, 10, 1, "Di'D", {b, 0x7C, 0x8008, 0x7C}, 3},
        {&gComposante25Desc, 14, 3, "x46ti", {b, 0x2E, t, i}, 3},
        {&gComposante25Desc, 15, 3, "ttti", {0x4B, t, t, t, i}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.desc->nComposante) + ":" + std::to_string(c.number) + " " +
                     c.form);
        const STFunctionDesc* f = FindFunction(*c.desc, c.number);
        ASSERT_NE(f, nullptr);
        // Ordinals are zero-based, so function 48 with its 56 overloads allows 55 at most, which
        // is the ordinal one row uses. The check has to precede the indexing below.
        ASSERT_LT(c.ordinal, f->nOverloadCount);
        const STOverloadDesc& o = f->pOverloads[c.ordinal];
        // Compared unmasked, because TypeWords drops the extra bits and would not notice a wrong
        // flag.
        EXPECT_EQ(o.nCount, c.count);
        EXPECT_EQ(TypeWords(o), c.words);
    }
}

// Overloads that accept the same types (with the same result) share one type list.
TEST_F(DescriptorsTest, EqualTypeListsAreShared) {
    // The map is created anew for each descriptor, so sharing is required within a component and
    // not between the two.
    for (const STComposanteDesc* desc : {&gComposante61Desc, &gComposante25Desc}) {
        std::map<std::vector<VMTypeWord>, const VMTypeWord*> seen;
        for (const STFunctionDesc& f : Functions(*desc)) {
            for (int k = 0; k < f.nOverloadCount; ++k) {
                const STOverloadDesc& o = f.pOverloads[k];
                // emplace leaves an existing entry alone, so the iterator leads to the first
                // pointer seen for these words. A new list is compared with itself and passes; a
                // second copy of the same words at another address fails. The key has no count
                // flags, so overloads that differ only in those must still share a list.
                auto [it, added] = seen.emplace(TypeWords(o), o.pTypes);
                EXPECT_EQ(it->second, o.pTypes) << f.nNumber << "." << k;
            }
        }
    }
    // Pen and brush have the same overloads, so the same lists.
    const STFunctionDesc* pen = FindFunction(gComposante61Desc, 12);
    const STFunctionDesc* brush = FindFunction(gComposante61Desc, 13);
    for (int k = 0; k < pen->nOverloadCount; ++k)
        EXPECT_EQ(pen->pOverloads[k].pTypes, brush->pOverloads[k].pTypes);
}

TEST_F(DescriptorsTest, InfoComposanteCodes) {
    const STComposanteDesc& d = gComposante61Desc;
    // InfoComposante answers numbers and addresses through the same integer type, so addresses are
    // converted to fit in one map with the numbers.
    auto addr = [](const void* p) { return reinterpret_cast<intptr_t>(p); };
    // A code that is absent here is expected to answer 0. Several tables take two neighbouring
    // codes, the address first and the count after it: 13 and 14 for the constants, 21 and 22 for
    // the functions, 28 and 29 for the opaque block.
    const std::map<int32_t, intptr_t> expected = {
        {0, 18},
        {1, 61},
        {2, 1},
        {3, 1},
        {13, addr(gConstants61.data())},
        {14, 35},
        {17, addr(gTypes61.data())},
        {18, 9},
        {19, addr(gTypeNames61.data())},
        {20, 10},
        {21, addr(gFunctions61.data())},
        {22, 54},
        {28, addr(gOpaqueBlock61.data())},
        {29, 4115},
        {32, 2},
        {33, addr(&d)},
    };
    // Every code from -2 to 40, and far ones: the codes above and 4 and 27 have answers; the
    // further tables (5, 6, 15, 16, 23 to 26) are empty, and the others answer 0.
    std::vector<int32_t> codes = {INT_MIN, -1000, 34, 100, 1 << 20, INT_MAX};
    for (int32_t code = -2; code <= 40; ++code)
        codes.push_back(code);
    for (int32_t code : codes) {
        // The answers for the two text codes depend on the index argument as well, so
        // TextTablesAreBounded checks them instead.
        if (code == kInfoTextA || code == kInfoTextB) continue;
        const auto it = expected.find(code);
        EXPECT_EQ(InfoComposante(code, 0), it == expected.end() ? 0 : it->second)
            << "code " << code;
    }

    // Component 25 answers its own values when asked through its descriptor.
    const STComposanteDesc* c25 = reinterpret_cast<const STComposanteDesc*>(InfoComposante(33, 0));
    ASSERT_NE(c25, nullptr);
    // Code 33 answered the head of the list, component 61, so one step along pNext is needed to
    // reach component 25.
    c25 = c25->pNext;
    ASSERT_EQ(c25, &gComposante25Desc);
    EXPECT_EQ(nInfoComposante(c25, 1, 0), 25);
    EXPECT_EQ(nInfoComposante(c25, 2, 0), 88);
    EXPECT_EQ(nInfoComposante(c25, 14, 0), 42);
    EXPECT_EQ(nInfoComposante(c25, 22, 0), 17);
    // Component 25 has neither types nor type names, so both the addresses and the counts, codes
    // 17 to 20, come out as 0.
    EXPECT_EQ(nInfoComposante(c25, 17, 0), 0);
    EXPECT_EQ(nInfoComposante(c25, 18, 0), 0);
    EXPECT_EQ(nInfoComposante(c25, 19, 0), 0);
    EXPECT_EQ(nInfoComposante(c25, 20, 0), 0);
    EXPECT_EQ(nInfoComposante(c25, 29, 0), 1852);
    // Without a descriptor, code 0 still answers 18, the value both descriptors hold as
    // nFormatVersion, whereas code 33 has no descriptor address to give.
    EXPECT_EQ(nInfoComposante(nullptr, 0, 0), 18);
    EXPECT_EQ(nInfoComposante(nullptr, 33, 0), 0);
}

// The text tables hold three texts and a null; any other index answers 0 instead of
// reading beyond the table.
TEST_F(DescriptorsTest, TextTablesAreBounded) {
    for (int32_t code : {kInfoTextA, kInfoTextB}) {
        for (int32_t index : {0, 1, 2}) {
            const auto* text = reinterpret_cast<const char*>(InfoComposante(code, index));
            // Indexes outside the table answer 0 too, so a valid index has to be told apart by its
            // non-null pointer before the text is compared.
            ASSERT_NE(text, nullptr) << code << "/" << index;
            EXPECT_STREQ(text, "");
        }
        // Index 3 is the null entry inside the table, and 4 is the first one beyond it. The
        // negative values test the lower bound, which a check against the size alone would miss
        // with a signed index.
        for (int32_t index : {3, 4, 5, 100, -1, INT_MIN, INT_MAX})
            EXPECT_EQ(InfoComposante(code, index), 0) << code << "/" << index;
    }
}

TEST_F(DescriptorsTest, ChainSixtyOneThenTwentyFive) {
    ASSERT_EQ(gpComposanteList, &gComposante61Desc);
    EXPECT_EQ(gComposante61Desc.pNext, &gComposante25Desc);
    EXPECT_EQ(gComposante25Desc.pNext, nullptr);
    // SetUp has chained already, so this is a repeated call. If it linked the nodes again,
    // component 25 could point back to 61 and a walk along pNext would never end.
    ChainComposanteDescriptors();
    EXPECT_EQ(gComposante25Desc.pNext, nullptr) << "a second chaining must not loop the list";

    for (const STComposanteDesc* d : {&gComposante61Desc, &gComposante25Desc}) {
        // The descriptor states its own size, so adding or removing a field has to change nSize
        // along with the structure.
        EXPECT_EQ(d->nSize, sizeof(STComposanteDesc));
        EXPECT_EQ(d->nFormatVersion, 18);
        EXPECT_EQ(d->nWord64, 2);
        EXPECT_EQ(d->nWord72, 1);
        for (int k = 0; k < 4; ++k) {
            // Pointer and count have to be empty together, in line with the zero answers that
            // InfoComposanteCodes expects for the further tables.
            EXPECT_EQ(d->pFurtherTables[k], nullptr);
            EXPECT_EQ(d->nFurtherCounts[k], 0);
        }
    }
    // Building a string makes this a comparison of characters; comparing the raw pointers would
    // compare addresses.
    EXPECT_EQ(std::u16string(gComposante61Desc.pszLabel), u"QXZEP (61)");
    EXPECT_EQ(std::u16string(gComposante25Desc.pszLabel), u"QXZEP (25)");
    EXPECT_EQ(gComposante25Desc.ppTypeNames, nullptr);
    EXPECT_EQ(gComposante25Desc.ppTypes, nullptr);
    EXPECT_EQ(gComposante25Desc.nTypeNameCount, 0);
    EXPECT_EQ(gComposante25Desc.nTypeCount, 0);
}

// The name list is separate from the type table and has its own order and content. Fond comes
// third here but last in TypeTable, Trait and Coin are missing, and the VM types and the array
// type appear only here. An index into one list is therefore no index into the other.
TEST_F(DescriptorsTest, TypeNameList) {
    const std::vector<std::string> expected = {
        "+:061:0:ZEP:Image",    "+:061:1:ZEP:Couleur",
        "+:061:8:ZEP:Fond",     "+:000:0:VM:Cadre",
        "+:000:20:VM:Polygone", "+:061:2:ZEP:Ic\xC3\xB4ne",
        "+:061:3:ZEP:Tiff",     "[:1:00000008:Tableau (IKLTableau) de Entier32",
        "+:061:4:ZEP:Palette",  "+:061:7:ZEP:D\xC3\xA9grad\xC3\xA9",
    };
    const auto* names = reinterpret_cast<const char* const*>(InfoComposante(19, 0));
    // The vector below reads exactly ten pointers, so the count is settled first.
    ASSERT_EQ(InfoComposante(20, 0), 10);
    std::vector<std::string> actual(names, names + 10);
    EXPECT_EQ(actual, expected);
}

// Walks the nine type descriptors in table order and checks one running sequence of element ids
// over types, methods, properties and members.
TEST_F(DescriptorsTest, TypeTable) {
    struct Case {
        const char* name;
        uint32_t id;
        uint32_t a;
        uint32_t b;
        uint32_t destinations;
        uint32_t methods;
        uint32_t properties;
        uint32_t members;
    };
    // The ids follow from the counts. Image starts at 0x5B and has 45 methods, 8 properties and 2
    // members, so with itself it takes 56 ids and Couleur starts at 0x93. A new member in one type
    // shifts the ids of all types after it.
    const Case cases[] = {
        {"+:061:0:ZEP:Image", 0x5B, 0x21000010, 0x80, 1, 45, 8, 2},
        {"+:061:1:ZEP:Couleur", 0x93, 0x01000000, 0x80, 0, 0, 8, 0},
        {"+:061:2:ZEP:Ic\xC3\xB4ne", 0x9C, 0xEB202410, 0x48081, 0, 1, 3, 3},
        {"+:061:3:ZEP:Tiff", 0xA4, 0xEB202410, 0x48081, 0, 1, 1, 1},
        {"+:061:4:ZEP:Palette", 0xA8, 0xE1000010, 0x81, 0, 0, 0, 1},
        {"+:061:5:ZEP:Trait", 0xAA, 0x69200001, 0x80, 0, 0, 3, 0},
        {"+:061:6:ZEP:Coin", 0xAE, 0x69200001, 0x80, 0, 0, 2, 0},
        {"+:061:7:ZEP:D\xC3\xA9grad\xC3\xA9", 0xB1, 0x69200001, 0x80, 0, 0, 7, 0},
        {"+:061:8:ZEP:Fond", 0xB9, 0x61000000, 0x80, 0, 0, 4, 0},
    };
    ASSERT_EQ(InfoComposante(18, 0), 9);
    const auto* types = reinterpret_cast<const STTypeDesc* const*>(InfoComposante(17, 0));
    // Element ids run without a gap from the first type to the last member: each type, then
    // its methods, properties and members.
    uint32_t nextId = 0x5B;
    for (size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        const STTypeDesc& t = *types[k];
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(t.pszName, c.name);
        EXPECT_EQ(t.nTypeId, c.id);
        EXPECT_EQ(t.nFlagsA, c.a);
        EXPECT_EQ(t.nFlagsB, c.b);
        EXPECT_EQ(t.nWord24, 2u);
        ASSERT_EQ(t.nCreationCount, 1u);
        // The creation overload holds a special count value and not a number of arguments, so only
        // its first word is read here.
        EXPECT_EQ(t.pCreation->nCount, kOverloadCreation);
        EXPECT_EQ(t.pCreation->pTypes[0], 0u);
        EXPECT_EQ(t.nDestinationCount, c.destinations);
        // Image alone has a destination, so the pointer is followed only when the count is not
        // zero.
        if (c.destinations != 0) {
            EXPECT_EQ(t.pDestinations->nKind, 1u);
        }
        EXPECT_EQ(t.nMethodCount, c.methods);
        EXPECT_EQ(t.nPropertyCount, c.properties);
        EXPECT_EQ(t.nMemberCount, c.members);
        ASSERT_NE(t.pfnAnswerZero, nullptr);
        EXPECT_EQ(t.pfnAnswerZero(), 0);

        // The type's id comes before those of its parts, so this line and the three loops must
        // keep their order. The counter advances even when a comparison fails, and one gap in the
        // table therefore shows up in each id after it.
        EXPECT_EQ(t.nTypeId, nextId++);
        for (uint32_t m = 0; m < t.nMethodCount; ++m) {
            EXPECT_EQ(t.ppMethods[m]->nMethodId, nextId++);
            // The upper 16 bits hold the component and the lower 16 the function's table index.
            // Index 53 in component 61 is stored as 0x3D0035.
            const uint32_t target = t.ppMethods[m]->nTarget;
            EXPECT_EQ(target >> 16, 61u);
            EXPECT_LT(target & 0xFFFF, 54u);
        }
        for (uint32_t p = 0; p < t.nPropertyCount; ++p)
            EXPECT_EQ(t.pProperties[p].nPropertyId, nextId++);
        for (uint32_t m = 0; m < t.nMemberCount; ++m)
            EXPECT_EQ(t.pMembers[m].nMemberId, nextId++);
    }
    EXPECT_EQ(nextId, 0xBEu);

    // A method link stores the function's table index; the function behind it has the number.
    struct Link {
        size_t type;
        uint32_t method;
        int32_t function;
    };
    // The row with function 55 shows the difference between index and number: its link holds index
    // 53, because number 53 is missing from the table.
    for (Link l :
         {Link{0, 0, 18}, Link{0, 31, 55}, Link{0, 44, 31}, Link{2, 0, 45}, Link{3, 0, 46}}) {
        const uint32_t index = types[l.type]->ppMethods[l.method]->nTarget & 0xFFFF;
        EXPECT_EQ(gFunctions61[index].nNumber, l.function) << l.type << "/" << l.method;
    }
}

TEST_F(DescriptorsTest, PropertiesAndMembers) {
    const auto* types = reinterpret_cast<const STTypeDesc* const*>(InfoComposante(17, 0));
    const STTypeDesc& image = *types[0];
    struct Case {
        const STTypeDesc* type;
        uint32_t index;
        uint32_t hash;
        uint32_t a;
        VMTypeWord word;
        uint32_t access;
    };
    // Several rows take the last entry of a table, such as property 7 of the eight in Couleur and
    // property 3 of the four in Fond, so an entry lost at the end is noticed.
    const Case cases[] = {
        {&image, 0, 0xD53DCFFA, 0x29000010, 1, 0x2},
        {&image, 5, 0x0D535408, 0x29000010, 0x1E, 0x302},
        {&image, 6, 0xBE85A640, 0x29000010, 0x2006F, 0xC02},
        {&image, 7, 0x55D3E05D, 0x69000010, 12, 0x202},
        {types[1], 7, 0xE7B20E04, 0x09000000, 8, 0x102},
        {types[2], 0, 0xB0EBF7EE, 0xEB202410, 0x80070, 0x2},
        {types[8], 3, 0x1C5E9471, 0x69000000, 0xA006F, 0xE02},
    };
    for (const Case& c : cases) {
        const STPropertyDesc& p = c.type->pProperties[c.index];
        // The trace prints the id in decimal: Image's first property follows type id 91 and 45
        // methods and therefore shows as 137.
        SCOPED_TRACE(p.nPropertyId);
        EXPECT_EQ(p.nNameHash, c.hash);
        EXPECT_EQ(p.nFlagsA, c.a);
        EXPECT_EQ(p.nType, c.word);
        EXPECT_EQ(p.nAccess, c.access);
    }

    EXPECT_EQ(image.pMembers[0].nKind, 0x80205u);
    EXPECT_EQ(image.pMembers[0].nType, 0x2006Fu);
    EXPECT_EQ(image.pMembers[1].nKind, 0x20Eu);
    EXPECT_EQ(image.pMembers[1].nFlagsB, 0x8080u);
    EXPECT_EQ(types[2]->pMembers[2].nType, 0x9006Fu);
    EXPECT_EQ(types[4]->pMembers[0].nKind, 0x20204u);
}

TEST_F(DescriptorsTest, Constants) {
    struct Case {
        const STComposanteDesc* desc;
        uint32_t first;
        uint32_t count;
    };
    // Constant indexes continue after the function numbers. Component 61 runs from 56 to 90, just
    // below its first type id 0x5B, which is 91; component 25 has 17 functions and runs from 18 to
    // 59.
    for (Case c : {Case{&gComposante61Desc, 56, 35}, Case{&gComposante25Desc, 18, 42}}) {
        ASSERT_EQ(static_cast<uint32_t>(c.desc->nConstantCount), c.count);
        for (uint32_t k = 0; k < c.count; ++k) {
            const STConstantDesc& constant = c.desc->pConstants[k];
            EXPECT_EQ(constant.nIndex, c.first + k);
            EXPECT_EQ(constant.nComposante, c.desc->nComposante);
            EXPECT_EQ(constant.nType, kVMInt32);
        }
    }
    // Records follow each other every 26 bytes.
    static_assert(sizeof(STConstantDesc) == 26);
    const auto* bytes = reinterpret_cast<const uint8_t*>(gConstants61.data());
    uint32_t index = 0;
    // Offset 26 is not a multiple of four, so the word is copied out and not read through a cast
    // pointer. The value 57 shows that the second record begins there and that its index is its
    // first field.
    std::memcpy(&index, bytes + 26, 4);
    EXPECT_EQ(index, 57u);

    struct Value {
        const STComposanteDesc* desc;
        uint32_t index;
        uint32_t nameId;
        int32_t value;
        uint32_t a;
        uint32_t b;
    };
    const Value values[] = {
        {&gComposante61Desc, 56, 3844, 1, 0x03200010, 0x48081},
        {&gComposante61Desc, 61, 3899, 0, 0x01000010, 0x81},
        {&gComposante61Desc, 63, 4026, 1, 0x00200010, 0x81},
        {&gComposante61Desc, 70, 4091, 7, 0x01200010, 0x81},
        {&gComposante61Desc, 74, 4144, 2, 0x03202010, 0x48081},
        {&gComposante61Desc, 75, 4302, 0x200000, 0x03202410, 0x48081},
        {&gComposante61Desc, 87, 5081, 2, 0x03202410, 0x48081},
        {&gComposante61Desc, 90, 5522, 1, 0x01000010, 0x81},
        {&gComposante25Desc, 18, 2464, 65536, 0x03200010, 0x48081},
        {&gComposante25Desc, 42, 2423, 37510, 0x03200010, 0x48081},
        {&gComposante25Desc, 56, 2440, 8, 0x01200010, 0x81},
        {&gComposante25Desc, 57, 2449, 16, 0x01202410, 0x81},
        {&gComposante25Desc, 59, 5729, 0, 0x03200010, 0x48081},
    };
    for (const Value& v : values) {
        // Turns a constant's index into a table position: index 61 of component 61 is entry 5, and
        // index 42 of component 25 is entry 24. The bases must agree with those in the first part
        // of this test.
        const uint32_t first = v.desc == &gComposante61Desc ? 56 : 18;
        const STConstantDesc& c = v.desc->pConstants[v.index - first];
        EXPECT_EQ(c.nNameId, v.nameId) << v.index;
        EXPECT_EQ(c.nValue, v.value) << v.index;
        EXPECT_EQ(c.nFlagsA, v.a) << v.index;
        EXPECT_EQ(c.nFlagsB, v.b) << v.index;
    }
}

TEST_F(DescriptorsTest, OpaqueBlocksFrameTheirSize) {
    // The size word of the 4115-byte block lies at offset 4111, which is not aligned, so words are
    // fetched with memcpy.
    auto word = [](const uint8_t* p) {
        uint32_t w = 0;
        std::memcpy(&w, p, 4);
        return w;
    };
    for (const STComposanteDesc* d : {&gComposante61Desc, &gComposante25Desc}) {
        const uint32_t size = static_cast<uint32_t>(d->nOpaqueBlockSize);
        EXPECT_EQ(size, d->nComposante == 61 ? 4115u : 1852u);
        // The word at offset 8 counts the block without 24 bytes, giving 4091 for component 61 and
        // 1828 for component 25. The last four bytes repeat the full size, so a block of another
        // length needs both words changed.
        EXPECT_EQ(word(d->pOpaqueBlock + 8), size - 24);
        EXPECT_EQ(word(d->pOpaqueBlock + size - 4), size);
    }
    // Compares the eight bytes just before the closing size word, bytes 4103 to 4110 of one block
    // and 1840 to 1847 of the other. The size words are left out because they differ.
    EXPECT_EQ(std::memcmp(gOpaqueBlock61.data() + 4115 - 12, gOpaqueBlock25.data() + 1852 - 12, 8),
              0)
        << "both blocks end with the same marker";
}

}  // namespace
