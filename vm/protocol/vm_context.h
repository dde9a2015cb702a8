// The call interface of the VM: what call stubs, property stubs and the implementations
// behind them use to read arguments and hand results back, and the records through which
// the VM passes it. The VM implements IVMContext and the module calls it, so the slot order
// is binding; slots the module never calls are placeholders that keep the numbers.
#pragma once

#include <cstdint>

#include "vm/protocol/vm_value_layout.h"

// Stubs reach the VM through these declarations: a call stub gets an STCallContext, takes the
// interface pointer and the call handle from it, reads arguments by position counted from 1, and
// hands its answer back under the same handle. Method and property stubs get an STPropertyContext
// instead, and pass that record itself back with their result. Both result operations take an
// untyped address plus a type code, so the two must agree, because the compiler cannot check the
// pair. Calls are dispatched by position in the virtual table, which makes declaration order part
// of the contract.
class CXError;
// Declared ahead because both records below hold a pointer to the interface before its definition,
// and the interface in turn takes one of the records as a parameter.
class IVMContext;

// Given to every call stub. Every IVMContext operation of the call takes the call handle.
struct STCallContext {
    // The interface comes first here but after the VM's words in STPropertyContext, so a pointer
    // to one record must never be cast to the other.
    IVMContext* pContext;
    // These words are not interpreted here, but they hold the call handle at its offset: with
    // 8-byte pointers they fill bytes 8 to 19 and the handle sits at 20. Removing or resizing them
    // would make the stub read the wrong handle.
    int32_t anVMWords[3];
    // Identifies the call in slots 128, 132, 133 and 211. Pass it on unchanged, and mind its
    // place: it is the second parameter of the argument readers but the first of nSetResult, and
    // as both are plain integers a swap compiles silently.
    int32_t nCallHandle;
};

// Given to method and property stubs: results go through pContext (slot 181).
struct STPropertyContext {
    // Two 32-bit words put the pointer after them at byte 8, whether pointers take 4 or 8 bytes.
    int32_t anVMWords[2];
    // There is no call handle in this record. The result operation is called on this pointer with
    // the address of the whole record as its first argument.
    IVMContext* pContext;
};

