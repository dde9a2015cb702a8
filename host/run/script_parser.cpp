/*
 * Parses a script by recursive descent, one line at a time, into statement trees that own their
 * parts. ParseScript feeds lines to ParseLine, which lexes the line and gives its tokens to a
 * fresh LineParser. That parser reads the left side as an ordinary expression and decides what
 * statement it is only once it knows whether an '=' follows. A failure sets the message and column
 * where it is found and then travels up as a null pointer or false, without being overwritten.
 */
#include "host/run/script_parser.h"

#include "host/run/script_lexer.h"

namespace qxrun {

namespace {

// Works through one line with a single cursor that is never moved back, so an instance serves for
// one statement. It keeps a reference to the tokens, which must outlive it.
class LineParser {
public:
    LineParser(const std::vector<Token>& tokens, int endColumn)
        : tokens_(tokens), endColumn_(endColumn) {}

    // Where the error was found, from 1.
    int ErrorColumn() const { return errorColumn_; }

    bool ParseStatement(Statement* statement, std::string* error) {
        const size_t first = pos_;
        ExpressionPtr target = ParseExpression(error);
        if (!target) return false;
        if (Accept(TokenKind::kAssign)) {
            ExpressionPtr value = ParseExpression(error);
            if (!value) return false;
            if (auto* variable = std::get_if<VariableRef>(&target->node)) {
                statement->node = Assignment{variable->name, std::move(value)};
            } else if (auto* property = std::get_if<PropertyRead>(&target->node)) {
                // The left side was parsed as a read; its object, id and name move into a write,
                // so the same grammar serves both sides of the '='.
                statement->node = PropertyWrite{std::move(property->object), property->id,
                                                std::move(property->name), std::move(value)};
            } else {
                *error = "only a variable or a property can be assigned, not " +
                         DescribeToken(tokens_[first]);
                // The cursor is already past the value, so the error points back to the first
                // token: for "5 = x" that is column 1.
                return Fail(first);
            }
        } else if (auto* call = std::get_if<Call>(&target->node)) {
            statement->node = CallStatement{std::move(*call)};
        } else {
            *error = "expected an assignment or a call, found " + Found();
            return Fail(pos_);
        }
        // An expression stops at the first token it cannot use. In "a = 1 2" the value is 1 and
        // the leftover 2 is caught here.
        if (pos_ != tokens_.size()) {
            *error = "unexpected " + Found() + " after the statement";
            return Fail(pos_);
        }
        return true;
    }

private:
    bool AtEnd() const { return pos_ >= tokens_.size(); }
    bool Peek(TokenKind kind) const { return !AtEnd() && tokens_[pos_].kind == kind; }
    // Moves the cursor only on a match, so it can be used as a test for an optional token.
    bool Accept(TokenKind kind) {
        if (!Peek(kind)) return false;
        ++pos_;
        return true;
    }

    // The token at the cursor as a message names it.
    std::string Found() const {
        return AtEnd() ? "the end of the line" : DescribeToken(tokens_[pos_]);
    }
    // A position past the last token has no column of its own, so the column after the last token
    // stands in for it.
    bool Fail(size_t at) {
        errorColumn_ = at < tokens_.size() ? tokens_[at].column : endColumn_;
        return false;
    }
    ExpressionPtr FailAt(size_t at) {
        Fail(at);
        return nullptr;
    }

    static ExpressionPtr Make(auto node) {
        auto expression = std::make_unique<Expression>();
        expression->node = std::move(node);
        return expression;
    }

