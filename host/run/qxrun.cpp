// qxrun: runs the drawing module under the VM stand-in.
//
//   qxrun [OPTIONS] SCRIPT    run a drawing script (- reads it from standard input, as does
//                             no script when standard input is not a terminal)
//   qxrun [OPTIONS] --list    list the functions, overloads and types by readable name
//   qxrun [OPTIONS] --report  load the module, start it, stop it and report what happened
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "host/run/descriptor_listing.h"
#include "host/run/lifecycle_report.h"
#include "host/run/resource_folder.h"
#include "host/run/script_session.h"

#ifndef QX_DEFAULT_MODULE_PATH
#define QX_DEFAULT_MODULE_PATH "libqx270zep.so"
#endif

namespace {

struct Options {
    std::string modulePath = QX_DEFAULT_MODULE_PATH;
    bool help = false;
    bool list = false;
    bool report = false;
    bool timing = false;
    std::string resources;  // a folder of program resources, or empty
    std::string script;     // empty: none; "-": standard input
};

void PrintUsage(std::ostream& out) {
    out << "usage: qxrun [--module PATH] [--resources DIR] [--time] [SCRIPT | - | --list | "
           "--report]\n"
           "  SCRIPT           run a drawing script; - (or no script, when standard input is\n"
           "                   not a terminal) reads it from standard input\n"
           "                   (exit status 1 when a statement fails, 2 on a syntax error)\n"
           "  --module PATH    the drawing module to load (default: " QX_DEFAULT_MODULE_PATH
           ")\n"
           "  --resources DIR  the program's resources: a file DIR/TYPE/NAME per resource\n"
           "                   (digits are integer ids: DIR/10/7 is resource 7 of type 10)\n"
           "  --time           print each statement's duration on standard error\n"
           "  --list           list the functions with their overloads' parameters, and the\n"
           "                   types with their properties, by the names scripts use\n"
           "  --report         load the module, start it, stop it and print the services it\n"
           "                   asked for and the answers of its Execution entry\n";
}

// False, with the reason in *error, for an argument the runner does not know.
bool ParseOptions(int argc, char** argv, Options* options, std::string* error) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        auto value = [&](std::string* out) {
            if (i + 1 >= argc) {
                *error = arg + " needs a value";
                return false;
            }
            *out = argv[++i];
            return true;
        };
        if (arg == "--help" || arg == "-h") {
            options->help = true;
        } else if (arg == "--list") {
            options->list = true;
        } else if (arg == "--report") {
            options->report = true;
        } else if (arg == "--time") {
            options->timing = true;
        } else if (arg == "--module") {
            if (!value(&options->modulePath)) return false;
        } else if (arg == "--resources") {
            if (!value(&options->resources)) return false;
        } else if ((arg == "-" || arg.empty() || arg[0] != '-') && options->script.empty()) {
            options->script = arg;
        } else {
            *error = "unknown argument: " + arg;
            return false;
        }
    }
    if (static_cast<int>(options->list) + options->report + !options->script.empty() > 1) {
        *error = "choose one of a script, --list and --report";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Progress shows as it happens when the output is piped.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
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
    if (!options.resources.empty() && !qxrun::LoadResourceFolder(options.resources, &error)) {
        std::cerr << "qxrun: --resources: " << error << "\n";
        return 1;
    }
    if (options.list) return qxrun::RunDescriptorListing(options.modulePath, std::cout, std::cerr);
    if (options.report) return qxrun::RunLifecycleReport(options.modulePath, std::cout, std::cerr);
    if (options.script.empty()) {
        if (isatty(STDIN_FILENO)) {
            PrintUsage(std::cerr);
            return 1;
        }
        options.script = "-";
    }
    if (options.script == "-") {
        return qxrun::RunScriptSession(options.modulePath, std::cin, std::cout, std::cerr,
                                       options.timing);
    }
    std::ifstream script(options.script);
    if (!script) {
        std::cerr << "qxrun: cannot open " << options.script << "\n";
        return 1;
    }
    return qxrun::RunScriptSession(options.modulePath, script, std::cout, std::cerr,
                                   options.timing);
}
