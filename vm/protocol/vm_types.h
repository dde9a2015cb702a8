// Type codes of VM values and the type words of the descriptors. The VM and the module read
// the same codes: values carry them in their type word, descriptors in their parameter lists.
#pragma once

#include <cstdint>

// Codes with a payload behaviour, then the kinds that occur only as declared parameter or
// result types. The meaning of 46, 66, 75, 100, 127 and 131 is the VM's.
enum EVMType : uint8_t {
    kVMTypeNone = 0,
    kVMBoolean = 1,
    kVMUInt8 = 2,
    kVMUInt16 = 3,
    kVMUInt32 = 4,
    kVMUInt64 = 5,
    kVMInt8 = 6,
    kVMInt16 = 7,
    kVMInt32 = 8,
    kVMInt64 = 9,
    kVMDecimal = 10,
    kVMReal4 = 11,
    kVMReal8 = 12,
    kVMTextPointer13 = 13,  // no behaviour; a conversion answers it as a text pointer
    kVMAddress = 14,        // a 32-bit integer that carries addresses and handles
    kVMInt32Alias = 15,
    kVMString = 16,
    kVMAnsiChar = 17,
    kVMAnsiHeapText = 18,
    kVMAnsiString = 19,
    kVMShortText = 24,
    kVMDigitText = 25,
    kVMBytes8 = 26,
    kVMBytes8Alt = 27,
    kVMBuffer = 28,
    kVMMemoryRef = 29,
    kVMFrameworkObject = 30,
    kVMValue = 31,  // a whole value passed by pointer
    kVMKind46 = 46,
    kVMFrameworkObject50 = 50,
    kVMWindow = 57,
    kVMFont = 65,
    kVMKind66 = 66,
    kVMKind75 = 75,
    kVMWideChar = 81,
    kVMComInterface = 83,
    kVMArray100 = 100,
    kVMObjectInterface = 108,
    kVMWideHeapText = 110,
    kVMObject = 111,  // a module object (its IVMObject)
    kVMArray = 112,
    kVMStringResult = 121,
    kVMText = 122,  // a UTF-16 text pointer
    kVMDestination = 124,
    kVMFileName = 127,
    kVMAnsiShortText = 128,
    kVMAnsiDigitText = 129,
    kVMText131 = 131,
    kVMStructure = 133,
    kVMObjectInterface135 = 135,
    kVMObjectInterface136 = 136,
    kVMObjectInterface141 = 141,
    kVMObjectInterface142 = 142,
    kVMObjectInterface143 = 143,
    kVMString148 = 148,
    kVMString149 = 149,
    kVMPoint = 150,
    kVMRect = 151,
    kVMBytes16 = 154,
    kVMBlob32 = 155,
    kVMManagedObject = 160,
};

// A declared type: the EVMType code in the low byte, flag bits above it, and in the high 16
// bits the 1-based index of a name in the descriptor's type-name list (object, destination,
// structure and array types; 0 = no name).
using VMTypeWord = uint32_t;

inline constexpr uint32_t kTypeFlag0200 = 0x0200;
inline constexpr uint32_t kTypeFlag1000 = 0x1000;
inline constexpr uint32_t kTypeFlag8000 = 0x8000;
inline constexpr uint32_t kTypeFlagMask = kTypeFlag0200 | kTypeFlag1000 | kTypeFlag8000;

constexpr VMTypeWord MakeTypeWord(EVMType type, uint32_t flags = 0, uint32_t nameIndex = 0) {
    return (nameIndex << 16) | (flags & kTypeFlagMask) | type;
}
constexpr EVMType TypeWordType(VMTypeWord word) {
    return static_cast<EVMType>(word & 0xFF);
}
constexpr uint32_t TypeWordFlags(VMTypeWord word) {
    return word & 0xFF00;
}
constexpr uint32_t TypeWordNameIndex(VMTypeWord word) {
    return word >> 16;
}
