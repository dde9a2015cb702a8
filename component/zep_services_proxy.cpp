/*
 * Creates and frees the service proxies, and passes a vanishing destination on to the drawing
 * instances.
 */
#include "component/zep_services_proxy.h"

#include <memory>

#include "component/drawing_composante.h"
#include "draw/draw_services_impl.h"
#include "foundation/module_def.h"
#include "image/library/external_image_libraries.h"

// The proxy's destructor is private, so deletion has to go through this friend.
struct ZEPServicesProxyFactory {
    static CZEPServicesProxy* pNew() { return new CZEPServicesProxy(); }
    static void Delete(CZEPServicesProxy* proxy) { delete proxy; }
};

int32_t CZEPServicesProxy::nGetComposante() {
    return kModuleNumber;
}

void CZEPServicesProxy::Release() {
    // The proxy no longer exists after this line.
    ZEPServicesProxyFactory::Delete(this);
}

void CZEPServicesProxy::DetachDrawTarget(IZEPImage* destination) {
    if (destination != nullptr) CDrawingComposante::DetachTargetEverywhere(destination);
}

IZEPImage* CZEPServicesProxy::pCreateImage(IVMObject* owner, CPicture* /*picture*/) {
    if (owner == nullptr) return nullptr;
    return nullptr;
}

IComposanteProxy* pNewZEPServicesProxy() {
    return ZEPServicesProxyFactory::pNew();
}

IComposanteProxy* pNewDrawServicesProxy(CImageLibrary* owner) {
    // Ownership passes to the caller as a raw pointer.
    return std::make_unique<CDrawServices>(owner).release();
}
