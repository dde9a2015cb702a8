/*
 * Loads a module into the process-wide VM, reads its descriptors into a plain structure and prints
 * that structure as indented text. The load has to come first, because the entry that supplies the
 * descriptors belongs to the loaded module, and each path after a successful load unloads it
 * again. Numbers become readable names through lookup tables. A function or property without an
 * entry there is printed by its number, so nothing drops out of the listing.
 */
#include "host/run/descriptor_listing.h"

#include <cstdio>

#include "host/run/parameter_names.h"
#include "host/run/readable_names.h"
#include "host/run/utf_text.h"
#include "host/vm/vm_host.h"
#include "vm/protocol/vm_types.h"

namespace qxrun {

namespace {

// What scripts call the function: its readable name, else "fC_N".
std::string CallName(int32_t composante, int32_t function) {
    for (const NamedFunction& f : NamedFunctions())
        if (f.composante == composante && f.function == function) return f.name;
    return "f" + std::to_string(composante) + "_" + std::to_string(function);
}

// Keeps what follows the last colon, so "a::b::Trait" gives "Trait"; a name without a colon comes
// back whole.
std::string TypeShortName(const std::string& name) {
    std::string_view view = name;
    if (const size_t colon = view.rfind(':'); colon != std::string_view::npos)
        view = view.substr(colon + 1);
    return std::string(view);
}

// The type and the id must both match, with the type in the short form TypeShortName gives. The
// buffer needs at most 10 of its 16 bytes: "#", eight hex digits and the terminator. Id 26 without
// a name prints as "#1A".
std::string PropertyLabel(const std::string& type, uint32_t id) {
    char number[16];
    std::snprintf(number, sizeof number, "#%X", id);
    for (const NamedProperty& p : NamedProperties())
        if (type == p.type && p.id == id) return std::string(p.name) + " (" + number + ")";
    return number;
}

}  // namespace

void PrintReadableListing(const qxhost::ModuleDescriptors& descriptors, std::ostream& out) {
    for (const qxhost::ComponentInfo& c : descriptors.components) {
        out << "Component " << c.number << " \"" << Utf16ToUtf8(c.label) << "\"\n";
        out << "  Functions:\n";
        for (const qxhost::FunctionInfo& f : c.functions) {
            const std::string name = CallName(c.number, f.number);
            out << "    " << f.number << " " << name << "\n";
            for (const qxhost::OverloadInfo& o : f.overloads) {
                out << "        " << DescribeNamedOverload(name, c.number, f.number, o, c);
                // Word 0 of the types is the result; a zero there means the overload gives none,
                // so the arrow is left out.
                if (o.types[0] != 0) out << " -> " << qxhost::DescribeTypeWord(o.types[0], c);
                if (o.Method()) out << "  [method]";
                out << "\n";
            }
        }
        if (c.types.empty()) continue;
        out << "  Types:\n";
        for (const qxhost::TypeInfo& t : c.types) {
            const std::string type = TypeShortName(t.name);
            out << "    " << type << "\n";
            for (const qxhost::PropertyInfo& p : t.properties) {
                // A setter together with either kind of getter prints no suffix, a setter alone
                // prints ", write-only", and a property without a setter prints ", read-only".
                out << "        " << PropertyLabel(type, p.id) << ": "
                    << qxhost::DescribeTypeWord(p.type, c)
                    << (p.hasSetter ? (p.hasGetter || p.hasObjectGetter ? "" : ", write-only")
                                    : ", read-only")
                    << "\n";
            }
        }
    }
}

int RunDescriptorListing(const std::string& modulePath, std::ostream& out, std::ostream& err) {
    qxhost::VirtualMachine& vm = qxhost::Vm();
    std::string error;
    if (!vm.LoadModule(modulePath, &error)) {
        err << "qxrun: " << error << "\n";
        return 1;
    }
    qxhost::ModuleDescriptors descriptors;
    // The null test stops the read before it is tried, which leaves the error text empty; the
    // message below relies on that to tell a missing entry from a failed read.
    if (vm.Exports().infoComposante == nullptr ||
        !qxhost::ReadDescriptors(vm.Exports().infoComposante, &descriptors, &error)) {
        err << "qxrun: cannot read the descriptors: "
            << (error.empty() ? "the module has no InfoComposante" : error) << "\n";
        vm.UnloadModule();
        return 1;
    }
    PrintReadableListing(descriptors, out);
    vm.UnloadModule();
    return 0;
}

}  // namespace qxrun
