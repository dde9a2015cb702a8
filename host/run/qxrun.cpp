// qxrun: runs the drawing module under the VM stand-in.
//
//   qxrun [--module PATH]          load the module, start it, stop it and report what happened
//   qxrun [--module PATH] --list   list the components, functions, overloads and types
#include <iostream>
#include <string>

#include "host/run/descriptor_listing.h"
#include "host/run/lifecycle_report.h"

#ifndef QX_DEFAULT_MODULE_PATH
#define QX_DEFAULT_MODULE_PATH "libqx270zep.so"
#endif

namespace {

struct Options {
    std::string modulePath = QX_DEFAULT_MODULE_PATH;
    bool help = false;
    bool list = false;
};

void PrintUsage(std::ostream& out) {
    out << "usage: qxrun [--module PATH] [--list]\n"
           "  --module PATH  the drawing module to load (default: " QX_DEFAULT_MODULE_PATH
           ")\n"
           "  --list         list the module's components, functions, overloads and types\n"
           "Without --list: loads the module, starts it, stops it and prints the services it\n"
           "asked for and the answers of its Execution entry.\n";
}

// False, with the reason in *error, for an argument the runner does not know.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            options->help = true;
        } else if (arg == "--list") {
            options->list = true;
        } else if (arg == "--module") {
            if (i + 1 >= argc) {
                *error = "--module needs a path";
                return false;
            }
            options->modulePath = argv[++i];
        } else {
            *error = "unknown argument: " + arg;
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    std::string error;
    if (!ParseOptions(argc, argv, &options, &error)) {
        std::cerr << "qxrun: " << error << "\n";
        PrintUsage(std::cerr);
        return 1;
    }
    if (options.help) {
        PrintUsage(std::cout);
        return 0;
    }
    if (options.list) return qxrun::RunDescriptorListing(options.modulePath, std::cout, std::cerr);
    return qxrun::RunLifecycleReport(options.modulePath, std::cout, std::cerr);
}
