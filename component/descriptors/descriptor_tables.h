// The tables that the two component descriptors point to. All are constant data, built at
// compile time, so that they are in place before any initialiser of the module runs.
#pragma once

#include <array>
#include <cstdint>

#include "vm/protocol/descriptor_records.h"

namespace qx::vm::desc {

inline constexpr int32_t kFunctionCount61 = 54;
inline constexpr int32_t kFunctionCount25 = 17;
inline constexpr int32_t kConstantCount61 = 35;
inline constexpr int32_t kConstantCount25 = 42;
inline constexpr int32_t kTypeNameCount61 = 10;
inline constexpr int32_t kTypeCount61 = 9;
inline constexpr int32_t kOpaqueBlockSize61 = 4115;
inline constexpr int32_t kOpaqueBlockSize25 = 1852;

extern const std::array<STFunctionDesc, kFunctionCount61> gFunctions61;
extern const std::array<STFunctionDesc, kFunctionCount25> gFunctions25;
extern const std::array<STConstantDesc, kConstantCount61> gConstants61;
extern const std::array<STConstantDesc, kConstantCount25> gConstants25;
extern const std::array<const char*, kTypeNameCount61> gTypeNames61;
extern const std::array<const STTypeDesc*, kTypeCount61> gTypes61;
extern const std::array<uint8_t, kOpaqueBlockSize61> gOpaqueBlock61;
extern const std::array<uint8_t, kOpaqueBlockSize25> gOpaqueBlock25;

// Three empty texts and a null: text tables A and B of both descriptors.
extern const std::array<const char*, kTextTableEntries> gEmptyTextTable;

// 1-based indexes in component 61's type-name list.
enum ETypeName61 : uint32_t {
    kNameImage = 1,
    kNameCouleur = 2,
    kNameFond = 3,
    kNameCadre = 4,
    kNamePolygone = 5,
    kNameIcone = 6,
    kNameTiff = 7,
    kNameInt32Array = 8,
    kNamePalette = 9,
    kNameDegrade = 10,
};

// Type words of component 61 that name a type of its list.
inline constexpr VMTypeWord kWordImage = MakeTypeWord(kVMObject, 0, kNameImage);
inline constexpr VMTypeWord kWordCouleur = MakeTypeWord(kVMObject, 0, kNameCouleur);
inline constexpr VMTypeWord kWordFond = MakeTypeWord(kVMObject, 0, kNameFond);
inline constexpr VMTypeWord kWordCadre = MakeTypeWord(kVMObject, 0, kNameCadre);
inline constexpr VMTypeWord kWordPolygone = MakeTypeWord(kVMStructure, 0, kNamePolygone);
inline constexpr VMTypeWord kWordIcone = MakeTypeWord(kVMObject, 0, kNameIcone);
inline constexpr VMTypeWord kWordTiff = MakeTypeWord(kVMObject, 0, kNameTiff);
inline constexpr VMTypeWord kWordInt32Array = MakeTypeWord(kVMArray, 0, kNameInt32Array);
inline constexpr VMTypeWord kWordPalette = MakeTypeWord(kVMObject, 0, kNamePalette);
inline constexpr VMTypeWord kWordDegrade = MakeTypeWord(kVMObject, 0, kNameDegrade);
inline constexpr VMTypeWord kWordDestination = MakeTypeWord(kVMDestination, 0, kNameImage);

static_assert(kWordImage == 0x1006F && kWordCouleur == 0x2006F && kWordPolygone == 0x50085 &&
              kWordInt32Array == 0x80070 && kWordDestination == 0x1007C);

}  // namespace qx::vm::desc
