#include "host/run/script_parser.h"

#include "host/run/script_lexer.h"

namespace qxrun {

namespace {

class LineParser {
public:
    explicit LineParser(const std::vector<Token>& tokens) : tokens_(tokens) {}

    bool ParseStatement(Statement* statement, std::string* error) {
        ExpressionPtr target = ParseExpression(error);
        if (!target) return false;
        if (Accept(TokenKind::kAssign)) {
            ExpressionPtr value = ParseExpression(error);
            if (!value) return false;
            if (auto* variable = std::get_if<VariableRef>(&target->node)) {
                statement->node = Assignment{variable->name, std::move(value)};
            } else if (auto* property = std::get_if<PropertyRead>(&target->node)) {
                statement->node = PropertyWrite{std::move(property->object), property->id,
                                                std::move(property->name), std::move(value)};
            } else {
                *error = "only a variable or a property can be assigned";
                return false;
            }
        } else if (auto* call = std::get_if<Call>(&target->node)) {
            statement->node = CallStatement{std::move(*call)};
        } else {
            *error = "a statement is an assignment or a call";
            return false;
        }
        if (pos_ != tokens_.size()) {
            *error = "unexpected token after the statement";
            return false;
        }
        return true;
    }

private:
    bool AtEnd() const { return pos_ >= tokens_.size(); }
    bool Peek(TokenKind kind) const { return !AtEnd() && tokens_[pos_].kind == kind; }
    bool Accept(TokenKind kind) {
        if (!Peek(kind)) return false;
        ++pos_;
        return true;
    }

    static ExpressionPtr Make(auto node) {
        auto expression = std::make_unique<Expression>();
        expression->node = std::move(node);
        return expression;
    }

    ExpressionPtr ParseExpression(std::string* error) {
        if (Accept(TokenKind::kMinus)) {
            ExpressionPtr operand = ParseExpression(error);
            if (!operand) return nullptr;
            return Make(Negate{std::move(operand)});
        }
        ExpressionPtr expression = ParsePrimary(error);
        while (expression && Accept(TokenKind::kDot)) {
            if (Peek(TokenKind::kIdentifier)) {
                expression = Make(PropertyRead{std::move(expression), 0, tokens_[pos_++].text});
                continue;
            }
            if (!Peek(TokenKind::kPropertyId)) {
                *error = "a property is written #id or by its name after the dot";
                return nullptr;
            }
            const auto id = static_cast<uint32_t>(tokens_[pos_++].integer);
            expression = Make(PropertyRead{std::move(expression), id, {}});
        }
        return expression;
    }

    ExpressionPtr ParsePrimary(std::string* error) {
        if (AtEnd()) {
            *error = "an expression is missing";
            return nullptr;
        }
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
                *error = "unexpected token in an expression";
                return nullptr;
        }
        if (token.text == "true" || token.text == "false")
            return Make(LiteralBoolean{token.text == "true"});
        if (token.text == "new") {
            if (!Peek(TokenKind::kIdentifier)) {
                *error = "new needs a type name";
                return nullptr;
            }
            return Make(NewObject{tokens_[pos_++].text});
        }
        if (!Accept(TokenKind::kOpenParen)) return Make(VariableRef{token.text});
        Call call{token.text, {}};
        if (!Accept(TokenKind::kCloseParen)) {
            do {
                ExpressionPtr argument = ParseExpression(error);
                if (!argument) return nullptr;
                call.arguments.push_back(std::move(argument));
            } while (Accept(TokenKind::kComma));
            if (!Accept(TokenKind::kCloseParen)) {
                *error = "a call's arguments end with )";
                return nullptr;
            }
        }
        return Make(std::move(call));
    }

    const std::vector<Token>& tokens_;
    size_t pos_ = 0;
};

}  // namespace

bool ParseLine(const std::string& text, int line, std::vector<Statement>* out, SyntaxError* error) {
    std::vector<Token> tokens;
    std::string message;
    if (!LexLine(text, &tokens, &message)) {
        *error = {line, message};
        return false;
    }
    if (tokens.empty()) return true;
    Statement statement;
    statement.line = line;
    LineParser parser(tokens);
    if (!parser.ParseStatement(&statement, &message)) {
        *error = {line, message};
        return false;
    }
    out->push_back(std::move(statement));
    return true;
}

bool ParseScript(std::istream& script, std::vector<Statement>* out, SyntaxError* error) {
    std::string text;
    int line = 0;
    while (std::getline(script, text)) {
        if (!ParseLine(text, ++line, out, error)) return false;
    }
    return true;
}

}  // namespace qxrun
