// The property stubs and members of the Image type. Getters hand their value to the VM through
// the property context; a getter that fails reports its error and delivers -1 (numbers) or 0
// (booleans).
#include <cstring>

#include "component/image_type/image_type_hooks.h"
#include "component/image_type/zep_image_type.h"
#include "foundation/data_source.h"
#include "vm/property_stubs.h"
#include "vm/vm_value.h"

namespace {

using qx::vm::props::nHandOver;

// Booleans and 32-bit integers share this path, both as one 32-bit word; `type` alone tells them
// apart. The address handed on is that of the parameter, valid only during the call.
int32_t nHandOverWord(STPropertyContext* context, int32_t value, EVMType type) {
    return nHandOver(context, &value, type);
}

// `argument` points to a pointer to the value. If either pointer is null, `out` keeps what it held
// and the setters leave the image alone, still answering 0. The copy is bytewise, so the value
// needs no particular alignment.
template <class T>
bool bReadArgument(void** argument, T* out) {
    if (argument == nullptr || *argument == nullptr) return false;
    std::memcpy(out, *argument, sizeof(T));
    return true;
}

CZEPImage* pImage(CZEPObject* object) {
    return pImageOfObject(object);
}

}  // namespace

int32_t ImageGetHasContent(CZEPObject* object, STPropertyContext* context, CXError*) {
    return nHandOverWord(context, pImage(object)->bHasContent() ? 1 : 0, kVMBoolean);
}

int32_t ImageGetHeight(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return nHandOverWord(context, pImage(object)->nGetPictureHeight(error), kVMInt32);
}

int32_t ImageSetHeight(CZEPObject* object, void** argument, STPropertyContext*, CXError* error) {
    int32_t height = 0;
    // The number is not checked here: zero or a negative height reaches SetRequestedHeight as
    // given, and a failure shows only in `error`, since the stub answers 0 either way.
    if (bReadArgument(argument, &height)) pImage(object)->SetRequestedHeight(height, error);
    return 0;
}

int32_t ImageGetWidth(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return nHandOverWord(context, pImage(object)->nGetPictureWidth(error), kVMInt32);
}

int32_t ImageSetWidth(CZEPObject* object, void** argument, STPropertyContext*, CXError* error) {
    int32_t width = 0;
    if (bReadArgument(argument, &width)) pImage(object)->SetRequestedWidth(width, error);
    return 0;
}

int32_t ImageGetBitsPerPixel(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return nHandOverWord(context, pImage(object)->nGetBitsPerPixel(error), kVMInt32);
}

int32_t ImageGetHasAlpha(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return nHandOverWord(context, pImage(object)->bHasAlpha(error) ? 1 : 0, kVMBoolean);
}

int32_t ImageGetSource(CZEPObject* object, STPropertyContext* context, CXError*) {
    CQXUnknown* source = pImage(object)->pNewDataSource();
    if (context == nullptr || context->pContext == nullptr) {
        // Nobody can take the new data source without a context, so its reference is dropped here.
        // On the normal path the stub does not release it after handing it on.
        if (source != nullptr) source->Release();
        return 0;
    }
    return context->pContext->nSetPropertyResult(context, &source, kVMFrameworkObject);
}

int32_t ImageSetSource(CZEPObject* object, void** argument, STPropertyContext*, CXError* error) {
    CQXUnknown* given = nullptr;
    if (!bReadArgument(argument, &given)) return 0;
    // The cast gives null both for a null value and for an object that is not a CXDataSource, so
    // LoadFromDataSource has to be ready for null.
    pImage(object)->LoadFromDataSource(dynamic_cast<CXDataSource*>(given), error);
    return 0;
}

int32_t ImageGetBackground(CZEPObject* object, STPropertyContext* context, CXError*) {
    CZEPCouleur* colour = pImage(object)->pGetBackgroundAddRef();
    IVMObject* vmObject = colour != nullptr ? colour->pGetVMObject() : nullptr;
    if (context == nullptr || context->pContext == nullptr) {
        // The reference added by pGetBackgroundAddRef is given back through the colour's VM
        // object; the stub keeps no other pointer that needs a release.
        if (vmObject != nullptr) vmObject->Release();
        return 0;
    }
    return context->pContext->nSetPropertyResult(context, &vmObject, kVMObject);
}

int32_t ImageGetScale(CZEPObject* object, STPropertyContext* context, CXError*) {
    const double scale = pImage(object)->dGetImageScale();
    // The scale is an 8-byte real, so it goes to nHandOver directly and not through the 32-bit
    // word helper.
    return nHandOver(context, &scale, kVMReal8);
}

int32_t ImageSetScale(CZEPObject* object, void** argument, STPropertyContext*, CXError*) {
    double scale = 0.0;
    if (bReadArgument(argument, &scale)) pImage(object)->SetImageScale(scale);
    return 0;
}

// Members hand out the image's other interfaces where the VM expects an object interface:
// their first slots (AddRef, Release) are those of every VM object.
IVMObject* pImagePixelsMember(CZEPObject* object) {
    // A reinterpret_cast leaves the address as it is, so the caller gets the pixel interface
    // itself, along with the reference just added.
    return reinterpret_cast<IVMObject*>(pImage(object)->pGetPixelsAddRef());
}

IVMObject* pImageValuesMember(CZEPObject* object) {
    return reinterpret_cast<IVMObject*>(pImage(object)->pGetIndexedAddRef());
}
