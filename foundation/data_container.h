// IDataContainer: the VM's container of named data blocks, passed to image loads and
// saves. A block is named by two texts. Only its block slots (12 and 13) are called here;
// the earlier slots are the container's own.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class IDataContainer {
public:
    virtual void ContainerSlot0() = 0;
    virtual void ContainerSlot1() = 0;
    virtual void ContainerSlot2() = 0;
    virtual void ContainerSlot3() = 0;
    virtual void ContainerSlot4() = 0;
    virtual void ContainerSlot5() = 0;
    virtual void ContainerSlot6() = 0;
    virtual void ContainerSlot7() = 0;
    virtual void ContainerSlot8() = 0;
    virtual void ContainerSlot9() = 0;
    virtual void ContainerSlot10() = 0;
    virtual void ContainerSlot11() = 0;
    // Slot 12: the data becomes the whole block.
    virtual bool WriteBlock(LPCWSTR firstName, LPCWSTR secondName, const void* data,
                            uint32_t size) = 0;
    // Slot 13: the block's bytes; the container keeps the memory.
    virtual bool ReadBlock(LPCWSTR firstName, LPCWSTR secondName, const void** data,
                           uint32_t* size) = 0;

protected:
    ~IDataContainer() = default;
};
