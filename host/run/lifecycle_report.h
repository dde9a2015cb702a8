// The runner's lifecycle check: load the module, start it, stop it, and tell what happened.
#pragma once

#include <ostream>
#include <string>

namespace qxrun {

// Loads the module at `modulePath` into the process-wide VM, starts and stops it, and writes
// the services it asked for and Execution's answers to `out`. Answers the process exit code:
// 0 when the module loaded, started and stopped, 1 otherwise (the reason goes to `err`).
int RunLifecycleReport(const std::string& modulePath, std::ostream& out, std::ostream& err);

}  // namespace qxrun
