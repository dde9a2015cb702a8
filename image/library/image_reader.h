// What the image library asks of the data sources of other modules: the request record they
// fill and the reader objects that deliver an image's bytes by two names.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CMemBlock;
class CXError;

// The request handed to readers and data sources: the two names of the wanted bytes and the
// block to fill. The size word comes first so that readers accept older, shorter records.
struct STDataRequest {
    uint32_t nSize = sizeof(STDataRequest);
    LPCWSTR pName1 = nullptr;
    LPCWSTR pName2 = nullptr;
    uint32_t nReserved12 = 0;
    CMemBlock* pBlock = nullptr;  // filled by the reader
    uint32_t nReserved20 = 0;
    int32_t nRequestValue = 0;  // 0, or the data source's own request value
    uint32_t anReserved28[13] = {};
    int32_t nMinusOne = -1;
    uint32_t anReserved84[4] = {};
};

// A VM-side object that delivers image bytes.
class IImageReader {
public:
    // Fills the request's block; false when it has nothing to give.
    virtual bool bFetch(STDataRequest* request, CXError* error) = 0;
    // A number that tells readers apart (a cache key).
    virtual int32_t nGetIdentity() = 0;

protected:
    ~IImageReader() = default;
};