    // The minus takes the whole dotted operand: "-c.red" negates the property and not c, and "--5"
    // nests two negations.
    ExpressionPtr ParseExpression(std::string* error) {
        if (Accept(TokenKind::kMinus)) {
            ExpressionPtr operand = ParseExpression(error);
            if (!operand) return nullptr;
            return Make(Negate{std::move(operand)});
        }
        ExpressionPtr expression = ParsePrimary(error);
        // Each dot wraps what was built so far, so "a.b.c" becomes c read from (b read from a). A
        // null from ParsePrimary skips the loop and is returned with its error already set.
        while (expression && Accept(TokenKind::kDot)) {
            if (Peek(TokenKind::kIdentifier)) {
                expression = Make(PropertyRead{std::move(expression), 0, tokens_[pos_++].text});
                continue;
            }
            if (!Peek(TokenKind::kPropertyId)) {
                *error = "a property is written #id or by its name after the dot, found " + Found();
                return FailAt(pos_);
            }
            const auto id = static_cast<uint32_t>(tokens_[pos_++].integer);
            expression = Make(PropertyRead{std::move(expression), id, {}});
        }
        return expression;
    }

    ExpressionPtr ParsePrimary(std::string* error) {
        if (AtEnd()) {
            *error = "expected an expression, found the end of the line";
            return FailAt(pos_);
        }
        // The token is consumed before its kind is judged, so the error branch steps one back to
        // point at it.
        const Token& token = tokens_[pos_++];
        switch (token.kind) {
            case TokenKind::kInteger:
                return Make(LiteralInteger{token.integer});
            case TokenKind::kReal:
                return Make(LiteralReal{token.real});
            case TokenKind::kText:
                return Make(LiteralText{token.text});
            case TokenKind::kIdentifier:
                break;
            default:
                *error = "expected an expression, found " + DescribeToken(token);
                return FailAt(pos_ - 1);
        }
        // "true", "false" and "new" are special only where an expression starts. After a dot they
        // are never compared with these words, so they remain ordinary property names there.
        if (token.text == "true" || token.text == "false")
            return Make(LiteralBoolean{token.text == "true"});
        if (token.text == "new") {
            if (!Peek(TokenKind::kIdentifier)) {
                *error = "new needs a type name, found " + Found();
                return FailAt(pos_);
            }
            return Make(NewObject{tokens_[pos_++].text});
        }
        if (!Accept(TokenKind::kOpenParen)) return Make(VariableRef{token.text});
        Call call{token.text, {}};
        // This test lets "f()" through with no arguments. A trailing comma is an error, since
        // "f(1,)" goes on to parse an expression and finds ')'.
        if (!Accept(TokenKind::kCloseParen)) {
            do {
                ExpressionPtr argument = ParseExpression(error);
                if (!argument) return nullptr;
                call.arguments.push_back(std::move(argument));
            } while (Accept(TokenKind::kComma));
            if (!Accept(TokenKind::kCloseParen)) {
                *error = "expected ',' or ')' in the call of " + call.name + ", found " + Found();
                return FailAt(pos_);
            }
        }
        return Make(std::move(call));
    }

    const std::vector<Token>& tokens_;
    int endColumn_;
    size_t pos_ = 0;
    int errorColumn_ = 0;
};

}  // namespace

bool ParseLine(const std::string& text, int line, std::vector<Statement>* out, SyntaxError* error) {
    std::vector<Token> tokens;
    std::string message;
    int column = 0;
    if (!LexLine(text, &tokens, &message, &column)) {
        *error = {line, message, column};
        return false;
    }
    // Must come before tokens.back() below, which is undefined on an empty vector.
    if (tokens.empty()) return true;
    Statement statement;
    statement.line = line;
    // A missing part is missed right after the last token.
    LineParser parser(tokens, tokens.back().end);
    if (!parser.ParseStatement(&statement, &message)) {
        *error = {line, message, parser.ErrorColumn()};
        return false;
    }
    out->push_back(std::move(statement));
    return true;
}

// On a syntax error the statements of earlier lines are already in *out; a caller that wants all
// or nothing must go by the result, as ScriptRunner::Run does.
bool ParseScript(std::istream& script, std::vector<Statement>* out, SyntaxError* error) {
    std::string text;
    int line = 0;
    while (std::getline(script, text)) {
        // Counted for blank and comment lines too, so the number matches the line in the script.
        if (!ParseLine(text, ++line, out, error)) return false;
    }
    return true;
}

}  // namespace qxrun
