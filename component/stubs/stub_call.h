// CStubCall: one VM call as a call or method stub sees it. It reads the arguments in the
// order of the overload's shape, each in the form its declared type gives (see
// vm/protocol/stub_arguments.h), lets a reader take an optional argument or its default, and
// hands the result back to the VM. A read that does not match the shape is a fault of the
// stub, not of the caller: it throws std::logic_error, which the stub entry reports.
#pragma once

#include <cstddef>
#include <cstdint>

#include "component/stubs/stub_shape.h"
#include "foundation/xblob.h"
#include "platform/win32/types.h"

class CDrawingComposante;
class CVMValue;
class CXError;
class CZEPCouleur;
class CZEPFond;
class CZEPObject;
class IVMContext;
class IVMObject;
class IZEPImage;
struct PackedColour;
struct STCadre;
struct STCallContext;
struct STPropertyContext;
struct STVMPoint;
struct STVMRect;

namespace qx::vm::stubs {

class CStubCall {
public:
    // A call stub's call: results go to IVMContext slot 133 of the call.
    CStubCall(CDrawingComposante& instance, STCallContext* context, void** args,
              const STStubShape& shape);
    // A method stub's call: the object apart, results to slot 181 of the property context.
    CStubCall(CZEPObject* object, void** args, STPropertyContext* context, CXError* error,
              const STStubShape& shape);

    const STStubShape& rShape() const { return m_shape; }
    CDrawingComposante& rInstance() const;
    CZEPObject* pGetObject() const { return m_pObject; }
    CXError* pGetError() const { return m_pError; }
    IVMContext* pGetVMContext() const;
    STCallContext* pGetCallContext() const { return m_pCallContext; }

    // ---- The cursor.
    char cPeek() const { return bDone() ? '\0' : m_shape.acLetters[m_nNext]; }
    bool bAt(char letter) const { return cPeek() == letter; }
    bool bDone() const { return m_nNext >= m_shape.nCount; }
    // The 1-based position in the VM call of the next argument.
    int32_t nNextPosition() const { return static_cast<int32_t>(m_nNext) + 1; }

    // ---- Reads: each takes the next argument, which must have the letter(s) named.
    int32_t nInt();  // i or b
    int32_t nIntOr(int32_t fallback);
    bool bBoolOr(bool fallback);  // b or i
    double dReal();               // r
    double dRealOr(double fallback);
    intptr_t nAddress();        // h
    LPCWSTR pText();            // t, n or m
    CXBlob Buffer();            // u
    CVMValue* pValue();         // v
    void* pObjectPointer();     // a, A, o, P, N, T, w: what the storage holds
    const void* pFontValue();   // f
    const STVMPoint* pPoint();  // p
    const STVMRect* pRect();    // R
    IZEPImage* pDestination();  // D
    // D when the next argument is one, else the instance's current destination.
    IZEPImage* pDestinationOrCurrent();
    CZEPCouleur* pCouleur();  // C
    CZEPFond* pFond();        // F
    const STCadre* pCadre();  // K
    void Skip();              // any letter (the EVMType 66 argument)
    // i or C as a packed colour (null when absent or not given).
    const PackedColour* pColourOr(PackedColour* out);
    bool bAtColour() const { return bAt('i') || bAt('C'); }

    // ---- Results (nothing without a context).
    void SetWordResult(int32_t value, EVMType type);
    void SetObjectResult(IVMObject* object);  // EVMType 111; the VM takes the reference
    void SetValueResult(CVMValue& value);     // EVMType 31
    int32_t nGetAnswer() const { return m_nAnswer; }

private:
    void** pTake(const char* letters);

    CDrawingComposante* m_pInstance = nullptr;
    STCallContext* m_pCallContext = nullptr;
    CZEPObject* m_pObject = nullptr;
    STPropertyContext* m_pPropertyContext = nullptr;
    CXError* m_pError = nullptr;
    void** m_ppArgs;
    const STStubShape& m_shape;
    size_t m_nNext = 0;
    int32_t m_nAnswer = 0;
};

}  // namespace qx::vm::stubs
