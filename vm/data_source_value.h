// The bytes of a data-source record as a VM value of the buffer type, made on the C runtime
// heap so that the values that keep a picture's source data (icons, TIFF pages) can share it
// through the record's first word.
#pragma once

#include "foundation/data_source.h"
#include "vm/vm_value.h"

// A new heap value holding the bytes the record loads (through `loader` for a file name, or
// straight from the file without one); null when nothing gives bytes. The given record is
// left as it was: a copy of it does the loading.
CVMValue* pLoadDataSourceAsVMValue(const CXDataSource* source, IXFileLoader* loader);
// Destroys a value made by pLoadDataSourceAsVMValue and gives its memory back.
void FreeHeapVMValue(CVMValue* value);
