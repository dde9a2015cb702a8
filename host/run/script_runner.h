// Runs a parsed drawing script: variables, objects created through the type descriptors,
// property reads and writes through the property stubs, print, and calls resolved to an
// overload by the declared parameter types.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <span>
#include <string>

#include "host/run/script_parser.h"
#include "host/run/script_values.h"
#include "host/vm/descriptor_reader.h"
#include "host/vm/language_types.h"

namespace qxrun {

inline constexpr int kScriptOk = 0;
inline constexpr int kScriptFailed = 1;
inline constexpr int kScriptSyntaxError = 2;

// A readable function name and the function it calls.
struct NamedFunction {
    const char* name;
    int32_t composante;
    int32_t function;
};
std::span<const NamedFunction> NamedFunctions();

// What the script runs against; either may be null (then calls or objects fail cleanly).
struct ScriptModule {
    const qxhost::ModuleDescriptors* descriptors = nullptr;
    const qxhost::LanguageTypes* types = nullptr;
    int32_t typeComposante = 61;  // the component whose types `new` creates
};

class ScriptRunner {
public:
    ScriptRunner(ScriptModule module, std::ostream& out, std::ostream& err)
        : module_(module), out_(out), err_(err) {}

    // Parses the whole script, then runs it. kScriptSyntaxError (nothing ran) or
    // kScriptFailed (stopped at the failing statement), with "line N: ..." on err.
    int Run(std::istream& script);

    const std::map<std::string, ScriptValue>& Variables() const { return variables_; }

private:
    void Execute(const Statement& statement);
    ScriptValue Evaluate(const Expression& expression);
    ScriptValue EvaluateCall(const Call& call);
    ScriptValue ReadProperty(const ScriptValue& object, uint32_t id);
    void WriteProperty(const ScriptValue& object, uint32_t id, const ScriptValue& value);
    ScriptValue NewObject(const std::string& typeName);
    std::string TypeNameOf(IVMObject* object) const;

    ScriptModule module_;
    std::ostream& out_;
    std::ostream& err_;
    std::map<std::string, ScriptValue> variables_;
};

}  // namespace qxrun
