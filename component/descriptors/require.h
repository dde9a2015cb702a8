// A check of the descriptor tables made while the compiler builds them.
#pragma once

namespace qx::vm::desc {

// Fails compilation when a table built at compile time breaks `ok`: a throw is not a constant
// expression, and the message shows in the compiler's note.
constexpr void Require(bool ok, const char* what) {
    if (!ok) throw what;
}

}  // namespace qx::vm::desc
