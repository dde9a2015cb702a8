/*
 * Runs a drawing script against a loaded component. Run parses the whole script first, then
 * Execute and Evaluate walk each statement's tree, keeping named results in variables_. A call
 * goes to the builtins first and otherwise to a component function, whose best fitting overload
 * CallStub invokes; properties go through module_.types. The component reports trouble in its
 * instance's error object, so calls and property accesses are followed by CheckInstanceError,
 * which turns such an error into an exception. Exceptions end the script in Run, where the line
 * number is added.
 */
#include "host/run/script_runner.h"

#include <charconv>
#include <chrono>
#include <cstdio>
#include <limits>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

#include "host/run/buffer_builtins.h"
#include "host/run/call_arguments.h"
#include "host/run/font_builtin.h"
#include "host/run/frame_builtins.h"
#include "host/run/parameter_names.h"
#include "host/run/utf_text.h"
#include "host/run/values_by_number.h"
#include "host/run/window_builtins.h"
#include "host/vm/error_object_reset.h"
#include "vm/protocol/vm_types.h"

namespace qxrun {

namespace {

// Carries a message without a line number; Run knows the statement and puts the line in front.
// Throwing it from any depth of an expression ends the script.
struct RuntimeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "f61_10" -> (61, 10).
bool ParseNumberedName(std::string_view name, int32_t* composante, int32_t* function) {
    // Four characters is the shortest form, as in "f1_2".
    if (name.size() < 4 || name[0] != 'f') return false;
    const size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) return false;
    const char* end = name.data() + name.size();
    const auto a = std::from_chars(name.data() + 1, name.data() + underscore, *composante);
    const auto b = std::from_chars(name.data() + underscore + 1, end, *function);
    // from_chars stops quietly at the first character it cannot use, so the end pointers are
    // compared as well: "f61_10x" is refused. "flood_fill" also starts with f and has an
    // underscore, but "lood" is no number, so it is left to the table of readable names. The
    // outputs may be half written on failure; EvaluateCall overwrites both.
    return a.ec == std::errc() && a.ptr == name.data() + underscore && b.ec == std::errc() &&
           b.ptr == end && underscore > 1 && underscore + 1 < name.size();
}

// The last part of a descriptor's type name ("...:ZEP:Couleur" -> "Couleur").
std::string ShortTypeName(const std::string& name) {
    // The cut after the last colon comes first, then the cut after the last space: "A:B Image"
    // becomes "B Image" and then "Image". A name with neither is returned whole.
    std::string_view view = name;
    if (const size_t colon = view.rfind(':'); colon != std::string_view::npos)
        view = view.substr(colon + 1);
    if (const size_t space = view.rfind(' '); space != std::string_view::npos)
        view = view.substr(space + 1);
    return std::string(view);
}

std::string NamedTypeOf(VMTypeWord word, const qxhost::ComponentInfo& component) {
    // The index counts from 1, and 0 means the word names no type. For 0 or an index past the list
    // the result is an empty name.
    const uint32_t index = TypeWordNameIndex(word);
    if (index == 0 || index > component.typeNames.size()) return {};
    return ShortTypeName(component.typeNames[index - 1]);
}

// Booleans are left out on purpose of the overload choice: Fit gives a script boolean to a boolean
// parameter or a kVMValue, never to an integer one.
bool IsIntegerType(EVMType type) {
    switch (type) {
        case kVMInt8:
        case kVMInt16:
        case kVMInt32:
        case kVMInt64:
        case kVMUInt8:
        case kVMUInt16:
        case kVMUInt32:
        case kVMUInt64:
        case kVMAddress:
        case kVMInt32Alias:
            return true;
        default:
            return false;
    }
}

// How well a value fits a declared type: 0 exactly, 1 after a conversion, none when it
// does not fit.
std::optional<int> Fit(const ScriptValue& value, VMTypeWord word,
                       const qxhost::ComponentInfo& component) {
    // The order of the tests below matters. Windows, rectangles and fonts are settled before the
    // kVMValue test, which would otherwise accept them as a value of any kind.
    const EVMType type = TypeWordType(word);
    // An image control is a destination of any declared type, or a window value, and nothing
    // else.
    if (std::holds_alternative<ScriptWindow>(value))
        return type == kVMDestination || type == kVMWindow ? std::optional(0) : std::nullopt;
    // A rectangle and a rectangle parameter fit only each other, so one condition covers both a
    // rectangle given elsewhere and something else given for a rectangle.
    if (std::holds_alternative<ScriptRect>(value) || type == kVMRect)
        return std::holds_alternative<ScriptRect>(value) && type == kVMRect ? std::optional(0)
                                                                            : std::nullopt;
    if (std::holds_alternative<ScriptFont>(value))
        return type == kVMFont ? std::optional(0) : std::nullopt;
    if (type == kVMValue) {
        // Any value the VM has a value of, after the overloads that take it as it is.
        return !std::holds_alternative<NoValue>(value) ? std::optional(1) : std::nullopt;
    }
    // An integer may widen to a real at a cost of 1. The reverse is refused: a script real does
    // not fit an integer parameter, so nothing is silently truncated.
    if (std::holds_alternative<int64_t>(value)) {
        if (IsIntegerType(type)) return 0;
        if (type == kVMReal4 || type == kVMReal8) return 1;
        return std::nullopt;
    }
    if (std::holds_alternative<bool>(value))
        return type == kVMBoolean ? std::optional(0) : std::nullopt;
    if (std::holds_alternative<double>(value))
        return type == kVMReal8 || type == kVMReal4 ? std::optional(0) : std::nullopt;
    if (std::holds_alternative<std::string>(value)) {
        return type == kVMText || type == kVMFileName || type == kVMText131 || type == kVMString
                   ? std::optional(0)
                   : std::nullopt;
    }
    if (const auto* object = std::get_if<ScriptObject>(&value)) {
        if (type != kVMObject && type != kVMDestination && type != kVMStructure)
            return std::nullopt;
        // Objects are matched by short type name and not by the VM type alone, so a Couleur does
        // not fit a parameter declared as an Image.
        return NamedTypeOf(word, component) == object->typeName ? std::optional(0) : std::nullopt;
    }
    // A buffer gets here when the parameter is not a kVMValue, and NoValue, the result of a call
    // such as print, fits no parameter at all.
    return std::nullopt;
}

// The arguments after the declared ones of a variable-argument overload: integers (a point
// list) and the colours after them, integers or objects.
bool FitsExtra(const ScriptValue& value) {
    return std::holds_alternative<int64_t>(value) || std::holds_alternative<ScriptObject>(value);
}

std::string DescribeArguments(const std::vector<ScriptValue>& arguments) {
    std::string text = "(";
    for (size_t i = 0; i < arguments.size(); ++i) {
        if (i != 0) text += ", ";
        text += KindName(arguments[i]);
    }
    return text + ")";
}

std::string DescribeOverload(const qxhost::OverloadInfo& overload,
                             const qxhost::ComponentInfo& component) {
    std::string text = "(";
    // Entry 0 of the types is not an argument, so the list starts at 1. EvaluateCall relies on the
    // same layout with its size() - 1 and its types[i + 1].
    for (size_t i = 1; i < overload.types.size(); ++i) {
        if (i != 1) text += ", ";
        text += qxhost::DescribeTypeWord(overload.types[i], component);
    }
    return text + ")";
}

// "#8B" for id 0x8B, as scripts write it.
std::string PropertyName(uint32_t id) {
    // The longest text is "#FFFFFFFF", ten bytes with the terminator.
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%X", id);
    return buffer;
}

// The level is the low half of the level word; the high half carries the VM's flags
// (0x10001 is level 1 with a flag).
std::string LevelText(int32_t level) {
    return std::to_string(static_cast<uint32_t>(level) & 0xFFFF);
}

// The error's message lines on one line; its trace when it has no message.
std::string MessageText(const qxhost::ErrorReading& error) {
    // Splits at each CR LF, drops empty lines and joins the rest: "A", an empty line and "B" give
    // "A; B".
    std::u16string_view text = error.message.empty() ? error.trace : error.message;
    std::string joined;
    while (!text.empty()) {
        const size_t end = text.find(u"\r\n");
        const std::string line = Utf16ToUtf8(text.substr(0, end));
        if (!line.empty()) joined += (joined.empty() ? "" : "; ") + line;
        // The last line has no terminator. Leaving here avoids npos + 2, which would wrap around
        // to 1 and remove the wrong part.
        if (end == std::u16string_view::npos) break;
        text.remove_prefix(end + 2);
    }
    return joined.empty() ? "no message" : joined;
}

}  // namespace

