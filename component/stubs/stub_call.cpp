/*
 * Walks the arguments of one VM call in the order of its overload's shape and passes the result
 * back. Typed reads go through pTake, which checks the next letter and its storage before moving
 * the cursor, while the optional readers look at the letter first and leave the cursor alone when
 * it does not fit. The constructor used decides where results go: the call context or the property
 * context. The VM's reply to a result is kept for nGetAnswer.
 */
#include "component/stubs/stub_call.h"

#include <cstring>
#include <stdexcept>

#include "component/drawing_composante.h"
#include "draw/model/colour.h"
#include "vm/colour_holder.h"
#include "vm/colour_packing.h"
#include "vm/couleur_type.h"
#include "vm/fond_type.h"
#include "vm/protocol/cadre_record.h"
#include "vm/protocol/vm_context.h"
#include "vm/vm_value.h"

namespace qx::vm::stubs {

// The object and property context stay null, which sends results to nSetResult. The shape is held
// by reference and must outlive this object.
CStubCall::CStubCall(CDrawingComposante& instance, STCallContext* context, void** args,
                     const STStubShape& shape)
    : m_pInstance(&instance),
      m_pCallContext(context),
      m_pError(instance.pGetError()),
      m_ppArgs(args),
      m_shape(shape) {}

// There is no instance here, so rInstance throws, and so does pDestinationOrCurrent when the next
// argument is not a D.
CStubCall::CStubCall(CZEPObject* object, void** args, STPropertyContext* context, CXError* error,
                     const STStubShape& shape)
    : m_pObject(object),
      m_pPropertyContext(context),
      m_pError(error),
      m_ppArgs(args),
      m_shape(shape) {}

CDrawingComposante& CStubCall::rInstance() const {
    if (m_pInstance == nullptr) throw std::logic_error("a method stub has no instance");
    return *m_pInstance;
}

IVMContext* CStubCall::pGetVMContext() const {
    if (m_pCallContext != nullptr) return m_pCallContext->pContext;
    if (m_pPropertyContext != nullptr) return m_pPropertyContext->pContext;
    return nullptr;
}

void** CStubCall::pTake(const char* letters) {
    // bDone must be tested first: at the end cPeek gives a zero character, and strchr would find
    // that in any string, at its terminator.
    if (bDone() || std::strchr(letters, cPeek()) == nullptr)
        throw std::logic_error("argument read against the overload's shape");
    if (m_ppArgs == nullptr || m_ppArgs[m_nNext] == nullptr)
        throw std::logic_error("argument without storage");
    // The cursor moves only after both checks pass, so a failed read leaves it where it was.
    return &m_ppArgs[m_nNext++];
}

namespace {

template <class T>
T Stored(void** slot) {
    // Copying the bytes avoids assuming that the untyped storage is aligned for T or holds a T
    // object.
    T value;
    std::memcpy(&value, *slot, sizeof(T));
    return value;
}

}  // namespace

int32_t CStubCall::nInt() {
    return Stored<int32_t>(pTake("ib"));
}

int32_t CStubCall::nIntOr(int32_t fallback) {
    return bAt('i') || bAt('b') ? nInt() : fallback;
}

bool CStubCall::bBoolOr(bool fallback) {
    return bAt('i') || bAt('b') ? nInt() != 0 : fallback;
}

double CStubCall::dReal() {
    return Stored<double>(pTake("r"));
}

double CStubCall::dRealOr(double fallback) {
    return bAt('r') ? dReal() : fallback;
}

intptr_t CStubCall::nAddress() {
    return Stored<intptr_t>(pTake("h"));
}

LPCWSTR CStubCall::pText() {
    return Stored<LPCWSTR>(pTake("tnm"));
}

CXBlob CStubCall::Buffer() {
    CXBlob blob;
    blob.ShareBuffer(Stored<void*>(pTake("u")));
    return blob;
}

CVMValue* CStubCall::pValue() {
    // The storage is the value record itself, not a pointer to one, so it is cast without being
    // dereferenced again.
    return CVMValue::pFromRecord(static_cast<STVMValueRecord*>(*pTake("v")));
}

void* CStubCall::pObjectPointer() {
    return Stored<void*>(pTake("aAoPNTw"));
}

const void* CStubCall::pFontValue() {
    return *pTake("f");
}

const STVMPoint* CStubCall::pPoint() {
    // Points into the argument storage, as pRect and pFontValue do, so nothing is copied.
    return static_cast<const STVMPoint*>(*pTake("p"));
}

const STVMRect* CStubCall::pRect() {
    return static_cast<const STVMRect*>(*pTake("R"));
}

IZEPImage* CStubCall::pDestination() {
    return Stored<IZEPImage*>(pTake("D"));
}

IZEPImage* CStubCall::pDestinationOrCurrent() {
    // A D argument that holds null gives null; the current destination stands in only for an
    // absent one.
    return bAt('D') ? pDestination() : rInstance().pGetTarget();
}

CZEPCouleur* CStubCall::pCouleur() {
    auto* object = Stored<CZEPObject*>(pTake("C"));
    return object != nullptr ? static_cast<CZEPCouleur*>(object) : nullptr;
}

CZEPFond* CStubCall::pFond() {
    auto* object = Stored<CZEPColourHolder*>(pTake("F"));
    return object != nullptr ? static_cast<CZEPFond*>(object) : nullptr;
}

const STCadre* CStubCall::pCadre() {
    return pCadreRecordAt(Stored<void*>(pTake("K")));
}

void CStubCall::Skip() {
    pTake("irbhtnmuvoaApRDICFKPNTfw-");
}

// The result may point at out, so out must live as long as the result is used. Null means that the
// next argument is no colour, in which case the cursor does not move, or that pPackColour gave
// null.
const PackedColour* CStubCall::pColourOr(PackedColour* out) {
    if (bAt('C')) return pPackColour(out, kColourNotGiven, pCouleur());
    if (bAt('i')) return pPackColour(out, static_cast<uint32_t>(nInt()), nullptr);
    return nullptr;
}

void CStubCall::SetWordResult(int32_t value, EVMType type) {
    IVMContext* const context = pGetVMContext();
    if (context == nullptr) return;
    if (m_pCallContext != nullptr)
        m_nAnswer = context->nSetResult(m_pCallContext->nCallHandle, &value, type);
    else
        m_nAnswer = context->nSetPropertyResult(m_pPropertyContext, &value, type);
}

void CStubCall::SetObjectResult(IVMObject* object) {
    IVMContext* const context = pGetVMContext();
    if (context == nullptr) {
        // With no context to take the reference over, it is released here so that the object does
        // not leak.
        if (object != nullptr) object->Release();
        return;
    }
    if (m_pCallContext != nullptr)
        m_nAnswer = context->nSetResult(m_pCallContext->nCallHandle, &object, kVMObject);
    else
        m_nAnswer = context->nSetPropertyResult(m_pPropertyContext, &object, kVMObject);
}

void CStubCall::SetValueResult(CVMValue& value) {
    IVMContext* const context = pGetVMContext();
    // A method stub's call has no call context, so a value result is dropped there and the answer
    // stays 0.
    if (context == nullptr || m_pCallContext == nullptr) return;
    m_nAnswer = context->nSetResult(m_pCallContext->nCallHandle, value.pGetRecord(), kVMValue);
}

}  // namespace qx::vm::stubs
