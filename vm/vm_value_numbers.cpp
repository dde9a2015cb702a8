// Behaviours of the numeric types: boolean, integers of every width, the address integer,
// the decimal and the two reals. Their payload is the number as held; Store copies it from
// a pointer.
#include <cmath>
#include <cstdint>
#include <limits>

#include "foundation/decimal.h"
#include "vm/protocol/vm_types.h"
#include "vm/vm_value_body.h"

namespace qx::vm::values {

namespace {

template <typename T>
T Value(const STVMValueBody* body) {
    return Load<T>(body);
}

// Integers wrap; the step reports 1 when the result left the type's range.
template <typename T, int Delta>
int32_t Step(STVMValueBody* body) {
    const T old = Value<T>(body);
    T result;
    const bool left = Delta > 0 ? __builtin_add_overflow(old, T{1}, &result)
                                : __builtin_sub_overflow(old, T{1}, &result);
    Put(body, result);
    return left ? 1 : 0;
}

// The 64-bit types keep the VM's own reports: the unsigned one reports a result whose high
// word has its top bit set, the signed one adds with carry and never reports.
template <int Delta>
int32_t UInt64Step(STVMValueBody* body) {
    const uint64_t result = Value<uint64_t>(body) + static_cast<uint64_t>(int64_t{Delta});
    Put(body, result);
    return (result >> 63) != 0 ? 1 : 0;
}

template <int Delta>
int32_t Int64Step(STVMValueBody* body) {
    const uint64_t result =
        static_cast<uint64_t>(Value<int64_t>(body)) + static_cast<uint64_t>(int64_t{Delta});
    Put(body, static_cast<int64_t>(result));
    return 0;
}

template <typename T>
int32_t NotNegative(const STVMValueBody* body) {
    return Value<T>(body) >= 0 ? 1 : 0;
}

template <typename T, bool Signed>
constexpr STVMValueBehaviour MakeIntegerTable() {
    STVMValueBehaviour table = PlainPayload<sizeof(T)>::Table();
    table.nIncrement = &Step<T, 1>;
    table.nDecrement = &Step<T, -1>;
    if constexpr (Signed) table.bIsNotNegative = &NotNegative<T>;
    return table;
}

// The decimal counts in millionths: one step is 10^6 of them, added exactly.
template <int Delta>
int32_t DecimalStep(STVMValueBody* body) {
    STDecimal value = Load<STDecimal>(body);
    const bool fits = bDecimalAdd(&value, Delta * kDecimalScale);
    Put(body, value);
    return fits ? 0 : 1;
}

int32_t DecimalNotNegative(const STVMValueBody* body) {
    return bIsDecimalNotNegative(Load<STDecimal>(body)) ? 1 : 0;
}

// The 4-byte real steps in double; a result beyond the float range is reported and stored
// as the infinity of its sign.
template <int Delta>
int32_t Real4Step(STVMValueBody* body) {
    constexpr double kMax = std::numeric_limits<float>::max();
    const double result = static_cast<double>(Load<float>(body)) + Delta;
    if (result > kMax || result < -kMax) {
        Put(body, result > 0 ? std::numeric_limits<float>::infinity()
                             : -std::numeric_limits<float>::infinity());
        return 1;
    }
    Put(body, static_cast<float>(result));
    return 0;
}

template <int Delta>
int32_t Real8Step(STVMValueBody* body) {
    Put(body, Load<double>(body) + Delta);
    return 0;
}

template <typename T, bool Signed, int32_t (*IncrementFn)(STVMValueBody*),
          int32_t (*DecrementFn)(STVMValueBody*)>
constexpr STVMValueBehaviour MakeInteger64Table() {
    STVMValueBehaviour table = MakeIntegerTable<T, Signed>();
    table.nIncrement = IncrementFn;
    table.nDecrement = DecrementFn;
    return table;
}

constexpr STVMValueBehaviour MakeBooleanTable() {
    return PlainPayload<4>::Table();  // the steps stay at 105, the sign test at 1
}

constexpr STVMValueBehaviour MakeDecimalTable() {
    STVMValueBehaviour table = PlainPayload<sizeof(STDecimal)>::Table();
    table.nIncrement = &DecimalStep<1>;
    table.nDecrement = &DecimalStep<-1>;
    table.bIsNotNegative = &DecimalNotNegative;
    return table;
}

template <typename T, int32_t (*IncrementFn)(STVMValueBody*),
          int32_t (*DecrementFn)(STVMValueBody*)>
constexpr STVMValueBehaviour MakeRealTable() {
    STVMValueBehaviour table = PlainPayload<sizeof(T)>::Table();
    table.nIncrement = IncrementFn;
    table.nDecrement = DecrementFn;
    table.bIsNotNegative = &NotNegative<T>;
    return table;
}

// The address integer steps like a signed 32-bit integer but never counts as negative.
constexpr STVMValueBehaviour MakeAddressTable() {
    return MakeIntegerTable<int32_t, false>();
}

constinit const STVMValueBehaviour gBoolean = MakeBooleanTable();
constinit const STVMValueBehaviour gUInt8 = MakeIntegerTable<uint8_t, false>();
constinit const STVMValueBehaviour gUInt16 = MakeIntegerTable<uint16_t, false>();
constinit const STVMValueBehaviour gUInt32 = MakeIntegerTable<uint32_t, false>();
constinit const STVMValueBehaviour gUInt64 =
    MakeInteger64Table<uint64_t, false, &UInt64Step<1>, &UInt64Step<-1>>();
constinit const STVMValueBehaviour gInt8 = MakeIntegerTable<int8_t, true>();
constinit const STVMValueBehaviour gInt16 = MakeIntegerTable<int16_t, true>();
constinit const STVMValueBehaviour gInt32 = MakeIntegerTable<int32_t, true>();
constinit const STVMValueBehaviour gInt64 =
    MakeInteger64Table<int64_t, true, &Int64Step<1>, &Int64Step<-1>>();
constinit const STVMValueBehaviour gDecimal = MakeDecimalTable();
constinit const STVMValueBehaviour gReal4 = MakeRealTable<float, &Real4Step<1>, &Real4Step<-1>>();
constinit const STVMValueBehaviour gReal8 = MakeRealTable<double, &Real8Step<1>, &Real8Step<-1>>();
constinit const STVMValueBehaviour gAddress = MakeAddressTable();

}  // namespace

const STVMValueBehaviour* pNumberBehaviour(uint16_t type) {
    switch (type) {
        case kVMBoolean:
            return &gBoolean;
        case kVMUInt8:
            return &gUInt8;
        case kVMUInt16:
            return &gUInt16;
        case kVMUInt32:
            return &gUInt32;
        case kVMUInt64:
            return &gUInt64;
        case kVMInt8:
            return &gInt8;
        case kVMInt16:
            return &gInt16;
        case kVMInt32:
            return &gInt32;
        case kVMInt64:
            return &gInt64;
        case kVMDecimal:
            return &gDecimal;
        case kVMReal4:
            return &gReal4;
        case kVMReal8:
            return &gReal8;
        case kVMAddress:
            return &gAddress;
        default:
            return nullptr;
    }
}

}  // namespace qx::vm::values
