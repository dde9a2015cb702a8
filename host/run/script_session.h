// A script run as the VM runs the module: load it, start it, read its descriptors, register
// the drawing component's types, run the script, then take everything down again.
#pragma once

#include <istream>
#include <ostream>
#include <string>

namespace qxrun {

// The script's exit status (script_runner.h), or kScriptFailed when the module does not load,
// start or describe itself (the reason goes to `err`).
int RunScriptSession(const std::string& modulePath, std::istream& script, std::ostream& out,
                     std::ostream& err);

}  // namespace qxrun
