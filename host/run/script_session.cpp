/*
 * Brings the module up in the process-wide VM one step at a time and lends the result to a script
 * runner. Open returns at the first step that fails and undoes nothing itself; it records progress
 * in two flags and the instance, and the destructor reads the flags to take down what was reached.
 * RunScriptSession ties both ends together through the lifetimes of its locals.
 */
#include "host/run/script_session.h"

#include "host/components/unicode_components.h"
#include "host/components/xml_manager.h"
#include "host/vm/vm_host.h"

namespace qxrun {

namespace {

constexpr int32_t kDrawingComposante = 61;
constexpr int32_t kRunnerLanguage = 9;  // English

}  // namespace

ScriptSession::~ScriptSession() {
    instance_.Reset();
    // The flag is set only after Register succeeds, so a session that failed earlier, say at the
    // descriptors, skips this step.
    if (registered_) types_.Unregister();
    if (started_) qxhost::Vm().Stop();
    library_.End();
    qxhost::Vm().UnloadModule();
}

bool ScriptSession::Open(const std::string& modulePath, std::string* error) {
    qxhost::VirtualMachine& vm = qxhost::Vm();
    if (!vm.LoadModule(modulePath, error)) return false;
    qxhost::RegisterUnicodeComponents(vm.ServicesObject());
    qxhost::RegisterXmlComponent(vm.ServicesObject());
    if (vm.Start(1, 1) != 1) {
        *error = "the module did not start";
        return false;
    }
    // Set right after the start, so that a failure in any later step still stops the module.
    started_ = true;
    if (!library_.Begin()) {
        *error = "the module's image-library side did not start";
        return false;
    }
    if (vm.Exports().infoComposante == nullptr) {
        *error = "the module has no InfoComposante";
        return false;
    }
    std::string reason;
    if (!qxhost::ReadDescriptors(vm.Exports().infoComposante, &descriptors_, &reason)) {
        *error = "cannot read the descriptors: " + reason;
        return false;
    }
    const qxhost::ComponentInfo* drawing = descriptors_.Find(kDrawingComposante);
    if (drawing == nullptr) {
        *error = "the module has no drawing component";
        return false;
    }
    if (!types_.Register(*drawing, &reason)) {
        *error = "cannot register the types: " + reason;
        return false;
    }
    registered_ = true;
    // One instance for the whole script, as the VM makes one per component a program uses.
    instance_ = vm.NewInstance(kDrawingComposante);
    if (!instance_) {
        *error = "cannot make an instance of the drawing component";
        return false;
    }
    return true;
}

ScriptModule ScriptSession::Module() const {
    // These point into the session's own members, so no copy is made and the session must outlive
    // the runner.
    return {&descriptors_, &types_, kDrawingComposante, &instance_};
}

int RunScriptSession(const std::string& modulePath, std::istream& script, std::ostream& out,
                     std::ostream& err, bool timing) {
    // The runner speaks English: the runtime's own default is French (12).
    qxhost::Vm().SetLanguage(kRunnerLanguage);
    qxhost::Vm().SetCurrentLanguage(kRunnerLanguage);
    ScriptSession session;
    std::string error;
    // On failure the return destroys the half-open session, which runs the teardown.
    if (!session.Open(modulePath, &error)) {
        err << "qxrun: " << error << "\n";
        return kScriptFailed;
    }
    // Declared after the session, so it is destroyed first, and its variables release their
    // objects while the instance and module still exist.
    ScriptRunner runner(session.Module(), out, err);
    runner.SetTiming(timing);
    return runner.Run(script);
}

}  // namespace qxrun