// Nothing runs unless the whole script parses. After that the first failing statement ends the
// run, but what the earlier ones drew, printed or assigned is not undone.
int ScriptRunner::Run(std::istream& script) {
    std::vector<Statement> statements;
    SyntaxError syntax;
    if (!ParseScript(script, &statements, &syntax)) {
        err_ << "line " << syntax.line << ", column " << syntax.column
             << ": syntax error: " << syntax.message << "\n";
        return kScriptSyntaxError;
    }
    for (const Statement& statement : statements) {
        const auto start = std::chrono::steady_clock::now();
        try {
            Execute(statement);
            // The time covers the whole statement, including the evaluation of its arguments. A
            // statement that throws skips this and gets no timing line.
            if (timing_) {
                const std::chrono::duration<double, std::milli> spent =
                    std::chrono::steady_clock::now() - start;
                char text[32];
                std::snprintf(text, sizeof text, "%.3f", spent.count());
                err_ << "line " << statement.line << ": " << text << " ms\n";
            }
        } catch (const RuntimeError& error) {
            // Flushing first puts what the script printed ahead of the message when both streams
            // end in the same place.
            out_.flush();
            err_ << "line " << statement.line << ": " << error.what() << "\n";
            return kScriptFailed;
        } catch (const ArgumentError& error) {
            out_.flush();
            err_ << "line " << statement.line << ": " << error.what() << "\n";
            return kScriptFailed;
        }
    }
    return kScriptOk;
}

