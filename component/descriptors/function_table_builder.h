// Builds a component's function table, at compile time, from rows that state each function's
// overloads in a compact notation: one word per overload, one letter per parameter:
//   i int32, r real, b boolean, t text, n file name, m text of EVMType 131, u buffer, v value,
//   o framework object, a array (112), A array (100), p point, R rectangle, D destination,
//   I Image, C Couleur, F Fond, K Cadre, P Polygone, N Icone, T Tiff, f font value,
//   w or x57 window object (57 with flag 0x1000), x<code> the EVMType of that code;
//   a following ' adds flag 0x8000 and ^ flag 0x200 to the letter before it; a trailing +
//   marks the variable-argument flag; () is an overload without parameters.
// Overloads with the same result and parameter types share one type list.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

#include "component/descriptors/descriptor_hooks.h"
#include "component/descriptors/require.h"
#include "vm/protocol/descriptor_records.h"

namespace qx::vm::desc {

inline constexpr size_t kMaxParameters = 16;

// The words of the letters that name types of a component's type-name list.
struct NotationWords {
    VMTypeWord destination = 0;
    VMTypeWord array = 0;
    VMTypeWord image = 0;
    VMTypeWord couleur = 0;
    VMTypeWord fond = 0;
    VMTypeWord cadre = 0;
    VMTypeWord polygone = 0;
    VMTypeWord icone = 0;
    VMTypeWord tiff = 0;
};

// One function: number, flag words, the overload count the table states (checked against the
// notation), the result of every overload, and the overloads.
struct FunctionRow {
    int32_t nNumber = 0;
    uint32_t nFlagsA = 0;
    uint32_t nFlagsB = 0;
    int32_t nOverloadCount = 0;
    VMTypeWord nResult = 0;
    std::string_view notation;
    uint32_t nCountFlags = 0;         // added to every overload's count word
    VMTypeWord nArray = 0;            // word of 'a'; 0 = the component's
    bool bX66AnswersBoolean = false;  // overloads whose first parameter is x66

