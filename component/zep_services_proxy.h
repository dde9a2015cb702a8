// CZEPServicesProxy: what the image-library exports hand out as code 48: a destination that
// goes away is detached from every drawing instance, and runtime controls make Image values.
#pragma once

#include "vm/protocol/vm_services.h"

class CPicture;
class IVMObject;
class IZEPImage;

class CZEPServicesProxy final : public IComposanteProxy {
public:
    int32_t nGetProtocol() override { return 1; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override;
    void Release() override;  // slot 6: frees the proxy

    // Slot 7: every drawing instance forgets the destination; null does nothing.
    virtual void DetachDrawTarget(IZEPImage* destination);
    // Slot 8: a new Image's destination interface (one reference), holding the picture when
    // one is given; null without an owner.
    virtual IZEPImage* pCreateImage(IVMObject* owner, CPicture* picture);

private:
    ~CZEPServicesProxy() = default;
    friend struct ZEPServicesProxyFactory;
};
