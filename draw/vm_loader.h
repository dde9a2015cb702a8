// IVMLoader: a runtime object that fetches the bytes of a named image, possibly in the variant
// made for a display scale (a scale index of display_scale_steps.h).
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CMemBlock;
class CXError;

struct STLoaderRequest {
    LPCWSTR pName;
    CMemBlock* pOutput;
    CXError* pError;
    int32_t nScaleIndex;  // in: the index asked for; out: the index delivered
    uint8_t nFlag;        // out: handed on to bLoadFromMemory
};

class IVMLoader {
public:
    virtual bool bFetch(STLoaderRequest* request) = 0;

protected:
    ~IVMLoader() = default;
};
