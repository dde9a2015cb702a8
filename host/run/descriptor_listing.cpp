#include "host/run/descriptor_listing.h"

#include "host/vm/descriptor_reader.h"
#include "host/vm/vm_host.h"

namespace qxrun {

int RunDescriptorListing(const std::string& modulePath, std::ostream& out, std::ostream& err) {
    qxhost::VirtualMachine& vm = qxhost::Vm();
    std::string error;
    if (!vm.LoadModule(modulePath, &error)) {
        err << "qxrun: " << error << "\n";
        return 1;
    }
    qxhost::ModuleDescriptors descriptors;
    if (vm.Exports().infoComposante == nullptr ||
        !qxhost::ReadDescriptors(vm.Exports().infoComposante, &descriptors, &error)) {
        err << "qxrun: cannot read the descriptors: "
            << (error.empty() ? "the module has no InfoComposante" : error) << "\n";
        vm.UnloadModule();
        return 1;
    }
    qxhost::PrintDescriptors(descriptors, out);
    vm.UnloadModule();
    return 0;
}

}  // namespace qxrun
