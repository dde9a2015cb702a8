// The shape of one overload as its stub reads it: one letter per argument in the array the
// VM passes (the letters of the function-table notation, with 'h' for EVMType 14, '-' for
// EVMType 66 and 'w' for a window object), made at compile time from component 61's rows so
// that the stubs and the descriptor records cannot disagree.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "component/descriptors/functions61_rows.h"
#include "component/descriptors/require.h"

namespace qx::vm::stubs {

inline constexpr size_t kMaxStubArguments = desc::kMaxParameters;

struct STStubShape {
    char acLetters[kMaxStubArguments + 1] = {};
    uint8_t nCount = 0;      // letters in acLetters
    bool bVariable = false;  // further arguments follow (count flag 0x80)
    bool bMethod = false;    // a method: the object is passed apart, not in the letters
    bool bX66First = false;  // the first parameter is of EVMType 66

    constexpr std::string_view Letters() const { return {acLetters, nCount}; }
};

constexpr char ShapeLetterOfCode(uint32_t code) {
    switch (code) {
        case 14:
            return 'h';
        case 57:
            return 'w';
        case 66:
            return '-';
        default:
            desc::Require(false, "EVMType without a stub letter");
            return 0;
    }
}

constexpr STStubShape ShapeOfToken(std::string_view token, bool method) {
    STStubShape shape;
    shape.bMethod = method;
    auto add = [&](char letter) {
        desc::Require(shape.nCount < kMaxStubArguments, "too many arguments");
        shape.acLetters[shape.nCount++] = letter;
    };
    if (token == "()") return shape;
    for (size_t i = 0; i < token.size(); ++i) {
        const char c = token[i];
        if (c == '\'' || c == '^') continue;  // flags of the letter before: read alike
        if (c == '+') {
            shape.bVariable = true;
        } else if (c == 'x') {
            uint32_t code = 0;
            while (i + 1 < token.size() && token[i + 1] >= '0' && token[i + 1] <= '9')
                code = code * 10 + static_cast<uint32_t>(token[++i] - '0');
            add(ShapeLetterOfCode(code));
        } else {
            add(c);
        }
    }
    shape.bX66First = shape.nCount > 0 && shape.acLetters[0] == '-';
    if (method) {
        desc::Require(shape.nCount > 0 && shape.acLetters[0] == 'I', "method without its object");
        for (size_t k = 1; k < shape.nCount; ++k)
            shape.acLetters[k - 1] = shape.acLetters[k];
        shape.acLetters[--shape.nCount] = 0;
    }
    return shape;
}

// The shape of overload `ordinal` (0-based, descriptor order) of function `number`.
constexpr STStubShape ShapeOf61(int32_t number, int32_t ordinal) {
    for (const desc::FunctionRow& row : desc::rows61::kRows) {
        if (row.nNumber != number) continue;
        STStubShape shape;
        int32_t index = 0;
        bool found = false;
        desc::ForEachOverload(row.notation, [&](std::string_view token) {
            if (index++ == ordinal) {
                shape = ShapeOfToken(token, (row.nCountFlags & kOverloadMethod) != 0);
                found = true;
            }
        });
        desc::Require(found, "no such overload");
        return shape;
    }
    desc::Require(false, "no such function");
    return {};
}

// The result EVMType of a function's overloads (0: none).
constexpr EVMType ResultOf61(int32_t number) {
    for (const desc::FunctionRow& row : desc::rows61::kRows)
        if (row.nNumber == number) return TypeWordType(row.nResult);
    desc::Require(false, "no such function");
    return kVMTypeNone;
}

constexpr bool bIsMethod61(int32_t number) {
    for (const desc::FunctionRow& row : desc::rows61::kRows)
        if (row.nNumber == number) return (row.nCountFlags & kOverloadMethod) != 0;
    return false;
}

// Every shape has the parameter count and variable-argument flag of the record built from the
// same token.
constexpr bool bShapesMatchRows61() {
    bool ok = true;
    for (const desc::FunctionRow& row : desc::rows61::kRows) {
        const bool method = (row.nCountFlags & kOverloadMethod) != 0;
        desc::ForEachOverload(row.notation, [&](std::string_view token) {
            const desc::ParsedOverload parsed =
                desc::ParseOverload(token, row, desc::rows61::kWords);
            const STStubShape shape = ShapeOfToken(token, method);
            ok = ok && (parsed.nCount & kOverloadCountMask) == shape.nCount + (method ? 1u : 0u) &&
                 ((parsed.nCount & kOverloadVariableArgs) != 0) == shape.bVariable;
        });
    }
    return ok;
}

}  // namespace qx::vm::stubs
