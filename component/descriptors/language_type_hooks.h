// The type functions and property stubs of Couleur, Coin, Dégradé, Fond and Trait.
#pragma once

#include "component/descriptors/descriptor_hooks.h"
#include "vm/coin_type.h"
#include "vm/couleur_type.h"
#include "vm/degrade_type.h"
#include "vm/fond_type.h"
#include "vm/language_type_properties.h"
#include "vm/trait_type.h"

namespace qx::vm::desc {

// Binds the functions of the five language types to their element ids, as explicit specialisations
// of the hook variables. Type functions go under the type's own id and property stubs under the
// property's id. types61.cpp looks both up by id when it builds the descriptors, so a function
// moved to another id here changes which descriptor entry calls it. The stubs bound for a property
// must be among those its row in types61.cpp declares, or the build stops. CreationHook wraps a
// creation function in the stub type that creation entries carry.
constexpr STOverloadStub CreationHook(PFN_CreationStub create) {
    // The braces initialise the stub before pfnCreate is set, so no indeterminate value can reach
    // a constant table.
    STOverloadStub stub{};
    stub.pfnCreate = create;
    return stub;
}

// ---- Type functions, by type id ----

template <>
inline constexpr STTypeHooks kTypeHooks<0x93> = {.creation = CreationHook(&CreateCouleur),
                                                 .pfnCopy = &CopyCouleur,
                                                 .pfnSetTypeId = &SetCouleurTypeId,
                                                 .pfnInit = &ResetCouleur};

// The initialisers follow the declaration order of STTypeHooks, as designated initialisers must.
// No pfnGetDestination is given: Type() rejects one for any id but Image's.
template <>
inline constexpr STTypeHooks kTypeHooks<0xAA> = {.creation = CreationHook(&CreateTrait),
                                                 .pfnCopy = &CopyTrait,
                                                 .pfnSetTypeId = &SetTraitTypeId,
                                                 .pfnInit = &ResetTrait};

template <>
inline constexpr STTypeHooks kTypeHooks<0xAE> = {.creation = CreationHook(&CreateCoin),
                                                 .pfnCopy = &CopyCoin,
                                                 .pfnSetTypeId = &SetCoinTypeId,
                                                 .pfnInit = &ResetCoin};

template <>
inline constexpr STTypeHooks kTypeHooks<0xB1> = {.creation = CreationHook(&CreateDegrade),
                                                 .pfnCopy = &CopyDegrade,
                                                 .pfnSetTypeId = &SetDegradeTypeId,
                                                 .pfnInit = &ResetDegrade};

template <>
inline constexpr STTypeHooks kTypeHooks<0xB9> = {.creation = CreationHook(&CreateFond),
                                                 .pfnCopy = &CopyFond,
                                                 .pfnSetTypeId = &SetFondTypeId,
                                                 .pfnInit = &ResetFond};

// ---- Properties, by property id ----

template <>
inline constexpr STPropertyHooks kPropertyHooks<0x94> = GetterSetterHooks(&props::CouleurGetRed,
                                                                          &props::CouleurSetRed);
// The Couleur properties 0x94 to 0x9B each bind a getter and a setter, matching the kGet | kSet of
// their rows.
template <>
inline constexpr STPropertyHooks kPropertyHooks<0x95> = GetterSetterHooks(&props::CouleurGetGreen,
                                                                          &props::CouleurSetGreen);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0x96> = GetterSetterHooks(&props::CouleurGetBlue,
                                                                          &props::CouleurSetBlue);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0x97> =
    GetterSetterHooks(&props::CouleurGetOpacity, &props::CouleurSetOpacity);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0x98> = GetterSetterHooks(&props::CouleurGetHue,
                                                                          &props::CouleurSetHue);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0x99> =
    GetterSetterHooks(&props::CouleurGetSaturation, &props::CouleurSetSaturation);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0x9A> =
    GetterSetterHooks(&props::CouleurGetLightness, &props::CouleurSetLightness);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0x9B> = GetterSetterHooks(&props::CouleurGetColour,
                                                                          &props::CouleurSetColour);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xAB> = GetterSetterHooks(&props::TraitGetStyle,
                                                                          &props::TraitSetStyle);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xAC> =
    GetterSetterHooks(&props::TraitGetThickness, &props::TraitSetThickness);
// The colour of a Trait is an object, so it has an object getter and no setter; its row declares
// kGetObject alone.
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xAD> = ObjectGetterHooks(&props::TraitGetColour);
// Coin's sizes are declared as reals, while Image's width and height under 0x8B and 0x8A are
// 32-bit integers.
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xAF> = GetterSetterHooks(&props::CoinGetWidth,
                                                                          &props::CoinSetWidth);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xB0> = GetterSetterHooks(&props::CoinGetHeight,
                                                                          &props::CoinSetHeight);
// The Dégradé ids are not grouped by kind: 0xB2 and 0xB3 are colours 1 and 2, 0xB4 the angle, then
// each further colour is followed by its position, 0xB5 with 0xB6 and 0xB7 with 0xB8. Check the id
// against the row before changing a binding.
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xB2> =
    ObjectGetterHooks(&props::DegradeGetColour1);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xB3> =
    ObjectGetterHooks(&props::DegradeGetColour2);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xB4> = GetterSetterHooks(&props::DegradeGetAngle,
                                                                          &props::DegradeSetAngle);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xB5> =
    ObjectGetterHooks(&props::DegradeGetColour3);
// Only colours 3 and 4 have a position property; colours 1 and 2 have none.
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xB6> =
    GetterSetterHooks(&props::DegradeGetPosition3, &props::DegradeSetPosition3);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xB7> =
    ObjectGetterHooks(&props::DegradeGetColour4);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xB8> =
    GetterSetterHooks(&props::DegradeGetPosition4, &props::DegradeSetPosition4);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xBA> = ObjectGetterHooks(&props::FondGetColour);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xBB> = GetterSetterHooks(&props::FondGetStyle,
                                                                          &props::FondSetStyle);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xBC> = GetterSetterHooks(&props::FondGetHatch,
                                                                          &props::FondSetHatch);
// The row of 0xBD gives its type as kWordDegrade, so this getter answers a Dégradé, whose own
// properties are bound above under 0xB2 to 0xB8.
template <>
inline constexpr STPropertyHooks kPropertyHooks<0xBD> = ObjectGetterHooks(&props::FondGetGradient);

}  // namespace qx::vm::desc
