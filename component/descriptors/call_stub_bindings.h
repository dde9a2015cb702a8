// The call, method and variable-argument stubs of component 61's overloads, and the redirect
// stubs of component 25.
#pragma once

#include "component/descriptors/descriptor_hooks.h"
#include "component/stubs/redirect_stub.h"
#include "component/stubs/stub_entries.h"

namespace qx::vm::desc {

// Every overload of component 61: its shape comes from the function table's own rows.
template <int number, int ordinal>
inline constexpr STOverloadStub kOverloadStub<61, number, ordinal> =
    stubs::MakeStub61<number, ordinal>();

// Component 25's functions carried out by component 61 (by number) and by the runtime's image
// component 37 (by index). Its own functions get their stubs with its instance class.
template <int o>
inline constexpr STOverloadStub kOverloadStub<25, 1, o> = stubs::MakeRedirectTo61<31>();
template <int o>
inline constexpr STOverloadStub kOverloadStub<25, 2, o> = stubs::MakeRedirectTo61<32>();
template <int o>
inline constexpr STOverloadStub kOverloadStub<25, 3, o> = stubs::MakeRedirectTo61<33>();
template <int o>
inline constexpr STOverloadStub kOverloadStub<25, 4, o> = stubs::MakeRedirectTo61<34>();
template <int o>
inline constexpr STOverloadStub kOverloadStub<25, 5, o> = stubs::MakeRedirectTo61<30>();
template <int o>
inline constexpr STOverloadStub kOverloadStub<25, 9, o> = stubs::MakeRedirectTo61<29>();
template <int o>
inline constexpr STOverloadStub kOverloadStub<25, 10, o> = stubs::MakeRedirectTo61<35>();
template <int o>
inline constexpr STOverloadStub kOverloadStub<25, 11, o> = stubs::MakeRedirectTo61<36>();
template <int o>
inline constexpr STOverloadStub kOverloadStub<25, 12, o> = stubs::MakeRedirectTo61<37>();
template <int o>
inline constexpr STOverloadStub kOverloadStub<25, 15, o> = stubs::MakeRedirect<37, 8>();
template <int o>
inline constexpr STOverloadStub kOverloadStub<25, 16, o> = stubs::MakeRedirect<37, 7>();
template <int o>
inline constexpr STOverloadStub kOverloadStub<25, 17, o> = stubs::MakeRedirect<37, 6>();

}  // namespace qx::vm::desc
