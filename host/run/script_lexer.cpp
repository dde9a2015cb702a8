/*
 * Turns one script line into tokens, choosing the kind from the first character of each. LexLine
 * owns the loop and the column bookkeeping, and hands numbers and quoted texts to LexNumber and
 * LexText. Those two move the position only on success, so after a failure it still marks the
 * start of the malformed token, which is the column reported. A minus is a token of its own, so a
 * number token is never negative. DescribeToken is the way back, from token to message text.
 */
#include "host/run/script_lexer.h"

#include <cctype>
#include <charconv>
#include <sstream>
#include <system_error>

namespace qxrun {

namespace {

// The parameter is unsigned char because isalpha is undefined for a negative char. Accepting every
// byte from 0x80 up keeps a name like "Dégradé" in one token without decoding it.
bool IsIdentifierStart(unsigned char c) {
    return std::isalpha(c) != 0 || c == '_' || c >= 0x80;  // UTF-8 letters in type names
}
bool IsIdentifierPart(unsigned char c) {
    return IsIdentifierStart(c) || std::isdigit(c) != 0;
}
bool IsHexDigit(unsigned char c) {
    return std::isxdigit(c) != 0;
}

// Reads a number at line[*pos]; advances *pos past it.
bool LexNumber(std::string_view line, size_t* pos, Token* token, std::string* error) {
    const size_t start = *pos;
    size_t end = start;
    // At least one character must follow the "0x". A bare "0x" at the end of the line goes to the
    // decimal branch instead, which reads "0" and then stops at the "x" as a bad number.
    if (line.size() - start > 2 && line[start] == '0' &&
        (line[start + 1] == 'x' || line[start + 1] == 'X')) {
        end = start + 2;
        while (end < line.size() && IsHexDigit(static_cast<unsigned char>(line[end])))
            ++end;
        if (end == start + 2) {
            *error = "a hex number needs digits after 0x";
            return false;
        }
        uint64_t value = 0;
        const auto result = std::from_chars(line.data() + start + 2, line.data() + end, value, 16);
        // The value is parsed unsigned and then capped, so 0x7FFFFFFFFFFFFFFF is accepted, while
        // 0x8000000000000000 is refused instead of turning negative in the cast.
        if (result.ec != std::errc() || value > static_cast<uint64_t>(INT64_MAX)) {
            *error = "number too large: " + std::string(line.substr(start, end - start));
            return false;
        }
        token->kind = TokenKind::kInteger;
        token->integer = static_cast<int64_t>(value);
    } else {
        while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
            ++end;
        bool real = false;
        // A dot belongs to the number only when a digit follows: "1.5" is one real, but "1.x"
        // gives an integer, a dot and a name.
        if (end < line.size() && line[end] == '.' && end + 1 < line.size() &&
            std::isdigit(static_cast<unsigned char>(line[end + 1]))) {
            real = true;
            ++end;
            while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end])))
                ++end;
        }
        const char* first = line.data() + start;
        const char* last = line.data() + end;
        if (real) {
            token->kind = TokenKind::kReal;
            const auto result = std::from_chars(first, last, token->real);
            if (result.ec != std::errc()) {
                *error = "bad real: " + std::string(first, last);
                return false;
            }
        } else {
            token->kind = TokenKind::kInteger;
            const auto result = std::from_chars(first, last, token->integer);
            if (result.ec != std::errc()) {
                *error = "number too large: " + std::string(first, last);
                return false;
            }
        }
    }
    // A number must not run into a letter, so "12abc" is an error and not a number followed by a
    // name. Exponents end up here too: in "1.5e3" the scan stops at the "e".
    if (end < line.size() && IsIdentifierPart(static_cast<unsigned char>(line[end]))) {
        *error = "bad number: " + std::string(line.substr(start, end + 1 - start));
        return false;
    }
    *pos = end;
    return true;
}

// *pos is at the opening quote on entry and just past the closing one on success. An empty text ""
// is valid and leaves token->text empty.
bool LexText(std::string_view line, size_t* pos, Token* token, std::string* error) {
    token->kind = TokenKind::kText;
    for (size_t i = *pos + 1; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') {
            *pos = i + 1;
            return true;
        }
        if (c == '\\') {
            if (i + 1 >= line.size() || (line[i + 1] != '"' && line[i + 1] != '\\')) {
                *error = "unknown escape in a text (only \\\" and \\\\)";
                return false;
            }
            // The extra increment steps over the escaped character, so the quote in \" is stored
            // and does not end the text.
            token->text += line[++i];
        } else {
            token->text += c;
        }
    }
    *error = "unterminated text";
    return false;
}

}  // namespace

