// Reads a module's component descriptors the way the VM does: the head of the chain through
// InfoComposante (code 33, then codes 21/22 functions, 17/18 types, 19/20 type names, 13/14
// constants), every further component through the next field. The result is plain host-side
// data, with pointers back to the module's records where the VM needs them (stubs).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "vm/protocol/descriptor_records.h"
#include "vm/protocol/module_entry.h"

namespace qxhost {

struct OverloadInfo {
    std::vector<VMTypeWord> types;  // the result's word (0 = none), then one per parameter
    uint32_t countWord = 0;
    const STOverloadDesc* record = nullptr;

    int32_t ParameterCount() const { return static_cast<int32_t>(countWord & kOverloadCountMask); }
    bool VariableArgs() const { return (countWord & kOverloadVariableArgs) != 0; }
    bool Method() const { return (countWord & kOverloadMethod) != 0; }
    bool Creation() const { return (countWord & kOverloadCreation) != 0; }
    bool HasStub() const { return record != nullptr && bHasStub(record->stub); }
};

struct FunctionInfo {
    int32_t number = 0;
    uint16_t index = 0;
    uint8_t composante = 0;
    uint32_t flagsA = 0;
    uint32_t flagsB = 0;
    std::vector<OverloadInfo> overloads;
};

struct ConstantInfo {
    uint32_t index = 0;
    uint32_t nameId = 0;
    uint32_t flagsA = 0;
    uint32_t flagsB = 0;
    int32_t value = 0;
    uint8_t composante = 0;
    uint8_t type = 0;
};

struct MethodLinkInfo {
    uint32_t id = 0;
    uint32_t composante = 0;
    uint32_t functionIndex = 0;
};

struct PropertyInfo {
    uint32_t id = 0;
    uint32_t nameHash = 0;
    uint32_t flagsA = 0;
    uint32_t flagsB = 0;
    VMTypeWord type = 0;
    uint32_t access = 0;
    bool hasGetter = false;
    bool hasObjectGetter = false;
    bool hasSetter = false;
};

struct MemberInfo {
    uint32_t id = 0;
    uint32_t nameHash = 0;
    uint32_t flagsA = 0;
    uint32_t flagsB = 0;
    VMTypeWord type = 0;
    uint32_t kind = 0;
    bool hasInterface = false;
};

struct TypeInfo {
    uint32_t id = 0;
    std::string name;  // UTF-8
    uint32_t flagsA = 0;
    uint32_t flagsB = 0;
    std::vector<OverloadInfo> creation;
    uint32_t destinationCount = 0;
    std::vector<MethodLinkInfo> methods;
    std::vector<PropertyInfo> properties;
    std::vector<MemberInfo> members;
    const STTypeDesc* record = nullptr;
};

struct ComponentInfo {
    int32_t number = 0;
    std::u16string label;
    uint32_t recordSize = 0;
    int32_t formatVersion = 0;
    int32_t word64 = 0;
    int32_t word68 = 0;
    int32_t word72 = 0;
    int32_t opaqueBlockSize = 0;
    bool hasInstanceFactory = false;
    std::vector<FunctionInfo> functions;
    std::vector<ConstantInfo> constants;
    std::vector<std::string> typeNames;  // UTF-8; type words name them from 1
    std::vector<TypeInfo> types;
    const STComposanteDesc* record = nullptr;

    const FunctionInfo* FindFunction(int32_t number) const;
    size_t OverloadCount() const;
};

struct ModuleDescriptors {
    int32_t formatVersion = 0;              // InfoComposante code 0
    std::vector<ComponentInfo> components;  // in chain order

    const ComponentInfo* Find(int32_t number) const;
};

// Reads every component of the chain into *out. False, with the reason in *error when given,
// when there is no descriptor, a record has another size than this protocol's, a count is
// negative or implausibly large, a table with entries is null, or the chain loops.
bool ReadDescriptors(qx::vm::InfoComposanteFn info, ModuleDescriptors* out, std::string* error);

// A type word as text: "int32", "Image", "destination(Image)", "array<Entier32>", with the
// flag bits as "+0x8000"; names come from the component's type-name list.
std::string DescribeTypeWord(VMTypeWord word, const ComponentInfo& component);

// A readable listing of everything read: components, functions with their overloads,
// constants, type names and types with their methods, properties and members.
void PrintDescriptors(const ModuleDescriptors& descriptors, std::ostream& out);

}  // namespace qxhost