void ScriptRunner::Execute(const Statement& statement) {
    if (const auto* assignment = std::get_if<Assignment>(&statement.node)) {
        // The right side of an assignment is evaluated before the left, so "x = x" with no x yet
        // fails as an unknown variable, and a failed evaluation leaves no empty entry behind.
        variables_[assignment->name] = Evaluate(*assignment->value);
    } else if (const auto* write = std::get_if<PropertyWrite>(&statement.node)) {
        // Held in a local because both the name lookup and the write need it; evaluating the
        // expression twice would run a call inside it twice.
        const ScriptValue object = Evaluate(*write->object);
        WriteProperty(object, PropertyId(object, write->id, write->name), Evaluate(*write->value));
    } else {
        EvaluateCall(std::get<CallStatement>(statement.node).call);
    }
}

ScriptValue ScriptRunner::Evaluate(const Expression& expression) {
    struct Visitor {
        ScriptRunner* self;
        ScriptValue operator()(const LiteralInteger& e) const { return e.value; }
        ScriptValue operator()(const LiteralReal& e) const { return e.value; }
        ScriptValue operator()(const LiteralBoolean& e) const { return e.value; }
        ScriptValue operator()(const LiteralText& e) const { return e.value; }
        ScriptValue operator()(const VariableRef& e) const {
            const auto found = self->variables_.find(e.name);
            if (found == self->variables_.end()) throw RuntimeError("unknown variable " + e.name);
            // The copy of an object shares its reference. After "b = a" both names mean the same
            // object, and a property set through one is seen through the other.
            return found->second;
        }
        // The qualification is needed: inside ScriptRunner the plain name NewObject finds the
        // member function, not the syntax node.
        ScriptValue operator()(const qxrun::NewObject& e) const {
            return self->NewObject(e.typeName);
        }
        ScriptValue operator()(const PropertyRead& e) const {
            const ScriptValue object = self->Evaluate(*e.object);
            return self->ReadProperty(object, self->PropertyId(object, e.id, e.name));
        }
        ScriptValue operator()(const Call& e) const { return self->EvaluateCall(e); }
        ScriptValue operator()(const Negate& e) const {
            const ScriptValue operand = self->Evaluate(*e.operand);
            if (const auto* i = std::get_if<int64_t>(&operand)) {
                // The smallest int64_t has no positive counterpart, and negating it is undefined.
                // A literal cannot get here with it, since LexNumber stops at INT64_MAX, but a
                // value read from the component may.
                if (*i == std::numeric_limits<int64_t>::min())
                    throw RuntimeError("integer overflow");
                return -*i;
            }
            if (const auto* r = std::get_if<double>(&operand)) return -*r;
            throw RuntimeError("cannot negate a " + KindName(operand));
        }
    };
    return std::visit(Visitor{this}, expression.node);
}

