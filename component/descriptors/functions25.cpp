// The function table of component 25: image tags by file name, and image operations that
// other components carry out (their stubs redirect the call). One row per function, with its
// overloads in descriptor order (notation in function_table_builder.h).
#include <array>
#include <utility>

#include "component/descriptors/descriptor_tables.h"
#include "component/descriptors/function_table_builder.h"
#include "component/descriptors/hook_bindings.h"

namespace qx::vm::desc {
namespace {

constexpr int kComposante = 25;

constexpr VMTypeWord kNone = 0;
constexpr VMTypeWord kBoolean = MakeTypeWord(kVMBoolean);
constexpr VMTypeWord kInt32 = MakeTypeWord(kVMInt32);
constexpr VMTypeWord kValue = MakeTypeWord(kVMValue);
constexpr VMTypeWord kString = MakeTypeWord(kVMStringResult);
constexpr VMTypeWord kKind75 = MakeTypeWord(kVMKind75);

// Flag words A of the three kinds of function (B is 0x48081 for all).
constexpr uint32_t kToComposante61 = 0xC322A401;
constexpr uint32_t kOwn = 0xC322A400;
constexpr uint32_t kToComposante37 = 0xC3228001;
constexpr uint32_t kFlagsB = 0x48081;

// Component 25 has no type-name list: its destinations carry no name index, and the letters
// of named types are not available.
constexpr NotationWords kWords{.destination = MakeTypeWord(kVMDestination)};

// Number, flag words A and B, overload count, result, overloads; who carries it out.
constexpr std::array kRows = {
    Fn(1, kToComposante61, kFlagsB, 1, kBoolean, "D"),              // 61: 31 mirror
    Fn(2, kToComposante61, kFlagsB, 1, kBoolean, "D"),              // 61: 32 mirror
    Fn(3, kToComposante61, kFlagsB, 1, kBoolean, "Dr"),             // 61: 33 rotate
    Fn(4, kToComposante61, kFlagsB, 1, kBoolean, "D"),              // 61: 34 invert
    Fn(5, kToComposante61, kFlagsB, 1, kBoolean, "Dii"),            // 61: 30 resize
    Fn(6, kOwn, kFlagsB, 1, kValue, "oi"),                          // read a tag
    Fn(7, kOwn, kFlagsB, 1, kString, "o"),                          // tag list
    Fn(8, kOwn, kFlagsB, 1, kNone, "o"),                            // forget a cached image
    Fn(9, kToComposante61, kFlagsB, 2, kBoolean, "Diii DiiiD"),     // 61: 29
    Fn(10, kToComposante61, kFlagsB, 2, kBoolean, "Di' Di'D"),      // 61: 35
    Fn(11, kToComposante61, kFlagsB, 2, kBoolean, "Di' Di'D"),      // 61: 36
    Fn(12, kToComposante61, kFlagsB, 2, kBoolean, "Di' Di'D"),      // 61: 37
    Fn(13, kOwn, kFlagsB, 2, kBoolean, "oiv oivi"),                 // write a tag
    Fn(14, kOwn, kFlagsB, 4, kBoolean, "o ot x46t x46ti"),          // save with the tags
    Fn(15, kToComposante37, kFlagsB, 4, kKind75, "t tt ttt ttti"),  // 37: index 8
    Fn(16, kToComposante37, kFlagsB, 1, kBoolean, "t"),             // 37: index 7
    Fn(17, kToComposante37, kFlagsB, 2, kInt32, "t tt"),            // 37: index 6
};
static_assert(kRows.size() == kFunctionCount25);

constexpr InternedTable Lay() {
    return Intern(kRows, kWords);
}
constexpr size_t kOverloadCount = Lay().slots.size();
static_assert(kOverloadCount == 29);

// A named constant: clang takes no transient allocation inside a template argument.
constexpr size_t kPoolWords = Lay().pool.size();
constexpr auto kFrozen = Freeze<kOverloadCount, kPoolWords>(Lay);
constexpr auto kOverloads =
    MakeOverloads<kComposante, kFrozen>(std::make_index_sequence<kOverloadCount>());

}  // namespace

constexpr std::array<STFunctionDesc, kFunctionCount25> gFunctions25 =
    MakeFunctions<kComposante, kRows, kOverloads>();

}  // namespace qx::vm::desc