    // Methods of a type: the first parameter is the object.
    constexpr FunctionRow Method() const {
        FunctionRow row = *this;
        row.nCountFlags |= kOverloadMethod;
        return row;
    }
    constexpr FunctionRow ArrayWord(VMTypeWord word) const {
        FunctionRow row = *this;
        row.nArray = word;
        return row;
    }
    constexpr FunctionRow X66AnswersBoolean() const {
        FunctionRow row = *this;
        row.bX66AnswersBoolean = true;
        return row;
    }
};

constexpr FunctionRow Fn(int32_t number, uint32_t flagsA, uint32_t flagsB, int32_t overloads,
                         VMTypeWord result, std::string_view notation) {
    FunctionRow row;
    row.nNumber = number;
    row.nFlagsA = flagsA;
    row.nFlagsB = flagsB;
    row.nOverloadCount = overloads;
    row.nResult = result;
    row.notation = notation;
    return row;
}

// A parsed overload: the result's word and the parameters' words, and the count word.
struct ParsedOverload {
    std::array<VMTypeWord, kMaxParameters + 1> words{};
    size_t nWords = 0;
    uint32_t nCount = 0;
};

// A letter whose type the component's type-name list does not hold is refused.
constexpr VMTypeWord Named(VMTypeWord word) {
    Require(word != 0, "letter of a type this component does not name");
    return word;
}

constexpr VMTypeWord LetterWord(char letter, const FunctionRow& row, const NotationWords& w) {
    switch (letter) {
        case 'i':
            return MakeTypeWord(kVMInt32);
        case 'r':
            return MakeTypeWord(kVMReal8);
        case 'b':
            return MakeTypeWord(kVMBoolean);
        case 't':
            return MakeTypeWord(kVMText);
        case 'n':
            return MakeTypeWord(kVMFileName);
        case 'm':
            return MakeTypeWord(kVMText131, kTypeFlag8000);
        case 'u':
            return MakeTypeWord(kVMBuffer);
        case 'v':
            return MakeTypeWord(kVMValue);
        case 'o':
            return MakeTypeWord(kVMFrameworkObject);
        case 'a':
            return Named(row.nArray != 0 ? row.nArray : w.array);
        case 'A':
            return MakeTypeWord(kVMArray100);
        case 'p':
            return MakeTypeWord(kVMPoint);
        case 'R':
            return MakeTypeWord(kVMRect);
        case 'D':
            return Named(w.destination);
        case 'I':
            return Named(w.image);
        case 'C':
            return Named(w.couleur);
        case 'F':
            return Named(w.fond);
        case 'K':
            return Named(w.cadre);
        case 'P':
            return Named(w.polygone);
        case 'N':
            return Named(w.icone);
        case 'T':
            return Named(w.tiff);
        case 'f':
            return MakeTypeWord(kVMFont);
        case 'w':
            return MakeTypeWord(kVMWindow, kTypeFlag1000);
        default:
            Require(false, "unknown letter in an overload");
            return 0;
    }
}

// A window object is always declared with flag 0x1000, also when written x57.
constexpr VMTypeWord CodeWord(uint32_t code) {
    Require(code > 0 && code <= 0xFF, "EVMType code out of range");
    if (code == kVMWindow) return MakeTypeWord(kVMWindow, kTypeFlag1000);
    return MakeTypeWord(static_cast<EVMType>(code));
}

constexpr ParsedOverload ParseOverload(std::string_view token, const FunctionRow& row,
                                       const NotationWords& w) {
    ParsedOverload parsed;
    parsed.nWords = 1;
    uint32_t flags = row.nCountFlags;
    auto add = [&](VMTypeWord word) {
        Require(parsed.nWords <= kMaxParameters, "too many parameters");
        parsed.words[parsed.nWords++] = word;
    };
    if (token != "()") {
        for (size_t i = 0; i < token.size(); ++i) {
            const char c = token[i];
            if (c == '\'' || c == '^') {
                Require(parsed.nWords > 1, "flag without a parameter");
                parsed.words[parsed.nWords - 1] |= c == '\'' ? kTypeFlag8000 : kTypeFlag0200;
            } else if (c == '+') {
                Require(i + 1 == token.size(), "+ must end an overload");
                flags |= kOverloadVariableArgs;
            } else if (c == 'x') {
                uint32_t code = 0;
                size_t digits = 0;
                while (i + 1 < token.size() && token[i + 1] >= '0' && token[i + 1] <= '9') {
                    code = code * 10 + static_cast<uint32_t>(token[++i] - '0');
                    ++digits;
                }
                Require(digits > 0, "x without an EVMType code");
                add(CodeWord(code));
            } else {
                add(LetterWord(c, row, w));
            }
        }
        Require(parsed.nWords > 1, "empty overload");
    }
    const bool x66First = parsed.nWords > 1 && parsed.words[1] == MakeTypeWord(kVMKind66);
    parsed.words[0] = row.bX66AnswersBoolean && x66First ? MakeTypeWord(kVMBoolean) : row.nResult;
    parsed.nCount = static_cast<uint32_t>(parsed.nWords - 1) | flags;
    return parsed;
}

// Calls visit(token) for each overload of the notation.
template <typename Visit>
constexpr void ForEachOverload(std::string_view notation, Visit visit) {
    size_t start = 0;
    while (start < notation.size()) {
        const size_t end = notation.find(' ', start);
        const size_t stop = end == std::string_view::npos ? notation.size() : end;
        if (stop > start) visit(notation.substr(start, stop - start));
        start = stop + 1;
    }
}

// Where one overload's records come from.
struct OverloadSlot {
    int32_t nNumber = 0;
    int32_t nOrdinal = 0;
    uint32_t nPoolOffset = 0;
    uint32_t nCount = 0;
};

// The parsed table: every distinct type list once in one pool, and each overload's slot.
struct InternedTable {
    std::vector<VMTypeWord> pool;
    std::vector<size_t> listStarts;
    std::vector<size_t> listSizes;
    std::vector<OverloadSlot> slots;
};

template <size_t kRows>
constexpr InternedTable Intern(const std::array<FunctionRow, kRows>& rows, const NotationWords& w) {
    InternedTable table;
    for (const FunctionRow& row : rows) {
        int32_t ordinal = 0;
        ForEachOverload(row.notation, [&](std::string_view token) {
            const ParsedOverload parsed = ParseOverload(token, row, w);
            size_t offset = table.pool.size();
            for (size_t l = 0; l < table.listStarts.size(); ++l) {
                if (table.listSizes[l] != parsed.nWords) continue;
                bool same = true;
                for (size_t k = 0; k < parsed.nWords && same; ++k)
                    same = table.pool[table.listStarts[l] + k] == parsed.words[k];
                if (same) {
                    offset = table.listStarts[l];
                    break;
                }
            }
            if (offset == table.pool.size()) {
                table.listStarts.push_back(offset);
                table.listSizes.push_back(parsed.nWords);
                for (size_t k = 0; k < parsed.nWords; ++k)
                    table.pool.push_back(parsed.words[k]);
            }
            table.slots.push_back(
                {row.nNumber, ordinal++, static_cast<uint32_t>(offset), parsed.nCount});
        });
        Require(ordinal == row.nOverloadCount, "overload count differs from the table");
        Require(ordinal <= 0xFF, "more than 255 overloads");
    }
    return table;
}

// The same table in fixed-size storage, to live in the module's constant data.
template <size_t kOverloads, size_t kWords>
struct FrozenTable {
    std::array<VMTypeWord, kWords> pool{};
    std::array<OverloadSlot, kOverloads> slots{};
};

template <size_t kOverloads, size_t kWords, typename Lay>
constexpr FrozenTable<kOverloads, kWords> Freeze(Lay lay) {
    const InternedTable table = lay();
    FrozenTable<kOverloads, kWords> frozen;
    for (size_t k = 0; k < kWords; ++k)
        frozen.pool[k] = table.pool[k];
    for (size_t k = 0; k < kOverloads; ++k)
        frozen.slots[k] = table.slots[k];
    return frozen;
}

// The overload records, each with the stub bound to its hook.
template <int composante, const auto& kFrozen, size_t... I>
constexpr std::array<STOverloadDesc, sizeof...(I)> MakeOverloads(std::index_sequence<I...>) {
    return {STOverloadDesc{
        kOverloadStub<composante, kFrozen.slots[I].nNumber, kFrozen.slots[I].nOrdinal>, 0, 0,
        &kFrozen.pool[kFrozen.slots[I].nPoolOffset], kFrozen.slots[I].nCount}...};
}

template <int composante, const auto& kRows, const auto& kOverloads>
constexpr auto MakeFunctions() {
    std::array<STFunctionDesc, std::tuple_size_v<std::remove_cvref_t<decltype(kRows)>>> functions{};
    size_t first = 0;
    for (size_t k = 0; k < functions.size(); ++k) {
        const FunctionRow& row = kRows[k];
        const auto count = static_cast<size_t>(row.nOverloadCount);
        functions[k] = STFunctionDesc{row.nNumber,
                                      0,
                                      0,
                                      row.nFlagsA,
                                      row.nFlagsB,
                                      static_cast<uint16_t>(k),
                                      static_cast<uint8_t>(composante),
                                      static_cast<uint8_t>(count),
                                      count > 0 ? &kOverloads[first] : nullptr};
        first += count;
    }
    return functions;
}

}  // namespace qx::vm::desc
