/*
 * Defines the descriptors of components 61 and 25, which pair pointers to compile-time tables with
 * the matching counts, and links them into one list at load time. Both next fields and the list
 * head start null, so nothing can be reached through the list until ChainComposanteDescriptors has
 * run.
 */
#include "component/composante_desc.h"

#include <initializer_list>

#include "component/descriptors/descriptor_tables.h"
#include "component/descriptors/hook_bindings.h"

namespace qx::vm::desc {

// Tables A and B of both descriptors point to this one array, so a changed entry shows in all four
// places.
constexpr std::array<const char*, kTextTableEntries> gEmptyTextTable = {"", "", "", nullptr};

}  // namespace qx::vm::desc

using namespace qx::vm::desc;

// Constant data but for the next field, which the load-time initialiser fills: constinit
// keeps them out of dynamic initialisation, so the chain can be made whatever the order in
// which the module's initialisers run.
constinit STComposanteDesc gComposante61Desc = {
    .nSize = sizeof(STComposanteDesc),
    .pNext = nullptr,
    .ppTextTableA = gEmptyTextTable.data(),
    .ppTextTableB = gEmptyTextTable.data(),
    .pFunctions = gFunctions61.data(),
    .pConstants = gConstants61.data(),
    .pFurtherTables = {},
    .ppTypeNames = gTypeNames61.data(),
    .ppTypes = gTypes61.data(),
    .pOpaqueBlock = gOpaqueBlock61.data(),
    .nReserved52 = 0,
    .pfnNewInstance = kInstanceFactory<61>,
    .nComposante = 61,
    .nWord64 = 2,
    .nWord68 = 1,
    .nWord72 = 1,
    .nFunctionCount = kFunctionCount61,
    .nConstantCount = kConstantCount61,
    .nFurtherCounts = {},
    .nTypeNameCount = kTypeNameCount61,
    .nTypeCount = kTypeCount61,
    .nOpaqueBlockSize = kOpaqueBlockSize61,
    .nReserved112 = 0,
    .nFormatVersion = kDescriptorFormatVersion,
    .nReserved120 = 0,
    .nReserved124 = 0,
    .pszLabel = u"QXZEP (61)",
};

// Component 25 has no named types: its null type tables go with zero counts, and the two must
// change together.
constinit STComposanteDesc gComposante25Desc = {
    .nSize = sizeof(STComposanteDesc),
    .pNext = nullptr,
    .ppTextTableA = gEmptyTextTable.data(),
    .ppTextTableB = gEmptyTextTable.data(),
    .pFunctions = gFunctions25.data(),
    .pConstants = gConstants25.data(),
    .pFurtherTables = {},
    .ppTypeNames = nullptr,
    .ppTypes = nullptr,
    .pOpaqueBlock = gOpaqueBlock25.data(),
    .nReserved52 = 0,
    .pfnNewInstance = kInstanceFactory<25>,
    .nComposante = 25,
    .nWord64 = 2,
    .nWord68 = 88,
    .nWord72 = 1,
    .nFunctionCount = kFunctionCount25,
    .nConstantCount = kConstantCount25,
    .nFurtherCounts = {},
    .nTypeNameCount = 0,
    .nTypeCount = 0,
    .nOpaqueBlockSize = kOpaqueBlockSize25,
    .nReserved112 = 0,
    .nFormatVersion = kDescriptorFormatVersion,
    .nReserved120 = 0,
    .nReserved124 = 0,
    .pszLabel = u"QXZEP (25)",
};

// Null also means "not chained yet", which the guard below relies on.
STComposanteDesc* gpComposanteList = nullptr;

void ChainComposanteDescriptors() {
    // Chaining twice would loop the list through itself.
    if (gpComposanteList != nullptr) return;
    // Pushing in front reverses the order written here: 25 goes in first with a null next, then 61
    // points to 25, giving 61, 25, null.
    for (STComposanteDesc* desc : {&gComposante25Desc, &gComposante61Desc}) {
        // The old head has to be saved before it is overwritten; in the other order the descriptor
        // would point to itself.
        desc->pNext = gpComposanteList;
        gpComposanteList = desc;
    }
}
