/*
 * Takes one module through load, start, stop and unload in the process-wide VM and writes the
 * outcome of each step. What a start needs is checked before it is tried, and the stop runs only
 * after a start that answered 1. Each Execution code goes through one helper that empties the VM's
 * records first, so the services listed under a code were asked for during that code. Once the
 * module is loaded, every way out unloads it.
 */
#include "host/run/lifecycle_report.h"

#include <utility>
#include <vector>

#include "host/vm/vm_host.h"

namespace qxrun {

namespace {

using namespace qx::vm;

// Codes without a case of their own share the name "unused"; PrintRequests puts the number beside
// it, so they can still be told apart.
const char* ServiceName(int32_t service) {
    switch (service) {
        case kServiceRunTimeKind:
            return "run-time kind";
        case kServiceLanguage:
            return "language";
        case kServiceOptionFlags:
            return "option flags";
        case kServiceServices:
            return "services object";
        case kServiceObjectManager:
            return "object manager";
        case kServiceLocale:
            return "locale";
        case kServiceStringAllocator:
            return "string allocator";
        case kServiceLanguageWord:
            return "current-language word";
        case kServiceComposanteRegistry:
            return "component registry";
        default:
            return "unused";
    }
}

// Requests are printed in the order of the list. A service asked for twice takes two lines and
// counts twice in the total.
void PrintRequests(std::ostream& out, const std::vector<int32_t>& requests) {
    out << "  services asked (" << requests.size() << "):";
    if (requests.empty()) out << " none";
    out << "\n";
    for (int32_t service : requests) {
        out << "    " << service << " " << ServiceName(service) << "\n";
    }
}

const char* Present(const void* entry) {
    return entry != nullptr ? "yes" : "missing";
}

void PrintExports(std::ostream& out, const qxhost::ModuleExports& e) {
    // The entries have different signatures, so they are cast to one pointer type to fit a single
    // table. They are only compared with null here, never called through it.
    const std::pair<const char*, const void*> entries[] = {
        {"Execution", reinterpret_cast<const void*>(e.execution)},
        {"InfoComposante", reinterpret_cast<const void*>(e.infoComposante)},
        {"CommandeComposante", reinterpret_cast<const void*>(e.commandeComposante)},
        {"bInitKLConvFromVM", reinterpret_cast<const void*>(e.initKLConvFromVM)},
        {"CheckVersion", reinterpret_cast<const void*>(e.checkVersion)},
        {"bExternalInitLibrary", reinterpret_cast<const void*>(e.externalInitLibrary)},
        {"ExternalTermLibrary", reinterpret_cast<const void*>(e.externalTermLibrary)},
        {"pQueryProxy", reinterpret_cast<const void*>(e.queryProxy)},
        {"pQueryProxyEx", reinterpret_cast<const void*>(e.queryProxyEx)},
    };
    out << "exports:\n";
    for (const auto& [name, entry] : entries)
        out << "  " << name << ": " << Present(entry) << "\n";
}

// Runs one Execution code and prints its answer and the services asked meanwhile.
int32_t RunCode(std::ostream& out, const char* what, int32_t code, int32_t (*run)()) {
    // `code` is only printed, and `run` decides what is executed, so the caller must keep the two
    // in step. As `run` is a plain function pointer, the lambdas passed for it cannot capture and
    // reach the VM through Vm() instead.
    qxhost::VirtualMachine& vm = qxhost::Vm();
    // Without this, the stop's list would still hold the requests made during the start.
    vm.ClearRecords();
    const int32_t answer = run();
    out << what << " (Execution " << code << "): " << answer << "\n";
    PrintRequests(out, vm.ServiceRequests());
    return answer;
}

}  // namespace

int RunLifecycleReport(const std::string& modulePath, std::ostream& out, std::ostream& err) {
    qxhost::VirtualMachine& vm = qxhost::Vm();
    std::string error;
    if (!vm.LoadModule(modulePath, &error)) {
        err << "qxrun: cannot load " << modulePath << ": " << error << "\n";
        return 1;
    }
    out << "module: " << modulePath << "\n";
    PrintExports(out, vm.Exports());
    // The export list is already printed at this point, so the report shows which other entries
    // are present even when it ends here.
    if (vm.Exports().execution == nullptr) {
        err << "qxrun: the module has no Execution export\n";
        vm.UnloadModule();
        return 1;
    }
    if (qxhost::VirtualMachine::VMModuleHandle() == nullptr) {
        err << "qxrun: the VM library has no module handle\n";
        vm.UnloadModule();
        return 1;
    }

    const int32_t started =
        RunCode(out, "start", kExecStart, [] { return qxhost::Vm().Start(0, 0); });
    // 1 is the answer for success. After any other answer the module is unloaded without running
    // the stop code.
    if (started != 1) {
        err << "qxrun: the module did not start (answer " << started << ")\n";
        vm.UnloadModule();
        return 1;
    }
    const int32_t stopped = RunCode(out, "stop", kExecStop, [] { return qxhost::Vm().Stop(); });
    // Unloading before the answer is judged lets the failed and the successful stop share this one
    // call.
    vm.UnloadModule();
    if (stopped != 1) {
        err << "qxrun: the module did not stop (answer " << stopped << ")\n";
        return 1;
    }
    // This count is information only: buffers still live do not change the exit code, which stays
    // 0.
    out << "string buffers still live after the stop: " << vm.Allocator().LiveBuffers() << "\n";
    return 0;
}

}  // namespace qxrun
