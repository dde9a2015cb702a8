/*
 * Answers the VM's questions about a component descriptor, one field for each known code. Numbers
 * and table addresses alike travel back as one integer, so the caller must know from the code
 * which of the two it holds. The export applies this to whatever descriptor heads the chain at the
 * time of the call.
 */
#include "module/info_composante.h"

#include "component/composante_desc.h"

namespace {

intptr_t Address(const void* pointer) {
    // A null pointer becomes 0, so an absent table looks the same to the caller as an unknown
    // code.
    return reinterpret_cast<intptr_t>(pointer);
}

// Text `index` of a text table; the tables hold three texts and a null, and an index outside
// them answers 0 instead of reading past the table.
intptr_t TextOf(const char* const* table, int32_t index) {
    // Index 3 is within bounds and reads the closing null, which gives 0; a caller can thus walk
    // the texts from 0 until it gets 0.
    if (table == nullptr || index < 0 || index >= kTextTableEntries) return 0;
    return Address(table[index]);
}

}  // namespace

intptr_t nInfoComposante(const STComposanteDesc* desc, int32_t code, int32_t index) {
    // Answered before the null test, because the format version does not depend on a descriptor.
    if (code == kInfoFormatVersion) return kDescriptorFormatVersion;
    if (desc == nullptr) return 0;
    switch (code) {
        case kInfoComposanteNumber:
            return desc->nComposante;
        case kInfoWord68:
            return desc->nWord68;
        case kInfoWord72:
            return desc->nWord72;
        case kInfoTextB:
            return TextOf(desc->ppTextTableB, index);
        case kInfoFurther32:
            // The codes named 24, 28, 32 and 36 select further tables 0 to 3 in steps of four: (32
            // - 24) / 4 = 2. The count must come from the same position.
            return Address(desc->pFurtherTables[2]);
        case kInfoFurther32Count:
            return desc->nFurtherCounts[2];
        case kInfoConstants:
            return Address(desc->pConstants);
        case kInfoConstantCount:
            return desc->nConstantCount;
        case kInfoFurther24:
            return Address(desc->pFurtherTables[0]);
        case kInfoFurther24Count:
            return desc->nFurtherCounts[0];
        case kInfoTypes:
            return Address(desc->ppTypes);
        case kInfoTypeCount:
            return desc->nTypeCount;
        case kInfoTypeNames:
            return Address(desc->ppTypeNames);
        case kInfoTypeNameCount:
            return desc->nTypeNameCount;
        case kInfoFunctions:
            return Address(desc->pFunctions);
        case kInfoFunctionCount:
            return desc->nFunctionCount;
        case kInfoFurther28:
            return Address(desc->pFurtherTables[1]);
        case kInfoFurther28Count:
            return desc->nFurtherCounts[1];
        case kInfoFurther36:
            return Address(desc->pFurtherTables[3]);
        case kInfoFurther36Count:
            return desc->nFurtherCounts[3];
        case kInfoTextA:
            return TextOf(desc->ppTextTableA, index);
        case kInfoOpaqueBlock:
            return Address(desc->pOpaqueBlock);
        case kInfoOpaqueBlockSize:
            return desc->nOpaqueBlockSize;
        case kInfoWord64:
            return desc->nWord64;
        case kInfoDescriptor:
            return Address(desc);
        default:
            return 0;  // 7 to 12, 30, 31 and every other code
    }
}

// No C++ exception leaves the module: the VM is not C++.
QX_MODULE_EXPORT intptr_t InfoComposante(int32_t code, int32_t index) {
    try {
        return nInfoComposante(gpComposanteList, code, index);
    } catch (...) {
        return 0;
    }
}