ScriptValue ScriptRunner::EvaluateCall(const Call& call) {
    // Arguments are evaluated from left to right before the name is looked up, so their effects
    // have happened even if the function turns out to be unknown.
    std::vector<ScriptValue> arguments;
    arguments.reserve(call.arguments.size());
    for (const ExpressionPtr& argument : call.arguments)
        arguments.push_back(Evaluate(*argument));

    if (call.name == "print") {
        for (size_t i = 0; i < arguments.size(); ++i)
            out_ << (i != 0 ? " " : "") << FormatValue(arguments[i]);
        out_ << "\n";
        return NoValue{};
    }
    // An empty optional passes the call on to the next group, and the first group to answer ends
    // the search. A builtin therefore hides a component function with the same readable name.
    if (std::optional<ScriptValue> result = CallWindowBuiltin(call.name, arguments))
        return std::move(*result);
    if (std::optional<ScriptValue> result = CallFontBuiltin(call.name, arguments))
        return std::move(*result);
    if (std::optional<ScriptValue> result = CallBufferBuiltin(call.name, arguments))
        return std::move(*result);
    if (std::optional<ScriptValue> result = CallFrameBuiltin(call.name, arguments))
        return std::move(*result);
    if (call.name == "value_numbers" || call.name == "value_of" || call.name == "set_value_of") {
        return CallValuesBuiltin(call.name, arguments);
    }

    int32_t composante = 0;
    int32_t number = 0;
    // Both spellings lead to the same pair: "f61_10" is parsed to component 61, function 10, and
    // "line" finds that pair in the table.
    if (!ParseNumberedName(call.name, &composante, &number)) {
        const NamedFunction* named = FindNamedFunction(call.name);
        if (named == nullptr) throw RuntimeError("unknown function " + call.name);
        composante = named->composante;
        number = named->function;
    }
    if (module_.descriptors == nullptr) throw RuntimeError(call.name + ": no module is loaded");
    const qxhost::ComponentInfo* component = module_.descriptors->Find(composante);
    if (component == nullptr)
        throw RuntimeError(call.name + ": the module has no component " +
                           std::to_string(composante));
    const qxhost::FunctionInfo* function = component->FindFunction(number);
    if (function == nullptr)
        throw RuntimeError(call.name + ": component " + std::to_string(composante) +
                           " has no function " + std::to_string(number));

    // The first overload, in descriptor order, that fits with the fewest conversions.
    const qxhost::OverloadInfo* best = nullptr;
    int bestScore = 0;
    for (const qxhost::OverloadInfo& overload : function->overloads) {
        // The test for an empty list keeps size() - 1 from wrapping to a huge count.
        const size_t declared = overload.types.empty() ? 0 : overload.types.size() - 1;
        // A variable-argument overload needs at least its declared arguments, the others exactly
        // theirs.
        if (overload.VariableArgs() ? arguments.size() < declared : arguments.size() != declared)
            continue;
        int score = 0;
        bool fits = true;
        for (size_t i = 0; i < arguments.size() && fits; ++i) {
            if (i >= declared) {
                fits = FitsExtra(arguments[i]);
                continue;
            }
            const std::optional<int> fit = Fit(arguments[i], overload.types[i + 1], *component);
            fits = fit.has_value();
            // The score counts conversions. For the arguments (1, 2.5) an overload taking two
            // reals scores 1, and one taking an integer and a real scores 0 and wins.
            score += fit.value_or(0);
        }
        // The strict comparison keeps the earlier overload when two score the same.
        if (fits && (best == nullptr || score < bestScore)) {
            best = &overload;
            bestScore = score;
        }
    }
    if (best == nullptr) {
        // The message first gives the kinds that were passed, then every overload on a line of its
        // own, so the script's author can compare them.
        std::string message = call.name + ": no overload takes " + DescribeArguments(arguments) +
                              "; " + call.name + " takes:";
        for (const qxhost::OverloadInfo& overload : function->overloads)
            message += "\n    " +
                       DescribeNamedOverload(call.name, composante, number, overload, *component);
        throw RuntimeError(message);
    }
    // Tested only after the choice: a best match without a stub is an error, and a worse match is
    // not tried in its place.
    if (!best->HasStub())
        throw RuntimeError(call.name + ": the overload " + DescribeOverload(*best, *component) +
                           " has no stub");
    return CallStub(call.name, *best, *component, arguments);
}

