// The entry points the VM calls for component 61's overloads: one instantiation per overload,
// each carrying the overload's shape made at compile time, all running through one call
// path per stub kind.
#pragma once

#include <cstdint>

#include "component/stubs/stub_shape.h"
#include "vm/protocol/descriptor_records.h"

namespace qx::vm::stubs {

// Reads, defaults and forwards one call of function `number`; answers 0.
int32_t RunCallStub61(int32_t number, const STStubShape& shape, STCallContext* context,
                      CXComposante* instance, void** args);
// One method call on an Image (functions 3, 4, 5, 7); answers what the result hand-over
// answers (0 without a result).
int32_t RunMethodStub61(int32_t number, const STStubShape& shape, CZEPObject* object, void** args,
                        STPropertyContext* context, CXError* error);

template <int number, int ordinal>
inline constexpr STStubShape kShape61 = ShapeOf61(number, ordinal);

template <int number, int ordinal>
int32_t CallStub61(STCallContext* context, CXComposante* instance, void** args) {
    return RunCallStub61(number, kShape61<number, ordinal>, context, instance, args);
}

template <int number, int ordinal>
int32_t MethodStub61(CZEPObject* object, void** args, STPropertyContext* context, CXError* error) {
    return RunMethodStub61(number, kShape61<number, ordinal>, object, args, context, error);
}

template <int number, int ordinal>
constexpr STOverloadStub MakeStub61() {
    if constexpr (bIsMethod61(number))
        return STOverloadStub{.pfnMethod = &MethodStub61<number, ordinal>};
    else
        return STOverloadStub{.pfnCall = &CallStub61<number, ordinal>};
}

}  // namespace qx::vm::stubs
