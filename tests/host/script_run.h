// Runs a script through the runner against the real module, as `qxrun -` does.
#pragma once

#include <sstream>
#include <string>

#include "host/run/script_session.h"

namespace qx_test {

struct RunResult {
    int status;
    std::string out;
    std::string err;
};

inline RunResult RunScript(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    std::ostringstream err;
    const int status = qxrun::RunScriptSession(QX_MODULE_PATH, in, out, err);
    return {status, out.str(), err.str()};
}

}  // namespace qx_test
