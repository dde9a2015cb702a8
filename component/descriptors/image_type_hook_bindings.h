// The type functions, property stubs and members of the Image type.
#pragma once

#include "component/descriptors/descriptor_hooks.h"
#include "component/image_type/image_type_hooks.h"

namespace qx::vm::desc {

// Binds Image's functions to element ids: type functions under 0x5B, property stubs under 0x89 to
// 0x90, member interfaces under 0x91 and 0x92. types61.cpp reads these variables by id while it
// builds the descriptors, so a specialisation must be visible before its id is first used there.
template <>
inline constexpr STTypeHooks kTypeHooks<0x5B> = {
    .creation = {.pfnCreate = &CreateImage},
    .pfnCopy = &CopyImage,
    .pfnSetTypeId = &SetImageTypeId,
    .pfnInit = &ResetImage,
    .pfnGetDestination = &pImageDestination,
};

template <>
inline constexpr STPropertyHooks kPropertyHooks<0x89> = GetterHooks(&ImageGetHasContent);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0x8A> = GetterSetterHooks(&ImageGetHeight,
                                                                          &ImageSetHeight);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0x8B> = GetterSetterHooks(&ImageGetWidth,
                                                                          &ImageSetWidth);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0x8C> = GetterHooks(&ImageGetBitsPerPixel);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0x8D> = GetterHooks(&ImageGetHasAlpha);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0x8E> = GetterSetterHooks(&ImageGetSource,
                                                                          &ImageSetSource);
// Property() accepts only an object getter for 0x8F, so a plain getter or a setter marked as bound
// here would stop the build.
template <>
inline constexpr STPropertyHooks kPropertyHooks<0x8F> = ObjectGetterHooks(&ImageGetBackground);
template <>
inline constexpr STPropertyHooks kPropertyHooks<0x90> = GetterSetterHooks(&ImageGetScale,
                                                                          &ImageSetScale);

// A member hook is one function pointer, not a struct of stubs; Member<0x91> copies it as it
// stands.
template <>
inline constexpr PFN_MemberInterface kMemberHook<0x91> = &pImagePixelsMember;
template <>
inline constexpr PFN_MemberInterface kMemberHook<0x92> = &pImageValuesMember;

}  // namespace qx::vm::desc
