// The runner's listing: the components, functions, overloads and types the module offers,
// read through InfoComposante as the VM reads them, with the names scripts use.
#pragma once

#include <ostream>
#include <string>

#include "host/vm/descriptor_reader.h"

namespace qxrun {

// Every function by number and readable name, each overload with its parameters by name and
// type; every type with its properties by readable name and id.
void PrintReadableListing(const qxhost::ModuleDescriptors& descriptors, std::ostream& out);

// Loads the module at `modulePath` and prints its listing to `out`. Answers the exit code:
// 0 when the descriptors were read, 1 otherwise (the reason goes to `err`).
int RunDescriptorListing(const std::string& modulePath, std::ostream& out, std::ostream& err);

}  // namespace qxrun