// A slot's number is its index in the virtual table, so with 8-byte pointers slot 67 is found at
// byte 536 and slot 181 at byte 1448. Adding, removing or moving one virtual function shifts every
// later slot, and calls would then land in another VM function with the wrong arguments. To use a
// further slot, replace the placeholder of that number in place.
class IVMContext {
public:
    // Slots 0 to 66. Placeholders have empty bodies instead of being pure, so a class that
    // implements the interface has to define just the seven named operations.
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
    virtual void Reserved15() {}
    virtual void Reserved16() {}
    virtual void Reserved17() {}
    virtual void Reserved18() {}
    virtual void Reserved19() {}
    virtual void Reserved20() {}
    virtual void Reserved21() {}
    virtual void Reserved22() {}
    virtual void Reserved23() {}
    virtual void Reserved24() {}
    virtual void Reserved25() {}
    virtual void Reserved26() {}
    virtual void Reserved27() {}
    virtual void Reserved28() {}
    virtual void Reserved29() {}
    virtual void Reserved30() {}
    virtual void Reserved31() {}
    virtual void Reserved32() {}
    virtual void Reserved33() {}
    virtual void Reserved34() {}
    virtual void Reserved35() {}
    virtual void Reserved36() {}
    virtual void Reserved37() {}
    virtual void Reserved38() {}
    virtual void Reserved39() {}
    virtual void Reserved40() {}
    virtual void Reserved41() {}
    virtual void Reserved42() {}
    virtual void Reserved43() {}
    virtual void Reserved44() {}
    virtual void Reserved45() {}
    virtual void Reserved46() {}
    virtual void Reserved47() {}
    virtual void Reserved48() {}
    virtual void Reserved49() {}
    virtual void Reserved50() {}
    virtual void Reserved51() {}
    virtual void Reserved52() {}
    virtual void Reserved53() {}
    virtual void Reserved54() {}
    virtual void Reserved55() {}
    virtual void Reserved56() {}
    virtual void Reserved57() {}
    virtual void Reserved58() {}
    virtual void Reserved59() {}
    virtual void Reserved60() {}
    virtual void Reserved61() {}
    virtual void Reserved62() {}
    virtual void Reserved63() {}
    virtual void Reserved64() {}
    virtual void Reserved65() {}
    virtual void Reserved66() {}
    // 67: a report of the VM's (1, 676, 0, count, error) in the one form the module uses.
    virtual int32_t nReport(int32_t a, int32_t code, int32_t c, int32_t count, CXError* error) = 0;
    // Slots 68 to 127, sixty entries between the report and the first argument reader.
    virtual void Reserved68() {}
    virtual void Reserved69() {}
    virtual void Reserved70() {}
    virtual void Reserved71() {}
    virtual void Reserved72() {}
    virtual void Reserved73() {}
    virtual void Reserved74() {}
    virtual void Reserved75() {}
    virtual void Reserved76() {}
    virtual void Reserved77() {}
    virtual void Reserved78() {}
    virtual void Reserved79() {}
    virtual void Reserved80() {}
    virtual void Reserved81() {}
    virtual void Reserved82() {}
    virtual void Reserved83() {}
    virtual void Reserved84() {}
    virtual void Reserved85() {}
    virtual void Reserved86() {}
    virtual void Reserved87() {}
    virtual void Reserved88() {}
    virtual void Reserved89() {}
    virtual void Reserved90() {}
    virtual void Reserved91() {}
    virtual void Reserved92() {}
    virtual void Reserved93() {}
    virtual void Reserved94() {}
    virtual void Reserved95() {}
    virtual void Reserved96() {}
    virtual void Reserved97() {}
    virtual void Reserved98() {}
    virtual void Reserved99() {}
    virtual void Reserved100() {}
    virtual void Reserved101() {}
    virtual void Reserved102() {}
    virtual void Reserved103() {}
    virtual void Reserved104() {}
    virtual void Reserved105() {}
    virtual void Reserved106() {}
    virtual void Reserved107() {}
    virtual void Reserved108() {}
    virtual void Reserved109() {}
    virtual void Reserved110() {}
    virtual void Reserved111() {}
    virtual void Reserved112() {}
    virtual void Reserved113() {}
    virtual void Reserved114() {}
    virtual void Reserved115() {}
    virtual void Reserved116() {}
    virtual void Reserved117() {}
    virtual void Reserved118() {}
    virtual void Reserved119() {}
    virtual void Reserved120() {}
    virtual void Reserved121() {}
    virtual void Reserved122() {}
    virtual void Reserved123() {}
    virtual void Reserved124() {}
    virtual void Reserved125() {}
    virtual void Reserved126() {}
    virtual void Reserved127() {}
    // 128: reads argument `position` (from 1) of the call into *out; non-zero on success.
    virtual int32_t bReadArgument(int32_t position, int32_t callHandle, STVMValueRecord* out,
                                  CXError* error) = 0;
    // Slots 129 to 131. The signature of a placeholder says nothing about the VM function at that
    // position, so none of them may be called through this declaration.
    virtual void Reserved129() {}
    virtual void Reserved130() {}
    virtual void Reserved131() {}
    // 132: (1, call handle, this context) in the one form the module uses.
    virtual int32_t nSlot132(int32_t a, int32_t callHandle, IVMContext* context) = 0;
    // 133: the function's result: the value at `value`, of EVMType `type`.
    virtual int32_t nSetResult(int32_t callHandle, const void* value, int32_t type) = 0;
    // Slots 134 to 180, between the result of a function and the result of a property or method.
    virtual void Reserved134() {}
    virtual void Reserved135() {}
    virtual void Reserved136() {}
    virtual void Reserved137() {}
    virtual void Reserved138() {}
    virtual void Reserved139() {}
    virtual void Reserved140() {}
    virtual void Reserved141() {}
    virtual void Reserved142() {}
    virtual void Reserved143() {}
    virtual void Reserved144() {}
    virtual void Reserved145() {}
    virtual void Reserved146() {}
    virtual void Reserved147() {}
    virtual void Reserved148() {}
    virtual void Reserved149() {}
    virtual void Reserved150() {}
    virtual void Reserved151() {}
    virtual void Reserved152() {}
    virtual void Reserved153() {}
    virtual void Reserved154() {}
    virtual void Reserved155() {}
    virtual void Reserved156() {}
    virtual void Reserved157() {}
    virtual void Reserved158() {}
    virtual void Reserved159() {}
    virtual void Reserved160() {}
    virtual void Reserved161() {}
    virtual void Reserved162() {}
    virtual void Reserved163() {}
    virtual void Reserved164() {}
    virtual void Reserved165() {}
    virtual void Reserved166() {}
    virtual void Reserved167() {}
    virtual void Reserved168() {}
    virtual void Reserved169() {}
    virtual void Reserved170() {}
    virtual void Reserved171() {}
    virtual void Reserved172() {}
    virtual void Reserved173() {}
    virtual void Reserved174() {}
    virtual void Reserved175() {}
    virtual void Reserved176() {}
    virtual void Reserved177() {}
    virtual void Reserved178() {}
    virtual void Reserved179() {}
    virtual void Reserved180() {}
    // 181: a property's or method's result, likewise. For EVMType 111 the VM takes over the
    // reference that comes with the IVMObject.
    virtual int32_t nSetPropertyResult(STPropertyContext* context, const void* value,
                                       int32_t type) = 0;
    // Slots 182 to 195, fourteen entries that keep pNewArray at 196.
    virtual void Reserved182() {}
    virtual void Reserved183() {}
    virtual void Reserved184() {}
    virtual void Reserved185() {}
    virtual void Reserved186() {}
    virtual void Reserved187() {}
    virtual void Reserved188() {}
    virtual void Reserved189() {}
    virtual void Reserved190() {}
    virtual void Reserved191() {}
    virtual void Reserved192() {}
    virtual void Reserved193() {}
    virtual void Reserved194() {}
    virtual void Reserved195() {}
    // 196: a new VM array (kind 1).
    virtual void* pNewArray(int32_t kind) = 0;
    // Slots 197 to 210, fourteen entries that keep the second argument reader at 211, the last
    // slot declared.
    virtual void Reserved197() {}
    virtual void Reserved198() {}
    virtual void Reserved199() {}
    virtual void Reserved200() {}
    virtual void Reserved201() {}
    virtual void Reserved202() {}
    virtual void Reserved203() {}
    virtual void Reserved204() {}
    virtual void Reserved205() {}
    virtual void Reserved206() {}
    virtual void Reserved207() {}
    virtual void Reserved208() {}
    virtual void Reserved209() {}
    virtual void Reserved210() {}
    // 211: as 128, objects included.
    virtual int32_t bReadArgumentEx(int32_t position, int32_t callHandle, STVMValueRecord* out,
                                    CXError* error) = 0;

protected:
    // Protected and not virtual: the module cannot delete the VM's object through this pointer,
    // and the destructor takes no entry in the table. A virtual one would add to the table and
    // break the numbering if declared before the slots.
    ~IVMContext() = default;
};
