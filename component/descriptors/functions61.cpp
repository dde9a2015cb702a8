// The function table of component 61: the drawing and image functions. The records the VM
// reads are built at compile time from the rows of functions61_rows.h.
#include <array>
#include <utility>

#include "component/descriptors/descriptor_tables.h"
#include "component/descriptors/function_table_builder.h"
#include "component/descriptors/functions61_rows.h"
#include "component/descriptors/hook_bindings.h"

namespace qx::vm::desc {
namespace {

constexpr int kComposante = 61;

using rows61::kRows;
using rows61::kWords;

constexpr InternedTable Lay() {
    return Intern(kRows, kWords);
}
constexpr size_t kOverloadCount = Lay().slots.size();
static_assert(kOverloadCount == 422);

// A named constant: clang takes no transient allocation inside a template argument.
constexpr size_t kPoolWords = Lay().pool.size();
constexpr auto kFrozen = Freeze<kOverloadCount, kPoolWords>(Lay);
constexpr auto kOverloads =
    MakeOverloads<kComposante, kFrozen>(std::make_index_sequence<kOverloadCount>());

}  // namespace

constexpr std::array<STFunctionDesc, kFunctionCount61> gFunctions61 =
    MakeFunctions<kComposante, kRows, kOverloads>();

}  // namespace qx::vm::desc
