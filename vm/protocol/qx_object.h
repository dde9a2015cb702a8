// The root of the runtime's reference-counted framework objects (error objects, data-source
// records, ...): whichever module made one, the VM releases it through this operation.
#pragma once

#include <cstdint>

class IQXObject {
public:
    virtual ~IQXObject() = default;
    // Drops one reference; at 0 the object deletes itself.
    virtual int32_t Release() = 0;

protected:
    IQXObject() = default;
    IQXObject(const IQXObject&) = default;
    IQXObject& operator=(const IQXObject&) = default;
};
