// A script run as the VM runs the module: load it, start it, take one hold on its image-library
// side (as the runtime's image controls do), read its descriptors, register the drawing
// component's types, make one instance of the component, run the script, then take everything
// down again.
#pragma once

#include <istream>
#include <ostream>
#include <string>

#include "host/components/image_library_side.h"
#include "host/run/script_runner.h"
#include "host/vm/composante_instance.h"
#include "host/vm/descriptor_reader.h"
#include "host/vm/language_types.h"

namespace qxrun {

// The module loaded into the process-wide VM for scripts; one at a time. However it ends, the
// instance goes first, then the types, then the module is stopped, its image-library side
// ended (after the stop: the last end deletes the module's link with the VM) and the module
// unloaded. The windows a script made must go before the session.
class ScriptSession {
public:
    ScriptSession() = default;
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;
    ~ScriptSession();

    // False, with the reason, when the module does not load, start or describe itself, or
    // makes no instance of the drawing component.
    bool Open(const std::string& modulePath, std::string* error);
    // What runners run against; valid while the session is open.
    ScriptModule Module() const;
    const qxhost::ComposanteInstance& Instance() const { return instance_; }

private:
    qxhost::ModuleDescriptors descriptors_;
    qxhost::LanguageTypes types_;
    qxhost::ComposanteInstance instance_;
    qxhost::ImageLibrarySide library_;
    bool started_ = false;
    bool registered_ = false;
};

// The script's exit status (script_runner.h), or kScriptFailed when the session does not open
// (the reason goes to `err`). With `timing`, each statement's duration goes to `err`.
int RunScriptSession(const std::string& modulePath, std::istream& script, std::ostream& out,
                     std::ostream& err, bool timing = false);

}  // namespace qxrun