std::string DescribeToken(const Token& token) {
    switch (token.kind) {
        case TokenKind::kIdentifier:
            return "name " + token.text;
        case TokenKind::kInteger:
            return "number " + std::to_string(token.integer);
        // A stream with default settings prints six significant digits, so 3.14159265 appears as
        // 3.14159 in a message.
        case TokenKind::kReal: {
            std::ostringstream text;
            text << token.real;
            return "number " + text.str();
        }
        case TokenKind::kText:
            return "text \"" + token.text + "\"";
        case TokenKind::kPropertyId:
            return "property #" + std::to_string(token.integer);
        case TokenKind::kAssign:
            return "'='";
        case TokenKind::kOpenParen:
            return "'('";
        case TokenKind::kCloseParen:
            return "')'";
        case TokenKind::kComma:
            return "','";
        case TokenKind::kDot:
            return "'.'";
        case TokenKind::kMinus:
            return "'-'";
    }
    // Reached only by a kind outside the enumerators above; it gives every path a return value.
    return "a token";
}

// A blank or comment line succeeds with an empty list. On failure the tokens read before the
// malformed one are still in *tokens, so the result must be tested first.
bool LexLine(std::string_view line, std::vector<Token>* tokens, std::string* error,
             int* errorColumn) {
    tokens->clear();
    size_t pos = 0;
    // Turns an offset from 0 into a column from 1 and returns false, so that a caller can report
    // and leave in one statement.
    const auto fail = [&](size_t at) {
        if (errorColumn != nullptr) *errorColumn = static_cast<int>(at) + 1;
        return false;
    };
    while (pos < line.size()) {
        const unsigned char c = static_cast<unsigned char>(line[pos]);
        // The '\r' matters for scripts with Windows line ends, because getline removes just the
        // '\n'.
        if (c == ' ' || c == '\t' || c == '\r') {
            ++pos;
            continue;
        }
        Token token{};
        token.column = static_cast<int>(pos) + 1;
        if (c == '#') {
            // The test looks at the previous token, not the previous character, so "img. #8B" with
            // a space is still a property id. After a dot a # never starts a comment: "img.# note"
            // is an error.
            const bool afterDot = !tokens->empty() && tokens->back().kind == TokenKind::kDot;
            if (!afterDot) break;  // a comment
            size_t end = pos + 1;
            while (end < line.size() && IsHexDigit(static_cast<unsigned char>(line[end])))
                ++end;
            uint32_t id = 0;
            const auto result = std::from_chars(line.data() + pos + 1, line.data() + end, id, 16);
            // Three cases are refused: no digit after the #, a value beyond 32 bits such as
            // #100000000, and digits that run into a letter, as in #8Bx.
            if (end == pos + 1 || result.ec != std::errc() ||
                (end < line.size() && IsIdentifierPart(static_cast<unsigned char>(line[end])))) {
                *error = "a property id is # and hex digits";
                return fail(pos);
            }
            token.kind = TokenKind::kPropertyId;
            token.integer = id;
            pos = end;
        } else if (std::isdigit(c) != 0) {
            if (!LexNumber(line, &pos, &token, error)) return fail(pos);
        } else if (IsIdentifierStart(c)) {
            size_t end = pos;
            while (end < line.size() && IsIdentifierPart(static_cast<unsigned char>(line[end])))
                ++end;
            token.kind = TokenKind::kIdentifier;
            token.text = std::string(line.substr(pos, end - pos));
            pos = end;
        } else if (c == '"') {
            if (!LexText(line, &pos, &token, error)) return fail(pos);
        } else {
            switch (c) {
                case '=':
                    token.kind = TokenKind::kAssign;
                    break;
                case '(':
                    token.kind = TokenKind::kOpenParen;
                    break;
                case ')':
                    token.kind = TokenKind::kCloseParen;
                    break;
                case ',':
                    token.kind = TokenKind::kComma;
                    break;
                case '.':
                    token.kind = TokenKind::kDot;
                    break;
                case '-':
                    token.kind = TokenKind::kMinus;
                    break;
                default:
                    *error = std::string("unexpected character '") + static_cast<char>(c) + "'";
                    return fail(pos);
            }
            ++pos;
        }
        // The position is already past the token, so this is an exclusive end: "ab" at the start
        // of a line has column 1 and end 3.
        token.end = static_cast<int>(pos) + 1;
        tokens->push_back(std::move(token));
    }
    return true;
}

}  // namespace qxrun
