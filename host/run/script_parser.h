// The statements of a drawing script: `name = expression`, `object.#id = expression` (or
// `object.name = expression`) and bare calls, one a line, parsed before anything runs so that
// a syntax error runs nothing.
#pragma once

#include <cstdint>
#include <istream>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace qxrun {

struct Expression;
using ExpressionPtr = std::unique_ptr<Expression>;

struct LiteralInteger {
    int64_t value;
};
struct LiteralReal {
    double value;
};
struct LiteralBoolean {
    bool value;
};
struct LiteralText {
    std::string value;
};
struct VariableRef {
    std::string name;
};
struct NewObject {
    std::string typeName;
};
// A property by id (`c.#94`) or by its readable name (`c.red`: `name` set, resolved against
// the object's type when it runs).
struct PropertyRead {
    ExpressionPtr object;
    uint32_t id;
    std::string name;
};
struct Call {
    std::string name;
    std::vector<ExpressionPtr> arguments;
};
struct Negate {
    ExpressionPtr operand;
};

struct Expression {
    std::variant<LiteralInteger, LiteralReal, LiteralBoolean, LiteralText, VariableRef, NewObject,
                 PropertyRead, Call, Negate>
        node;
};

struct Assignment {
    std::string name;
    ExpressionPtr value;
};
struct PropertyWrite {
    ExpressionPtr object;
    uint32_t id;
    std::string name;
    ExpressionPtr value;
};
struct CallStatement {
    Call call;
};

struct Statement {
    int line = 0;  // from 1
    std::variant<Assignment, PropertyWrite, CallStatement> node;
};

struct SyntaxError {
    int line = 0;
    std::string message;  // what was expected and what was found
    int column = 0;       // where, from 1
};

// The statements of one line (none for a blank or comment line); false with *error on a
// syntax error.
bool ParseLine(const std::string& text, int line, std::vector<Statement>* out, SyntaxError* error);
// Every statement of the script; false with *error at the first syntax error.
bool ParseScript(std::istream& script, std::vector<Statement>* out, SyntaxError* error);

}  // namespace qxrun