// As the VM calls a stub: the instance learns the call context (slot 12), the stub runs, the
// instance's error object is read (slot 8) and the context taken back.
ScriptValue ScriptRunner::CallStub(const std::string& name, const qxhost::OverloadInfo& overload,
                                   const qxhost::ComponentInfo& component,
                                   const std::vector<ScriptValue>& arguments) {
    if (module_.instance == nullptr || !*module_.instance || module_.types == nullptr)
        throw RuntimeError(name + ": there is no instance of component " +
                           std::to_string(component.number) + " to call");
    // The first argument is the object the method runs on. Without this test the std::get below
    // would throw bad_variant_access, which Run does not catch as a runtime error.
    if (overload.Method() &&
        (arguments.empty() || !std::holds_alternative<ScriptObject>(arguments[0])))
        throw RuntimeError(name + ": a method is called on an object");

    // Stays in scope until the function returns, so the argument pointers given to the stub last
    // through the call.
    CallArguments storage(arguments, overload, component, *module_.types);
    // The low 16 bits of the handle carry the argument count, the high ones tell calls apart.
    ++calls_;
    // The third call with two arguments gets 0x00030002. Masking the counter to 15 bits keeps the
    // handle from going negative; the call numbers repeat after 32768 calls.
    const int32_t handle = static_cast<int32_t>((static_cast<uint32_t>(calls_ & 0x7FFF) << 16) |
                                                (arguments.size() & 0xFFFF));
    context_.BeginCall(handle, storage.Values());

    IXComposante* instance = module_.instance->Get();
    // The previous context is kept so that the instance can be put back exactly as it was once the
    // stub returns.
    STCallContext* const previous = instance->pSetCallContext(context_.Call());
    // The two kinds of stub are called differently: a method gets the bare object, the property
    // context and the error object, while a plain function gets the call context and the instance
    // handle.
    if (overload.Method()) {
        IVMObject* object = std::get<ScriptObject>(arguments[0]).ref->Get();
        overload.record->stub.pfnMethod(static_cast<CZEPObject*>(object->pGetObject()),
                                        storage.Pointers(), context_.Property(),
                                        instance->pGetError());
    } else {
        overload.record->stub.pfnCall(context_.Call(), module_.instance->Handle(),
                                      storage.Pointers());
    }
    instance->pSetCallContext(previous);
    context_.BeginCall(0, {});

    std::vector<qxhost::VMResult> results = context_.TakeResults();
    // Results hold references, and both CheckInstanceError and ToScriptValue can throw. The guard
    // must exist before either runs, so the references are released on every way out.
    struct Release {
        std::vector<qxhost::VMResult>& results;
        ~Release() {
            for (qxhost::VMResult& result : results)
                qxhost::ReleaseResult(result);
        }
    } release{results};
    CheckInstanceError();
    if (results.empty()) return NoValue{};
    // The last result is the value of the call; earlier ones are just released by the guard.
    return ToScriptValue(results.back(), name);
}

