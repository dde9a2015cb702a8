// The property stubs of Couleur, Coin, Dégradé, Fond and Trait, one function each, defined
// here so that the descriptor tables, which test them in constant expressions, see their
// definitions.
#pragma once

#include <cstdint>

#include "vm/coin_type.h"
#include "vm/couleur_type.h"
#include "vm/degrade_type.h"
#include "vm/fond_type.h"
#include "vm/property_stubs.h"
#include "vm/trait_type.h"

namespace qx::vm::props {

// ---- Couleur ----

inline int32_t CouleurGetRed(CZEPObject* object, STPropertyContext* context, CXError* error) {
    // The slot's answer sits in a local inside PlainGetter and the VM gets its address with
    // kVMInt32, so the slot must answer a 32-bit integer. The slot runs before the context is
    // checked: with a null context the value is read, dropped, and 0 returned.
    return PlainGetter<CZEPCouleur, &IZEPCouleur::nGetRed, kVMInt32>(object, context, error);
}

// Four bytes are copied from *argument and passed to SetRed after the context and error. A null
// `argument` or null *argument leaves the slot uncalled. The answer is 0 either way, so it does
// not tell whether a value was set.
inline int32_t CouleurSetRed(CZEPObject* object, void** argument, STPropertyContext* context,
                             CXError* error) {
    return PlainSetter<CZEPCouleur, &IZEPCouleur::SetRed, int32_t>(object, argument, context,
                                                                   error);
}

inline int32_t CouleurGetGreen(CZEPObject* object, STPropertyContext* context, CXError* error) {
    // The downcast from CZEPObject to CZEPCouleur is a static_cast with no check at run time; an
    // object of another type here would be undefined behaviour.
    return PlainGetter<CZEPCouleur, &IZEPCouleur::nGetGreen, kVMInt32>(object, context, error);
}

inline int32_t CouleurSetGreen(CZEPObject* object, void** argument, STPropertyContext* context,
                               CXError* error) {
    // int32_t is spelled out, not deduced from SetGreen: it fixes how many bytes are read at
    // *argument, so it must agree with the type word in the property's descriptor.
    return PlainSetter<CZEPCouleur, &IZEPCouleur::SetGreen, int32_t>(object, argument, context,
                                                                     error);
}

inline int32_t CouleurGetBlue(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return PlainGetter<CZEPCouleur, &IZEPCouleur::nGetBlue, kVMInt32>(object, context, error);
}

inline int32_t CouleurSetBlue(CZEPObject* object, void** argument, STPropertyContext* context,
                              CXError* error) {
    return PlainSetter<CZEPCouleur, &IZEPCouleur::SetBlue, int32_t>(object, argument, context,
                                                                    error);
}

inline int32_t CouleurGetOpacity(CZEPObject* object, STPropertyContext* context, CXError* error) {
    // Opacity is the alpha slot's answer, handed over without scaling: 255 from nGetAlpha reaches
    // the VM as 255.
    return PlainGetter<CZEPCouleur, &IZEPCouleur::nGetAlpha, kVMInt32>(object, context, error);
}

inline int32_t CouleurSetOpacity(CZEPObject* object, void** argument, STPropertyContext* context,
                                 CXError* error) {
    // The stub checks no range: -1 or 300 arrives at SetAlpha as it was given.
    return PlainSetter<CZEPCouleur, &IZEPCouleur::SetAlpha, int32_t>(object, argument, context,
                                                                     error);
}

inline int32_t CouleurGetHue(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return PlainGetter<CZEPCouleur, &IZEPCouleur::nGetHue, kVMInt32>(object, context, error);
}

inline int32_t CouleurSetHue(CZEPObject* object, void** argument, STPropertyContext* context,
                             CXError* error) {
    return PlainSetter<CZEPCouleur, &IZEPCouleur::SetHue, int32_t>(object, argument, context,
                                                                   error);
}

inline int32_t CouleurGetSaturation(CZEPObject* object, STPropertyContext* context,
                                    CXError* error) {
    // CallGetter decides at compile time whether nGetSaturation takes (context, error) or nothing,
    // so either signature works without an edit here.
    return PlainGetter<CZEPCouleur, &IZEPCouleur::nGetSaturation, kVMInt32>(object, context, error);
}

inline int32_t CouleurSetSaturation(CZEPObject* object, void** argument, STPropertyContext* context,
                                    CXError* error) {
    // Setter slots have no such choice: they are invoked with (context, error, value), and a slot
    // of another form does not compile.
    return PlainSetter<CZEPCouleur, &IZEPCouleur::SetSaturation, int32_t>(object, argument, context,
                                                                          error);
}

inline int32_t CouleurGetLightness(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return PlainGetter<CZEPCouleur, &IZEPCouleur::nGetLightness, kVMInt32>(object, context, error);
}

inline int32_t CouleurSetLightness(CZEPObject* object, void** argument, STPropertyContext* context,
                                   CXError* error) {
    return PlainSetter<CZEPCouleur, &IZEPCouleur::SetLightness, int32_t>(object, argument, context,
                                                                         error);
}

inline int32_t CouleurGetColour(CZEPObject* object, STPropertyContext* context, CXError* error) {
    // The colour travels as one signed word. A word with its top bit set, such as 0x80000000,
    // shows as -2147483648 when taken as a number, but its bits are unchanged.
    return PlainGetter<CZEPCouleur, &IZEPCouleur::nGetColour, kVMInt32>(object, context, error);
}

inline int32_t CouleurSetColour(CZEPObject* object, void** argument, STPropertyContext* context,
                                CXError* error) {
    return PlainSetter<CZEPCouleur, &IZEPCouleur::SetColour, int32_t>(object, argument, context,
                                                                      error);
}

// ---- Trait ----

inline int32_t TraitGetStyle(CZEPObject* object, STPropertyContext* context, CXError* error) {
    // The slot belongs to IZEPTrait while the cast goes to CZEPTrait; std::invoke reaches it
    // through the base, so IZEPTrait must stay an accessible base of CZEPTrait.
    return PlainGetter<CZEPTrait, &IZEPTrait::nGetStyle, kVMInt32>(object, context, error);
}

inline int32_t TraitSetStyle(CZEPObject* object, void** argument, STPropertyContext* context,
                             CXError* error) {
    return PlainSetter<CZEPTrait, &IZEPTrait::SetStyle, int32_t>(object, argument, context, error);
}

inline int32_t TraitGetThickness(CZEPObject* object, STPropertyContext* context, CXError* error) {
    // A double must be paired with kVMReal8. The VM gets only an address and a type, so kVMInt32
    // here would describe four of the eight bytes of 1.5.
    return PlainGetter<CZEPTrait, &IZEPTrait::dGetThickness, kVMReal8>(object, context, error);
}

inline int32_t TraitSetThickness(CZEPObject* object, void** argument, STPropertyContext* context,
                                 CXError* error) {
    // Eight bytes are read at *argument, so the VM must supply a double, not a 32-bit word. The
    // copy by memcpy puts no alignment demand on that address.
    return PlainSetter<CZEPTrait, &IZEPTrait::SetThickness, double>(object, argument, context,
                                                                    error);
}

inline int32_t TraitGetColour(CZEPObject* object, STPropertyContext* context, CXError* error) {
    // The slot adds a reference to the colour object, and that reference passes to the VM with its
    // IVMObject. Without a context to receive it, ObjectGetter releases it again, so the count
    // stays balanced.
    return ObjectGetter<CZEPTrait, &CZEPColourHolder::pGetCouleurAddRef>(object, context, error);
}

// ---- Coin ----

inline int32_t CoinGetWidth(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return PlainGetter<CZEPCoin, &IZEPCoin::dGetWidth, kVMReal8>(object, context, error);
}

inline int32_t CoinSetWidth(CZEPObject* object, void** argument, STPropertyContext* context,
                            CXError* error) {
    // The double is passed on unrounded: a width of 2.5 reaches SetWidth as 2.5.
    return PlainSetter<CZEPCoin, &IZEPCoin::SetWidth, double>(object, argument, context, error);
}

inline int32_t CoinGetHeight(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return PlainGetter<CZEPCoin, &IZEPCoin::dGetHeight, kVMReal8>(object, context, error);
}

inline int32_t CoinSetHeight(CZEPObject* object, void** argument, STPropertyContext* context,
                             CXError* error) {
    return PlainSetter<CZEPCoin, &IZEPCoin::SetHeight, double>(object, argument, context, error);
}

// ---- Degrade ----

inline int32_t DegradeGetColour1(CZEPObject* object, STPropertyContext* context, CXError* error) {
    // Object getters go into the descriptor's pfnGetObject, not pfnGet, although both fields have
    // the same function type and the compiler would accept a swap.
    return ObjectGetter<CZEPDegrade, &IZEPDegrade::pGetColourObject1>(object, context, error);
}

inline int32_t DegradeGetColour2(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return ObjectGetter<CZEPDegrade, &IZEPDegrade::pGetColourObject2>(object, context, error);
}

inline int32_t DegradeGetAngle(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return PlainGetter<CZEPDegrade, &IZEPDegrade::nGetAngle, kVMInt32>(object, context, error);
}

inline int32_t DegradeSetAngle(CZEPObject* object, void** argument, STPropertyContext* context,
                               CXError* error) {
    // The angle is not normalised on the way: 450 reaches SetAngle as 450, not as 90.
    return PlainSetter<CZEPDegrade, &IZEPDegrade::SetAngle, int32_t>(object, argument, context,
                                                                     error);
}

inline int32_t DegradeGetColour3(CZEPObject* object, STPropertyContext* context, CXError* error) {
    // If the slot answers null, the VM still gets a result: the address of a null IVMObject
    // pointer, typed kVMObject.
    return ObjectGetter<CZEPDegrade, &IZEPDegrade::pGetColourObject3>(object, context, error);
}

inline int32_t DegradeGetPosition3(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return PlainGetter<CZEPDegrade, &IZEPDegrade::nGetPosition3, kVMInt32>(object, context, error);
}

inline int32_t DegradeSetPosition3(CZEPObject* object, void** argument, STPropertyContext* context,
                                   CXError* error) {
    // Only the position is passed on; the stub neither looks at the third colour nor compares the
    // value with the fourth position.
    return PlainSetter<CZEPDegrade, &IZEPDegrade::SetPosition3, int32_t>(object, argument, context,
                                                                         error);
}

inline int32_t DegradeGetColour4(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return ObjectGetter<CZEPDegrade, &IZEPDegrade::pGetColourObject4>(object, context, error);
}

inline int32_t DegradeGetPosition4(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return PlainGetter<CZEPDegrade, &IZEPDegrade::nGetPosition4, kVMInt32>(object, context, error);
}

inline int32_t DegradeSetPosition4(CZEPObject* object, void** argument, STPropertyContext* context,
                                   CXError* error) {
    return PlainSetter<CZEPDegrade, &IZEPDegrade::SetPosition4, int32_t>(object, argument, context,
                                                                         error);
}

// ---- Fond ----

inline int32_t FondGetColour(CZEPObject* object, STPropertyContext* context, CXError* error) {
    // The same CZEPColourHolder slot serves Trait. The first template argument must still be
    // CZEPFond, since the cast from CZEPObject has to name the object's real class before the base
    // member is called.
    return ObjectGetter<CZEPFond, &CZEPColourHolder::pGetCouleurAddRef>(object, context, error);
}

inline int32_t FondGetStyle(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return PlainGetter<CZEPFond, &IZEPFond::nGetStyle, kVMInt32>(object, context, error);
}

inline int32_t FondSetStyle(CZEPObject* object, void** argument, STPropertyContext* context,
                            CXError* error) {
    return PlainSetter<CZEPFond, &IZEPFond::SetStyle, int32_t>(object, argument, context, error);
}

inline int32_t FondGetHatch(CZEPObject* object, STPropertyContext* context, CXError* error) {
    return PlainGetter<CZEPFond, &IZEPFond::nGetHatch, kVMInt32>(object, context, error);
}

inline int32_t FondSetHatch(CZEPObject* object, void** argument, STPropertyContext* context,
                            CXError* error) {
    // The hatch goes to its slot without a look at the current style, so the two properties can be
    // set in either order as far as the stubs are concerned.
    return PlainSetter<CZEPFond, &IZEPFond::SetHatch, int32_t>(object, argument, context, error);
}

inline int32_t FondGetGradient(CZEPObject* object, STPropertyContext* context, CXError* error) {
    // ObjectGetter adds no reference itself, so pGetDegrade has to answer with one added; a
    // borrowed pointer would cost the gradient one count at each read.
    return ObjectGetter<CZEPFond, &IZEPFond::pGetDegrade>(object, context, error);
}

}  // namespace qx::vm::props
