// qxrun: runs the drawing module under the VM stand-in.
//
//   qxrun [--module PATH]          load the module, start it, stop it and report what happened
//   qxrun [--module PATH] --list   list the components, functions, overloads and types
//   qxrun [--module PATH] SCRIPT   run a drawing script (- reads it from standard input)
#include <fstream>
#include <iostream>
#include <string>

#include "host/run/descriptor_listing.h"
#include "host/run/lifecycle_report.h"
#include "host/run/script_session.h"

#ifndef QX_DEFAULT_MODULE_PATH
#define QX_DEFAULT_MODULE_PATH "libqx270zep.so"
#endif

namespace {

struct Options {
    std::string modulePath = QX_DEFAULT_MODULE_PATH;
    bool help = false;
    bool list = false;
    std::string script;  // empty: none; "-": standard input
};

void PrintUsage(std::ostream& out) {
    out << "usage: qxrun [--module PATH] [--list | SCRIPT | -]\n"
           "  --module PATH  the drawing module to load (default: " QX_DEFAULT_MODULE_PATH
           ")\n"
           "  --list         list the module's components, functions, overloads and types\n"
           "  SCRIPT         run a drawing script; - reads it from standard input\n"
           "                 (exit status 1 when a statement fails, 2 on a syntax error)\n"
           "Without either: loads the module, starts it, stops it and prints the services it\n"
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
        } else if ((arg == "-" || arg.empty() || arg[0] != '-') && options->script.empty()) {
            options->script = arg;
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
    if (options.list && !options.script.empty()) {
        std::cerr << "qxrun: --list does not take a script\n";
        return 1;
    }
    if (options.script == "-")
        return qxrun::RunScriptSession(options.modulePath, std::cin, std::cout, std::cerr);
    if (!options.script.empty()) {
        std::ifstream script(options.script);
        if (!script) {
            std::cerr << "qxrun: cannot open " << options.script << "\n";
            return 1;
        }
        return qxrun::RunScriptSession(options.modulePath, script, std::cout, std::cerr);
    }
    if (options.list) return qxrun::RunDescriptorListing(options.modulePath, std::cout, std::cerr);
    return qxrun::RunLifecycleReport(options.modulePath, std::cout, std::cerr);
}