// Takes over the result's references (what stays is released by the caller).
ScriptValue ScriptRunner::ToScriptValue(qxhost::VMResult& result, const std::string& what) {
    auto objectValue = [this](IVMObject*& object) -> ScriptValue {
        if (object == nullptr) return NoValue{};
        // exchange leaves null in the result, so the caller's release no longer sees the reference
        // that the new ObjectRef now holds. A null object becomes NoValue above.
        auto ref = std::make_shared<qxhost::ObjectRef>(std::exchange(object, nullptr));
        const std::string type = TypeNameOf(ref->Get());
        return ScriptObject{std::move(ref), type};
    };
    switch (result.type) {
        case kVMBoolean:
            return result.word != 0;
        case kVMInt32:
        case kVMAddress:
            return static_cast<int64_t>(result.word);
        case kVMReal8:
            return result.real;
        case kVMObject:
            return objectValue(result.object);
        case kVMValue: {
            // A kVMValue result carries a second type of its own, and that inner type decides
            // which field is read.
            qxhost::ValueReading& value = result.value;
            switch (value.type) {
                case kVMBoolean:
                    return value.integer != 0;
                case kVMReal4:
                case kVMReal8:
                    return value.real;
                case kVMObject:
                    return objectValue(value.object);
                case kVMBuffer:
                case kVMBlob32:
                    return ScriptBuffer{std::move(value.bytes)};
                case kVMTypeNone:
                    return NoValue{};
                default:
                    // Text is recognised by its flag and not by its type, and is tested before the
                    // integers, so the text types need no cases of their own.
                    if (value.hasText) return Utf16ToUtf8(value.text);
                    if (IsIntegerType(static_cast<EVMType>(value.type))) return value.integer;
                    break;
            }
            throw RuntimeError(what + " answered a value of type " + std::to_string(value.type) +
                               " the runner cannot read");
        }
        default:
            throw RuntimeError(what + " answered a result of type " + std::to_string(result.type) +
                               " the runner cannot read");
    }
}

// Null when there is no live instance. The property and by-number calls take the result as their
// error argument, and CheckInstanceError looks at the same object afterwards.
CXError* ScriptRunner::InstanceError() const {
    return module_.instance != nullptr && *module_.instance ? module_.instance->Get()->pGetError()
                                                            : nullptr;
}

void ScriptRunner::CheckInstanceError() {
    if (module_.instance == nullptr || !*module_.instance) return;
    const qxhost::ErrorReading error = module_.instance->Error();
    if (!error.IsError()) return;
    // The error has been read into a local, so the object can be cleared before the throw. Left
    // set, it would be reported again by the next check on this instance.
    qxhost::ResetErrorObject(module_.instance->Get()->pGetError());
    throw RuntimeError("error " + std::to_string(error.number) + " (level " +
                       LevelText(error.level) + "): " + MessageText(error));
}

// Looking the type up first separates a name the component does not have from a known type whose
// creation fails.
ScriptValue ScriptRunner::NewObject(const std::string& typeName) {
    if (module_.types == nullptr || module_.types->Find(typeName) == nullptr)
        throw RuntimeError("unknown type " + typeName);
    qxhost::ObjectRef object = module_.types->Create(typeName, &context_);
    if (!object) throw RuntimeError("cannot create a " + typeName);
    return ScriptObject{std::make_shared<qxhost::ObjectRef>(std::move(object)), typeName};
}

// Finds the name by comparing the object's type id with that of each type in the component. When
// none matches, the answer is "object", a type absent from the property table, so readable
// property names then fail on it while numeric ids are still tried.
std::string ScriptRunner::TypeNameOf(IVMObject* object) const {
    if (module_.descriptors != nullptr && module_.types != nullptr) {
        if (const qxhost::ComponentInfo* c = module_.descriptors->Find(module_.typeComposante)) {
            for (const qxhost::TypeInfo& type : c->types) {
                const std::string name = ShortTypeName(type.name);
                if (module_.types->TypeId(name) == object->nGetTypeId()) return name;
            }
        }
    }
    return "object";
}

