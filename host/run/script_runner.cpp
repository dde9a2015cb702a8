#include "host/run/script_runner.h"

#include <charconv>
#include <cstdio>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "vm/protocol/vm_types.h"

namespace qxrun {

namespace {

// Functions of the drawing component (61) by their readable names.
constexpr NamedFunction kNamedFunctions[] = {
    {"new_image", 61, 2},
    {"begin_drawing", 61, 8},
    {"end_drawing", 61, 9},
    {"line", 61, 10},
    {"point", 61, 11},
    {"pen", 61, 12},
    {"brush", 61, 13},
    {"rectangle", 61, 14},
    {"ellipse", 61, 15},
    {"arc", 61, 18},
    {"flood_fill", 61, 19},
    {"text", 61, 20},
    {"font", 61, 22},
    {"gradient", 61, 24},
    {"save_bmp", 61, 25},
    {"save_jpeg", 61, 26},
    {"save_gif", 61, 27},
    {"save_png", 61, 28},
    {"resize", 61, 30},
    {"rotate", 61, 33},
    {"invert_colours", 61, 34},
    {"pixel_colour", 61, 38},
    {"pixel_opacity", 61, 39},
    {"copy_image", 61, 44},
    {"rounded_rectangle", 61, 48},
    {"blur", 61, 55},
};

struct RuntimeError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// "f61_10" -> (61, 10).
bool ParseNumberedName(std::string_view name, int32_t* composante, int32_t* function) {
    if (name.size() < 4 || name[0] != 'f') return false;
    const size_t underscore = name.find('_');
    if (underscore == std::string_view::npos) return false;
    const char* end = name.data() + name.size();
    const auto a = std::from_chars(name.data() + 1, name.data() + underscore, *composante);
    const auto b = std::from_chars(name.data() + underscore + 1, end, *function);
    return a.ec == std::errc() && a.ptr == name.data() + underscore && b.ec == std::errc() &&
           b.ptr == end && underscore > 1 && underscore + 1 < name.size();
}

// The last part of a descriptor's type name ("...:ZEP:Couleur" -> "Couleur").
std::string ShortTypeName(const std::string& name) {
    std::string_view view = name;
    if (const size_t colon = view.rfind(':'); colon != std::string_view::npos)
        view = view.substr(colon + 1);
    if (const size_t space = view.rfind(' '); space != std::string_view::npos)
        view = view.substr(space + 1);
    return std::string(view);
}

std::string NamedTypeOf(VMTypeWord word, const qxhost::ComponentInfo& component) {
    const uint32_t index = TypeWordNameIndex(word);
    if (index == 0 || index > component.typeNames.size()) return {};
    return ShortTypeName(component.typeNames[index - 1]);
}

// How well a value fits a declared type: 0 exactly, 1 after a conversion, none when it
// does not fit.
std::optional<int> Fit(const ScriptValue& value, VMTypeWord word,
                       const qxhost::ComponentInfo& component) {
    const EVMType type = TypeWordType(word);
    if (std::holds_alternative<int64_t>(value)) {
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
                return 0;
            case kVMReal4:
            case kVMReal8:
                return 1;
            default:
                return std::nullopt;
        }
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
        return NamedTypeOf(word, component) == object->typeName ? std::optional(0) : std::nullopt;
    }
    return std::nullopt;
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
    for (size_t i = 1; i < overload.types.size(); ++i) {
        if (i != 1) text += ", ";
        text += qxhost::DescribeTypeWord(overload.types[i], component);
    }
    return text + ")";
}

// "#8B" for id 0x8B, as scripts write it.
std::string PropertyName(uint32_t id) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "#%X", id);
    return buffer;
}

