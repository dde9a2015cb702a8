// IZEPImageHost: what a displaying host of the runtime uses of an Image (28 slots; the host
// calls them by slot, so their order is binding), and IZEPDisplayHost, the host object that
// the image is attached to.
#pragma once

#include <cstdint>

#include "platform/win32/gdi_types.h"

class CXString;
class IDrawContext;
class IVMContext;

// The runtime's display host; the image calls only its slot 15.
class IZEPDisplayHost {
public:
    virtual void Reserved0() {}
    virtual void Reserved1() {}
    virtual void Reserved2() {}
    virtual void Reserved3() {}
    virtual void Reserved4() {}
    virtual void Reserved5() {}
    virtual void Reserved6() {}
    virtual void Reserved7() {}
    virtual void Reserved8() {}
    virtual void Reserved9() {}
    virtual void Reserved10() {}
    virtual void Reserved11() {}
    virtual void Reserved12() {}
    virtual void Reserved13() {}
    virtual void Reserved14() {}
    // 15: the image's content changed (the image's owner, 0).
    virtual void OnImageChanged(IVMContext* owner, intptr_t reserved) = 0;

protected:
    ~IZEPDisplayHost() = default;
};

class IZEPImageHost {
public:
    virtual int32_t AddRef() = 0;                  // 0
    virtual int32_t Release() = 0;                 // 1
    virtual int32_t nHostVersion() { return 10; }  // 2
    // 3: tells the attached host, then invalidates the image.
    virtual void Refresh() = 0;
    // 4: {width, height} of the image as a destination; 1.
    virtual int32_t bGetSize(SIZE* size) = 0;
    virtual int32_t nHostSlot5() { return 0; }
    virtual int32_t nHostSlot6() { return 0; }
    virtual int32_t nHostSlot7() { return 0; }
    // 8: attaches the host (null detaches); the first attachment empties the image and makes
    // its background opaque white.
    virtual void SetHost(IZEPDisplayHost* host) = 0;
    virtual void HostSlot9() {}
    // 10: the drawing context with a reference added, or null.
    virtual IDrawContext* pGetHostDrawContext() = 0;
    virtual void GetTypeName(CXString* out) = 0;  // 11: "Image"
    virtual double dGetScale() = 0;               // 12: the destination's scale
    virtual int32_t nHostSlot13() { return 1; }
    virtual int32_t nHostSlot14() { return 1; }
    virtual int32_t nHostSlot15() { return 0; }
    virtual int32_t nHostSlot16(intptr_t) { return 0; }
    virtual int32_t nHostSlot17() { return 0; }
    virtual void HostSlot18() {}
    virtual int32_t nHostSlot19() { return 1; }
    virtual void HostSlot20(intptr_t) {}
    virtual void HostSlot21(intptr_t) {}
    virtual int32_t nHostSlot22() { return 0; }
    virtual int32_t nHostSlot23(intptr_t) { return 0; }
    virtual int32_t nHostSlot24(intptr_t) { return 0; }
    virtual void HostSlot25(intptr_t, intptr_t) {}
    virtual int32_t nHostSlot26() { return 0; }
    virtual int32_t nHostSlot27(intptr_t, intptr_t, intptr_t) { return 0; }

protected:
    ~IZEPImageHost() = default;
};