uint32_t ScriptRunner::PropertyId(const ScriptValue& value, uint32_t id,
                                  const std::string& name) const {
    // An empty name means the script wrote the id itself, which is returned without looking at the
    // value. A readable name needs an object, since its type is half of the key: red on a Couleur
    // gives 0x94.
    if (name.empty()) return id;
    const auto* object = std::get_if<ScriptObject>(&value);
    if (object == nullptr) throw RuntimeError(KindName(value) + " values have no properties");
    const std::optional<uint32_t> found = FindPropertyId(object->typeName, name);
    if (!found) throw RuntimeError(object->typeName + " has no property named " + name);
    return *found;
}

ScriptValue ScriptRunner::CallValuesBuiltin(const std::string& name,
                                            const std::vector<ScriptValue>& arguments) {
    // The number of arguments follows from the name: the object; the object and a number; or the
    // object, a number and a value.
    const size_t wanted = name == "value_numbers" ? 1 : name == "value_of" ? 2 : 3;
    const ScriptObject* object =
        arguments.size() == wanted ? std::get_if<ScriptObject>(&arguments[0]) : nullptr;
    // object is null when the count is wrong, so testing it first also guards the access to
    // arguments[1].
    const int64_t* number =
        wanted > 1 && object != nullptr ? std::get_if<int64_t>(&arguments[1]) : nullptr;
    if (object == nullptr || module_.types == nullptr || (wanted > 1 && number == nullptr))
        throw RuntimeError(name + " takes an object" + (wanted > 1 ? ", a number" : "") +
                           (wanted > 2 ? " and a value" : ""));
    IVMIndexed* values = module_.types->ValuesByNumber(object->ref->Get());
    if (values == nullptr) throw RuntimeError(object->typeName + " holds no values by number");
    // Releases the interface on every way out, including the throws below.
    struct Release {
        IVMIndexed* values;
        ~Release() { values->Release(); }
    } release{values};
    if (wanted == 1) {
        std::string list;
        for (const int32_t n : ValueNumbers(values))
            list += (list.empty() ? "" : " ") + std::to_string(n);
        return list;
    }
    const auto key = static_cast<int32_t>(*number);
    if (wanted == 3) {
        // An error raised by the component takes precedence over the plain result. Without one, a
        // refused write gives the script false, whereas WriteProperty throws in the same case.
        const bool written = WriteValueByNumber(values, key, arguments[2], InstanceError());
        CheckInstanceError();
        return written;
    }
    std::optional<qxhost::ValueReading> read = ReadValueByNumber(values, key, InstanceError());
    CheckInstanceError();
    if (!read) throw RuntimeError(object->typeName + " has no value " + std::to_string(key));
    // Wrapped as a result so that ToScriptValue does the conversion, just as it does for calls.
    qxhost::VMResult result;
    result.type = kVMValue;
    result.value = std::move(*read);
    return ToScriptValue(result, name);
}

