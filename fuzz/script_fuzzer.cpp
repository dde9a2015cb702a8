// The runner's script lexer and parser on any text: each line lexes and the whole script
// parses, or a syntax error with its place comes back.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "host/run/script_lexer.h"
#include "host/run/script_parser.h"

using qxrun::LexLine;
using qxrun::ParseScript;
using qxrun::Statement;
using qxrun::SyntaxError;
using qxrun::Token;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size > (1u << 16)) return 0;
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::vector<Token> tokens;
        std::string error;
        LexLine(line, &tokens, &error);
    }
    std::istringstream script(text);
    std::vector<Statement> statements;
    SyntaxError error;
    ParseScript(script, &statements, &error);
    return 0;
}