int32_t ToWord(int64_t value) {
    // Colours and flags are written in hex up to 0xFFFFFFFF: keep their 32 bits.
    if (value < std::numeric_limits<int32_t>::min() ||
        value > static_cast<int64_t>(std::numeric_limits<uint32_t>::max()))
        throw RuntimeError("integer out of 32-bit range: " + std::to_string(value));
    return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

std::span<const NamedFunction> NamedFunctions() {
    return kNamedFunctions;
}

int ScriptRunner::Run(std::istream& script) {
    std::vector<Statement> statements;
    SyntaxError syntax;
    if (!ParseScript(script, &statements, &syntax)) {
        err_ << "line " << syntax.line << ": syntax error: " << syntax.message << "\n";
        return kScriptSyntaxError;
    }
    for (const Statement& statement : statements) {
        try {
            Execute(statement);
        } catch (const RuntimeError& error) {
            out_.flush();
            err_ << "line " << statement.line << ": " << error.what() << "\n";
            return kScriptFailed;
        }
    }
    return kScriptOk;
}

void ScriptRunner::Execute(const Statement& statement) {
    if (const auto* assignment = std::get_if<Assignment>(&statement.node)) {
        variables_[assignment->name] = Evaluate(*assignment->value);
    } else if (const auto* write = std::get_if<PropertyWrite>(&statement.node)) {
        const ScriptValue object = Evaluate(*write->object);
        WriteProperty(object, write->id, Evaluate(*write->value));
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
            return found->second;
        }
        ScriptValue operator()(const qxrun::NewObject& e) const {
            return self->NewObject(e.typeName);
        }
        ScriptValue operator()(const PropertyRead& e) const {
            return self->ReadProperty(self->Evaluate(*e.object), e.id);
        }
        ScriptValue operator()(const Call& e) const { return self->EvaluateCall(e); }
        ScriptValue operator()(const Negate& e) const {
            const ScriptValue operand = self->Evaluate(*e.operand);
            if (const auto* i = std::get_if<int64_t>(&operand)) {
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

    int32_t composante = 0;
    int32_t number = 0;
    if (!ParseNumberedName(call.name, &composante, &number)) {
        const NamedFunction* named = nullptr;
        for (const NamedFunction& f : kNamedFunctions)
            if (call.name == f.name) named = &f;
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
        const size_t declared = overload.types.empty() ? 0 : overload.types.size() - 1;
        if (overload.VariableArgs() ? arguments.size() < declared : arguments.size() != declared)
            continue;
        int score = 0;
        bool fits = true;
        for (size_t i = 0; i < arguments.size() && fits; ++i) {
            // Variable arguments beyond the declared ones are integers (point lists).
            const VMTypeWord word = i < declared ? overload.types[i + 1] : MakeTypeWord(kVMInt32);
            const std::optional<int> fit = Fit(arguments[i], word, *component);
            fits = fit.has_value();
            score += fit.value_or(0);
        }
        if (fits && (best == nullptr || score < bestScore)) {
            best = &overload;
            bestScore = score;
        }
    }
    if (best == nullptr)
        throw RuntimeError(call.name + ": no overload takes " + DescribeArguments(arguments));
    if (!best->HasStub())
        throw RuntimeError(call.name + ": the overload " + DescribeOverload(*best, *component) +
                           " has no stub");
    throw RuntimeError(call.name + ": calling stubs is not supported by this runner yet");
}

ScriptValue ScriptRunner::NewObject(const std::string& typeName) {
    if (module_.types == nullptr || module_.types->Find(typeName) == nullptr)
        throw RuntimeError("unknown type " + typeName);
    qxhost::ObjectRef object = module_.types->Create(typeName);
    if (!object) throw RuntimeError("cannot create a " + typeName);
    return ScriptObject{std::make_shared<qxhost::ObjectRef>(std::move(object)), typeName};
}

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

ScriptValue ScriptRunner::ReadProperty(const ScriptValue& value, uint32_t id) {
    const auto* object = std::get_if<ScriptObject>(&value);
    if (object == nullptr || module_.types == nullptr)
        throw RuntimeError(KindName(value) + " values have no properties");
    const std::optional<qxhost::VMResult> result = module_.types->Get(object->ref->Get(), id);
    if (!result)
        throw RuntimeError(object->typeName + " has no readable property " + PropertyName(id));
    switch (result->type) {
        case kVMBoolean:
            return result->word != 0;
        case kVMInt32:
            return static_cast<int64_t>(result->word);
        case kVMReal8:
            return result->real;
        case kVMObject: {
            if (result->object == nullptr)
                throw RuntimeError(object->typeName + "." + PropertyName(id) + " is null");
            auto ref = std::make_shared<qxhost::ObjectRef>(result->object);
            return ScriptObject{ref, TypeNameOf(result->object)};
        }
        default:
            throw RuntimeError(object->typeName + "." + PropertyName(id) + " has a value of type " +
                               std::to_string(result->type) + " the runner cannot read");
    }
}

void ScriptRunner::WriteProperty(const ScriptValue& target, uint32_t id, const ScriptValue& value) {
    const auto* object = std::get_if<ScriptObject>(&target);
    if (object == nullptr || module_.types == nullptr)
        throw RuntimeError(KindName(target) + " values have no properties");
    const qxhost::TypeInfo* type = module_.types->Find(object->typeName);
    const qxhost::PropertyInfo* property = nullptr;
    if (type != nullptr)
        for (const qxhost::PropertyInfo& p : type->properties)
            if (p.id == id) property = &p;
    if (property == nullptr || !property->hasSetter)
        throw RuntimeError(object->typeName + " has no writable property " + PropertyName(id));
    const EVMType declared = TypeWordType(property->type);
    bool written = false;
    if (declared == kVMReal8 || declared == kVMReal4) {
        double real = 0.0;
        if (const auto* r = std::get_if<double>(&value))
            real = *r;
        else if (const auto* i = std::get_if<int64_t>(&value))
            real = static_cast<double>(*i);
        else
            throw RuntimeError("a real property cannot take a " + KindName(value));
        written = module_.types->SetReal(object->ref->Get(), id, real);
    } else {
        int32_t word = 0;
        if (const auto* i = std::get_if<int64_t>(&value))
            word = ToWord(*i);
        else if (const auto* b = std::get_if<bool>(&value))
            word = *b ? 1 : 0;
        else
            throw RuntimeError("an integer property cannot take a " + KindName(value));
        written = module_.types->SetWord(object->ref->Get(), id, word);
    }
    if (!written) throw RuntimeError(object->typeName + ": the property cannot be written");
}

}  // namespace qxrun
