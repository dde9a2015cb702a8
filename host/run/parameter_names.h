// The names of the parameters of the drawing component's overloads, for listings and for
// the message of a call that no overload takes: "line(x1: int32, y1: int32, ...)".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/vm/descriptor_reader.h"

namespace qxrun {

// One name per declared parameter of the overload ("argument N" where none is known).
std::vector<std::string> ParameterNames(int32_t composante, int32_t function,
                                        const qxhost::OverloadInfo& overload,
                                        const qxhost::ComponentInfo& component);

// `name(parameter: type, ...)`, with ", ..." for a variable-argument overload.
std::string DescribeNamedOverload(const std::string& name, int32_t composante, int32_t function,
                                  const qxhost::OverloadInfo& overload,
                                  const qxhost::ComponentInfo& component);

}  // namespace qxrun
