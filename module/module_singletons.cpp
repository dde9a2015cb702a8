/*
 * Creates two runtime component objects on first request and holds them until the module stops.
 * Both getters share one helper that works on a reference to the holding pointer, under the module
 * lock. The PDF object is also offered to the PDF code through a source function registered during
 * static initialisation.
 */
#include "module/module_singletons.h"

#include "foundation/module_def.h"
#include "foundation/vm_links.h"
#include "image/pictures/picture_proxy.h"
#include "svg/svg_colour_substitution.h"
#include "svg/svg_keyword_tables.h"
#include "vm/module_lock.h"
#include "vm/protocol/pdf_component.h"
#include "vm/protocol/vm_services.h"

namespace {

// The runtime's component objects share the proxy protocol: slot 6 releases them.
IComposanteProxy* gpFactoryPIC = nullptr;
IComposanteProxy* gpPDFUtils = nullptr;

struct STComposanteObjectRequest {
    int32_t nCode;
    int32_t nKind;
    int32_t nA;
    int32_t nB;
    LPCWSTR pszName;
};

constexpr STComposanteObjectRequest kFactoryPICRequest{1, 78, 0, 1, u"FactoryPIC"};
constexpr STComposanteObjectRequest kPDFUtilsRequest{2, 37, 1, 1, u"PDFUtils"};

IComposanteProxy* pGetComposanteObject(IComposanteProxy*& held,
                                       const STComposanteObjectRequest& request) {
    CModuleLock lock;
    // A failed creation leaves null behind, so the next request tries again; so does one made
    // before the VM services are linked.
    if (held == nullptr && gpVMServices != nullptr) {
        held = static_cast<IComposanteProxy*>(
            gpVMServices->pCreateComposanteObject(request.nCode, request.nKind, request.nA,
                                                  request.nB, request.pszName, kModuleNumber, 0));
    }
    return held;
}

void ReleaseComposanteObject(IComposanteProxy*& held) {
    IComposanteProxy* const object = held;
    // Cleared before Release, so a call that comes back here during it finds no dying object.
    held = nullptr;
    if (object != nullptr) object->Release();
}

}  // namespace

IComposanteProxy* pGetFactoryPIC() {
    return pGetComposanteObject(gpFactoryPIC, kFactoryPICRequest);
}

IComposanteProxy* pGetPDFUtils() {
    return pGetComposanteObject(gpPDFUtils, kPDFUtilsRequest);
}

namespace {

// The component object answers the PDF protocol behind its proxy protocol.
IPdfUtils* pHeldPdfUtils() {
    return static_cast<IPdfUtils*>(pGetPDFUtils());
}

}  // namespace

// Named for the linker (qx_module's link options keep this unit wherever the layer is linked).
extern "C" const bool gbPdfUtilsSourceRegistered;
// The comma expression registers the function and then yields true. Only its address is passed, so
// no component is created at load.
extern "C" const bool gbPdfUtilsSourceRegistered = (RegisterPdfUtilsSource(&pHeldPdfUtils), true);

void ReleaseModuleSingletons() {
    CModuleLock lock;
    // ModuleLoad also registers this and the next clean-up for unload, so both can run twice.
    DeleteGlobalSvgColorSubstitution();
    DeleteSvgKeywordTables();
    ReleaseComposanteObject(gpFactoryPIC);
    ReleaseComposanteObject(gpPDFUtils);
}