ScriptValue ScriptRunner::ReadProperty(const ScriptValue& value, uint32_t id) {
    const auto* object = std::get_if<ScriptObject>(&value);
    if (object == nullptr || module_.types == nullptr)
        throw RuntimeError(KindName(value) + " values have no properties");
    std::optional<qxhost::VMResult> result =
        module_.types->Get(object->ref->Get(), id, InstanceError());
    bool declared = false;
    if (const qxhost::TypeInfo* type = module_.types->Find(object->typeName))
        for (const qxhost::PropertyInfo& p : type->properties)
            declared = declared || p.id == id;
    // The values held by number are tried only when the read gave nothing and the type does not
    // declare the id. A declared property that cannot be read thus gets the message about
    // properties and is not mistaken for a numbered value.
    if (!result && !declared) {
        // Not a property: one of the values the object holds by number.
        if (IVMIndexed* values = module_.types->ValuesByNumber(object->ref->Get())) {
            std::optional<qxhost::ValueReading> read =
                ReadValueByNumber(values, static_cast<int32_t>(id), InstanceError());
            // Released at once, because each of the steps that follow may throw.
            values->Release();
            CheckInstanceError();
            if (!read) throw RuntimeError(object->typeName + " has no value " + std::to_string(id));
            qxhost::VMResult value;
            value.type = kVMValue;
            value.value = std::move(*read);
            return ToScriptValue(value, object->typeName + "." + PropertyName(id));
        }
    }
    if (!result)
        throw RuntimeError(object->typeName + " has no readable property " + PropertyName(id));
    // From here on the result is released on every way out; ToScriptValue takes what it keeps out
    // of it first.
    struct Release {
        qxhost::VMResult& result;
        ~Release() { qxhost::ReleaseResult(result); }
    } release{*result};
    CheckInstanceError();
    const std::string what = object->typeName + "." + PropertyName(id);
    // A null object is an error for a property, while a call that returns one gives NoValue.
    // ToScriptValue would treat both alike, so the difference is made here.
    if (result->type == kVMObject && result->object == nullptr)
        throw RuntimeError(what + " is null");
    return ToScriptValue(*result, what);
}

void ScriptRunner::WriteProperty(const ScriptValue& target, uint32_t id, const ScriptValue& value) {
    const auto* object = std::get_if<ScriptObject>(&target);
    if (object == nullptr || module_.types == nullptr)
        throw RuntimeError(KindName(target) + " values have no properties");
    // Unlike a read, a write needs the declaration before it starts, since the declared type
    // decides which setter is used and which values are accepted.
    const qxhost::TypeInfo* type = module_.types->Find(object->typeName);
    const qxhost::PropertyInfo* property = nullptr;
    if (type != nullptr)
        for (const qxhost::PropertyInfo& p : type->properties)
            if (p.id == id) property = &p;
    // An id the type does not declare may still be a value held by number. If the object offers no
    // such values, the code falls through to the error about a writable property.
    if (property == nullptr) {
        if (IVMIndexed* values = module_.types->ValuesByNumber(object->ref->Get())) {
            const bool written =
                WriteValueByNumber(values, static_cast<int32_t>(id), value, InstanceError());
            values->Release();
            CheckInstanceError();
            if (!written)
                throw RuntimeError(object->typeName + ": value " + std::to_string(id) +
                                   " cannot be written");
            return;
        }
    }
    if (property == nullptr || !property->hasSetter)
        throw RuntimeError(object->typeName + " has no writable property " + PropertyName(id));
    const EVMType declared = TypeWordType(property->type);
    bool written = false;
    // A real property also takes an integer, so writing 2 stores 2.0. A boolean or a text is
    // refused.
    if (declared == kVMReal8 || declared == kVMReal4) {
        double real = 0.0;
        if (const auto* r = std::get_if<double>(&value))
            real = *r;
        else if (const auto* i = std::get_if<int64_t>(&value))
            real = static_cast<double>(*i);
        else
            throw RuntimeError("a real property cannot take a " + KindName(value));
        written = module_.types->SetReal(object->ref->Get(), id, real, InstanceError());
    } else {
        // Every other declared type is set as one 32-bit word. A boolean becomes 1 or 0; reals,
        // texts and objects are refused with the error below.
        int32_t word = 0;
        if (const auto* i = std::get_if<int64_t>(&value))
            word = ToWord(*i);
        else if (const auto* b = std::get_if<bool>(&value))
            word = *b ? 1 : 0;
        else
            throw RuntimeError("an integer property cannot take a " + KindName(value));
        written = module_.types->SetWord(object->ref->Get(), id, word, InstanceError());
    }
    if (!written) throw RuntimeError(object->typeName + ": the property cannot be written");
    // A setter that reports success can still have left an error on the instance, so the check
    // follows the write.
    CheckInstanceError();
}

}  // namespace qxrun
