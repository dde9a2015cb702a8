/*
 * Loads a data-source record through a private copy and wraps its bytes in a heap value that the
 * caller must give to FreeHeapVMValue.
 */
#include "vm/data_source_value.h"

#include <cstdlib>
#include <new>

#include "foundation/counted_ref.h"

CVMValue* pLoadDataSourceAsVMValue(const CXDataSource* source, IXFileLoader* loader) {
    if (source == nullptr) return nullptr;
    // One reference, given back when the load is over.
    CXCountedRef<CXDataSource> copy(new (std::nothrow) CXDataSource());
    if (!copy) return nullptr;
    copy->CopyFrom(*source);
    CVMValue* value = nullptr;
    if (copy->bLoad(loader)) {
        // malloc with placement new matches the explicit destructor call and free in
        // FreeHeapVMValue.
        if (void* memory = std::malloc(sizeof(CVMValue))) {
            value = ::new (memory) CVMValue();
            value->SetBuffer(copy->pGetData());
        }
    }
    return value;
}

void FreeHeapVMValue(CVMValue* value) {
    if (value == nullptr) return;
    value->~CVMValue();
    std::free(value);
}
