// The runner's listing: the components, functions, overloads and types the module offers,
// read through InfoComposante as the VM reads them.
#pragma once

#include <ostream>
#include <string>

namespace qxrun {

// Loads the module at `modulePath` and prints its descriptors to `out`. Answers the exit code:
// 0 when they were read, 1 otherwise (the reason goes to `err`).
int RunDescriptorListing(const std::string& modulePath, std::ostream& out, std::ostream& err);

}  // namespace qxrun
