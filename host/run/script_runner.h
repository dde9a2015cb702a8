// Runs a parsed drawing script: variables, objects created through the type descriptors,
// property reads and writes through the property stubs (by id or readable name), print, the
// window and buffer built-ins (window_builtins.h, buffer_builtins.h), and calls resolved to an
// overload by the declared parameter types and made through its stub on the session's component
// instance, as the VM makes them.
#pragma once

#include <cstdint>
#include <istream>
#include <map>
#include <ostream>
#include <span>
#include <string>
#include <utility>

#include "host/run/readable_names.h"
#include "host/run/script_parser.h"
#include "host/run/script_values.h"
#include "host/vm/call_context.h"
#include "host/vm/composante_instance.h"
#include "host/vm/descriptor_reader.h"
#include "host/vm/language_types.h"

namespace qxrun {

inline constexpr int kScriptOk = 0;
inline constexpr int kScriptFailed = 1;
inline constexpr int kScriptSyntaxError = 2;

// What the script runs against; any may be null (then calls or objects fail cleanly).
struct ScriptModule {
    const qxhost::ModuleDescriptors* descriptors = nullptr;
    const qxhost::LanguageTypes* types = nullptr;
    int32_t typeComposante = 61;  // the component whose types `new` creates
    // The instance the calls of that component run on; it must outlive the runner.
    const qxhost::ComposanteInstance* instance = nullptr;
};

class ScriptRunner {
public:
    ScriptRunner(ScriptModule module, std::ostream& out, std::ostream& err)
        : module_(module), out_(out), err_(err) {}
    ScriptRunner(const ScriptRunner&) = delete;
    ScriptRunner& operator=(const ScriptRunner&) = delete;

    // Parses the whole script, then runs it. kScriptSyntaxError (nothing ran) or
    // kScriptFailed (stopped at the failing statement), with "line N: ..." on err; a call
    // the module failed reads "line N: error NUMBER (level L): MESSAGE".
    int Run(std::istream& script);

    const std::map<std::string, ScriptValue>& Variables() const { return variables_; }
    // Gives the script a variable before it runs (an object the embedding program made).
    void SetVariable(const std::string& name, ScriptValue value) {
        variables_[name] = std::move(value);
    }
    // With timing on, each statement that ran prints "line N: T ms" on err.
    void SetTiming(bool on) { timing_ = on; }
    // The context every call and creation of the script goes through (the owner of the
    // objects the module makes).
    const qxhost::CallContext& Context() const { return context_; }

private:
    void Execute(const Statement& statement);
    ScriptValue Evaluate(const Expression& expression);
    ScriptValue EvaluateCall(const Call& call);
    ScriptValue CallStub(const std::string& name, const qxhost::OverloadInfo& overload,
                         const qxhost::ComponentInfo& component,
                         const std::vector<ScriptValue>& arguments);
    ScriptValue ToScriptValue(qxhost::VMResult& result, const std::string& what);
    // value_numbers(obj), value_of(obj, n), set_value_of(obj, n, value): the values an object
    // holds by number, listed, read and written.
    ScriptValue CallValuesBuiltin(const std::string& name,
                                  const std::vector<ScriptValue>& arguments);
    uint32_t PropertyId(const ScriptValue& object, uint32_t id, const std::string& name) const;
    ScriptValue ReadProperty(const ScriptValue& object, uint32_t id);
    void WriteProperty(const ScriptValue& object, uint32_t id, const ScriptValue& value);
    ScriptValue NewObject(const std::string& typeName);
    std::string TypeNameOf(IVMObject* object) const;
    CXError* InstanceError() const;
    // Throws the instance's error, if it holds one, after clearing it for the next call.
    void CheckInstanceError();

    ScriptModule module_;
    std::ostream& out_;
    std::ostream& err_;
    // Declared before the variables: the objects they hold go first.
    qxhost::CallContext context_;
    int32_t calls_ = 0;
    bool timing_ = false;
    std::map<std::string, ScriptValue> variables_;
};

}  // namespace qxrun
