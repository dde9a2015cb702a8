#include "host/run/script_session.h"

#include "host/run/script_runner.h"
#include "host/vm/descriptor_reader.h"
#include "host/vm/language_types.h"
#include "host/vm/vm_host.h"

namespace qxrun {

namespace {

constexpr int32_t kDrawingComposante = 61;

// Stops and unloads the module however the run ends; the types go first.
class Session {
public:
    ~Session() {
        if (registered_) types.Unregister();
        if (started_) qxhost::Vm().Stop();
        qxhost::Vm().UnloadModule();
    }

    bool Open(const std::string& modulePath, std::string* error) {
        qxhost::VirtualMachine& vm = qxhost::Vm();
        if (!vm.LoadModule(modulePath, error)) return false;
        if (vm.Start(1, 1) != 1) {
            *error = "the module did not start";
            return false;
        }
        started_ = true;
        if (vm.Exports().infoComposante == nullptr) {
            *error = "the module has no InfoComposante";
            return false;
        }
        std::string reason;
        if (!qxhost::ReadDescriptors(vm.Exports().infoComposante, &descriptors, &reason)) {
            *error = "cannot read the descriptors: " + reason;
            return false;
        }
        const qxhost::ComponentInfo* drawing = descriptors.Find(kDrawingComposante);
        if (drawing == nullptr) {
            *error = "the module has no drawing component";
            return false;
        }
        if (!types.Register(*drawing, &reason)) {
            *error = "cannot register the types: " + reason;
            return false;
        }
        registered_ = true;
        return true;
    }

    qxhost::ModuleDescriptors descriptors;
    qxhost::LanguageTypes types;

private:
    bool started_ = false;
    bool registered_ = false;
};

}  // namespace

int RunScriptSession(const std::string& modulePath, std::istream& script, std::ostream& out,
                     std::ostream& err) {
    Session session;
    std::string error;
    if (!session.Open(modulePath, &error)) {
        err << "qxrun: " << error << "\n";
        return kScriptFailed;
    }
    ScriptRunner runner({&session.descriptors, &session.types, kDrawingComposante}, out, err);
    return runner.Run(script);
}

}  // namespace qxrun
