// The script runner: lexing and parsing, print formatting, syntax and call errors with their
// line numbers and exit statuses, and objects of the real module created and changed through
// the type descriptors.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "host/run/script_lexer.h"
#include "host/run/script_parser.h"
#include "host/run/script_runner.h"
#include "host/run/script_session.h"
#include "host/run/script_values.h"

namespace {

using qxrun::Token;
using qxrun::TokenKind;

// The same three fields as qx_test::RunResult in script_run.h, kept local because this file does
// not include that header.
struct RunResult {
    int status;
    std::string out;
    std::string err;
};

// A script without a module: everything but calls and objects.
RunResult RunDetached(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    std::ostringstream err;
    // The empty module argument still lets the runner parse, compute and print. A call to a known
    // function then fails with "no module is loaded", which RuntimeFailuresStopWithStatusOne
    // relies on.
    qxrun::ScriptRunner runner({}, out, err);
    const int status = runner.Run(in);
    return {status, out.str(), err.str()};
}

// The counterpart of RunDetached for scripts that need functions or types: the module is loaded
// from QX_MODULE_PATH by RunScriptSession.
RunResult RunWithModule(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    std::ostringstream err;
    const int status = qxrun::RunScriptSession(QX_MODULE_PATH, in, out, err);
    return {status, out.str(), err.str()};
}

TEST(ScriptRunnerLexer, TokensOfALine) {
    std::vector<Token> tokens;
    std::string error;
    // The raw string hands the backslashes to the lexer untouched, so the text token really
    // contains two escapes to resolve: \" and \\.
    ASSERT_TRUE(
        qxrun::LexLine(R"(x = f61_10(12, 0x00FF00, 1.5, "a\"b\\c", -2) # note)", &tokens, &error))
        << error;
    // The minus is a token of its own and -2 gives two tokens, leaving negation to the parser. The
    // trailing note gives none, which makes 15 in all.
    const std::vector<TokenKind> kinds = {
        TokenKind::kIdentifier, TokenKind::kAssign,  TokenKind::kIdentifier, TokenKind::kOpenParen,
        TokenKind::kInteger,    TokenKind::kComma,   TokenKind::kInteger,    TokenKind::kComma,
        TokenKind::kReal,       TokenKind::kComma,   TokenKind::kText,       TokenKind::kComma,
        TokenKind::kMinus,      TokenKind::kInteger, TokenKind::kCloseParen,
    };
    // Fatal on purpose: the loop and the checks below index into the tokens.
    ASSERT_EQ(tokens.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(tokens[i].kind, kinds[i]) << i;
    EXPECT_EQ(tokens[2].text, "f61_10");
    EXPECT_EQ(tokens[4].integer, 12);
    EXPECT_EQ(tokens[6].integer, 0x00FF00);
    EXPECT_EQ(tokens[8].real, 1.5);
    EXPECT_EQ(tokens[10].text, "a\"b\\c");

    // A # right after the dot starts a property number, while the one after the space starts a
    // comment. The same vector is passed again, and a size of 5 shows that LexLine replaces the
    // old tokens instead of appending to them.
    ASSERT_TRUE(qxrun::LexLine("c.#8B = 20 # not #8B", &tokens, &error)) << error;
    ASSERT_EQ(tokens.size(), 5u);
    EXPECT_EQ(tokens[2].kind, TokenKind::kPropertyId);
    EXPECT_EQ(tokens[2].integer, 0x8B);
}

TEST(ScriptRunnerLexer, MalformedTokensAreRefused) {
    // In order: a text without its closing quote, an escape that is not supported, a hex prefix
    // without digits, digits running into letters, a character outside the language, a property
    // number without digits, one with a digit that is not hex, and an integer of about 1e20, which
    // is beyond even an unsigned 64-bit value of about 1.8e19.
    const char* lines[] = {
        "x = \"open", "x = \"bad \\n escape\"",   "x = 0x", "x = 12ab", "x = 1 $ 2", "x = c.#",
        "x = c.#8G",  "x = 99999999999999999999",
    };
    for (const char* line : lines) {
        std::vector<Token> tokens;
        std::string error;
        EXPECT_FALSE(qxrun::LexLine(line, &tokens, &error)) << line;
        // A refusal must come with a text, since the syntax error shown to the user is built
        // around one.
        EXPECT_FALSE(error.empty()) << line;
    }
}

TEST(ScriptRunnerParser, StatementForms) {
    std::vector<qxrun::Statement> statements;
    qxrun::SyntaxError error;
    std::istringstream script(
        "# a comment line\n"
        "\n"
        "x = 5\n"
        "c.#9B = x\n"
        "y = c.#AD.#97\n"
        "f61_10(1, 2, g(3), -x)\n");
    ASSERT_TRUE(qxrun::ParseScript(script, &statements, &error)) << error.message;
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0].line, 3);
    EXPECT_TRUE(std::holds_alternative<qxrun::Assignment>(statements[0].node));
    // In a write, the last property number is split off as the target and whatever stands before
    // it becomes the object expression, here the plain variable c.
    const auto& write = std::get<qxrun::PropertyWrite>(statements[1].node);
    EXPECT_EQ(write.id, 0x9Bu);
    EXPECT_TRUE(std::holds_alternative<qxrun::VariableRef>(write.object->node));
    const auto& read = std::get<qxrun::Assignment>(statements[2].node);
    // Chained reads nest from the right: for c.#AD.#97 the outer node is #97, and its object is
    // the node that reads #AD from c. Evaluation therefore has to go inwards first.
    const auto& outer = std::get<qxrun::PropertyRead>(read.value->node);
    EXPECT_EQ(outer.id, 0x97u);
    EXPECT_EQ(std::get<qxrun::PropertyRead>(outer.object->node).id, 0xADu);
    const auto& call = std::get<qxrun::CallStatement>(statements[3].node).call;
    EXPECT_EQ(call.name, "f61_10");
    ASSERT_EQ(call.arguments.size(), 4u);
    // Arguments are full expressions, so a call and a negated variable are nested nodes and not
    // flattened into the outer call.
    EXPECT_TRUE(std::holds_alternative<qxrun::Call>(call.arguments[2]->node));
    EXPECT_TRUE(std::holds_alternative<qxrun::Negate>(call.arguments[3]->node));
}

TEST(ScriptRunnerParser, SyntaxErrorsStopBeforeAnythingRuns) {
    struct Case {
        const char* script;
        int line;
    };
    // The number is the line where parsing fails. A bare value such as `5` or `x` is not a
    // statement, an open parenthesis does not continue onto the next line, and two statements
    // cannot share a line. The last row fails in the lexer and is reported in the same form as the
    // parser's errors.
    const Case cases[] = {
        {"print(1)\nx = \n", 2},
        {"print(1)\nprint(2)\n5\n", 3},
        {"x\n", 1},
        {"f(1, 2\n", 1},
        {"print(1) print(2)\n", 1},
        {"3 = x\n", 1},
        {"x = new\n", 1},
        {"x = c.9B\n", 1},
        {"# fine\nx = \"open\n", 2},
    };
    for (const Case& c : cases) {
        const RunResult result = RunDetached(c.script);
        EXPECT_EQ(result.status, qxrun::kScriptSyntaxError) << c.script;
        EXPECT_EQ(result.out, "") << c.script;
        // Only the line is pinned; the column may be any number, but the word has to be there.
        EXPECT_EQ(result.err.rfind("line " + std::to_string(c.line) + ", column ", 0), 0u)
            << c.script << " -> " << result.err;
        EXPECT_NE(result.err.find(": syntax error: "), std::string::npos) << result.err;
    }
}

TEST(ScriptRunnerPrint, FormatsEachKind) {
    struct Case {
        const char* expression;
        const char* printed;
    };
    // 0xFFFFFFFF must stay positive, so script integers are wider than 32 bits. For reals, 0.1
    // rules out always printing 17 digits, which would give 0.10000000000000001, and the long
    // value rules out a short fixed precision. A whole real loses its fraction: 2.0 prints as 2.
    const Case cases[] = {
        {"42", "42"},
        {"-7", "-7"},
        {"0x00FF00", "65280"},
        {"0xFFFFFFFF", "4294967295"},
        {"true", "true"},
        {"false", "false"},
        {"1.5", "1.5"},
        {"0.1", "0.1"},
        {"2.0", "2"},
        {"-0.30000000000000004", "-0.30000000000000004"},
        {"\"a \\\"quoted\\\" \\\\ text\"", "a \"quoted\" \\ text"},
        {"\"\"", ""},
    };
    for (const Case& c : cases) {
        // The value goes through a variable, so the assignment has to keep its kind as well.
        const RunResult result = RunDetached(std::string("v = ") + c.expression + "\nprint(v)\n");
        EXPECT_EQ(result.status, qxrun::kScriptOk) << c.expression << result.err;
        EXPECT_EQ(result.out, std::string(c.printed) + "\n") << c.expression;
    }
    // Arguments are joined by single spaces, and print without arguments still ends a line.
    EXPECT_EQ(RunDetached("print(1, true, 2.5, \"x\")\nprint()\n").out, "1 true 2.5 x\n\n");
}

TEST(ScriptRunnerErrors, RuntimeFailuresStopWithStatusOne) {
    struct Case {
        const char* script;
        const char* message;
    };
    // Function names are looked up before the module is needed: `nowhere` is unknown, while `line`
    // is known and fails only because there is nothing to call.
    const Case cases[] = {
        {"print(1)\nprint(y)\nprint(2)\n", "line 2: unknown variable y"},
        {"x = -\"text\"\n", "line 1: cannot negate a text"},
        {"nowhere(1)\n", "line 1: unknown function nowhere"},
        {"x = 3\ny = x.#8B\n", "line 2: integer values have no properties"},
        {"line(1, 2, 3, 4)\n", "line 1: line: no module is loaded"},
    };
    for (const Case& c : cases) {
        const RunResult result = RunDetached(c.script);
        EXPECT_EQ(result.status, qxrun::kScriptFailed) << c.script;
        EXPECT_EQ(result.err, std::string(c.message) + "\n") << c.script;
    }
    // Output written before the failure is kept, and the statement after it does not run.
    EXPECT_EQ(RunDetached("print(1)\nprint(y)\nprint(2)\n").out, "1\n");
}

// Through the real module.
TEST(ScriptRunnerModule, ObjectsAreCreatedReadAndWritten) {
    const RunResult result = RunWithModule(
        "c = new Couleur\n"
        "print(c, c.#9B, c.#97)\n"
        "c.#9B = 0x336699\n"
        "print(c.#9B, c.#98)\n"
        "t = new Trait\n"
        "t.#AC = 1.75\n"
        "t.#AD.#94 = 77\n"
        "print(t.#AC, t.#AD, t.#AD.#94)\n"
        "t.#AC = 2\n"
        "print(t.#AC)\n");
    EXPECT_EQ(result.status, qxrun::kScriptOk) << result.err;
    // 0x336699 is 3368601. The 77 is written through t.#AD and found again by a second read of
    // t.#AD, so the nested write must change the colour that t holds and not a detached copy. The
    // last line shows that a property holding 1.75 also takes an integer.
    EXPECT_EQ(result.out, "<Couleur> 0 255\n3368601 21\n1.75 <Couleur> 77\n2\n");
}

TEST(ScriptRunnerModule, EveryReadableNameIsAFunctionOfTheModule) {
    for (const qxrun::NamedFunction& f : qxrun::NamedFunctions()) {
        // Seven texts: no function takes them (a face name alone is a form of font).
        const RunResult result =
            RunWithModule(std::string(f.name) +
                          "(\"no\", \"such\", \"form\", \"of\", \"any\", \"of\", \"them\")\n");
        EXPECT_EQ(result.status, qxrun::kScriptFailed) << f.name;
        EXPECT_EQ(result.err.find("has no function"), std::string::npos) << result.err;
        EXPECT_EQ(result.err.find("unknown function"), std::string::npos) << result.err;
    }
}

TEST(ScriptRunnerModule, FailuresNameTheLine) {
    struct Case {
        const char* script;
        int status;
        const char* message;
    };
    // A function can be given by its readable name or as f<component>_<function>, and the message
    // repeats the form the script used. The real 4.5 is not rounded to fit an integer parameter.
    // The last row is 2^32, one more than 32 bits can hold: the script can carry it, but the
    // property refuses it.
    const Case cases[] = {
        {"x = 1\nline(1, 2, 3, 4.5)\n", 1,
         "line 2: line: no overload takes (integer, integer, integer, real); line takes:"},
        {"f61_10(1, 2, 3)\n", 1,
         "line 1: f61_10: no overload takes (integer, integer, integer); f61_10 takes:"},
        {"f61_10(1, \"x\")\n", 1,
         "line 1: f61_10: no overload takes (integer, text); f61_10 takes:"},
        {"f61_53()\n", 1, "line 1: f61_53: component 61 has no function 53"},
        {"f7_1()\n", 1, "line 1: f7_1: the module has no component 7"},
        {"x = new Nothing\n", 1, "line 1: unknown type Nothing"},
        {"c = new Couleur\nc.#1234 = 1\n", 1, "line 2: Couleur has no writable property #1234"},
        {"c = new Couleur\nx = c.#1234\n", 1, "line 2: Couleur has no readable property #1234"},
        {"c = new Couleur\nc.#9B = \"red\"\n", 1, "line 2: an integer property cannot take a text"},
        {"c = new Couleur\nc.#9B = 0x100000000\n", 1,
         "line 2: integer out of 32-bit range: 4294967296"},
    };
    for (const Case& c : cases) {
        const RunResult result = RunWithModule(c.script);
        EXPECT_EQ(result.status, c.status) << c.script;
        // The first line; a call that no overload takes lists the overloads after it.
        EXPECT_EQ(result.err.substr(0, result.err.find('\n') + 1), std::string(c.message) + "\n")
            << c.script;
    }
}

TEST(ScriptRunnerModule, ACallNoOverloadTakesListsTheOverloads) {
    const RunResult result = RunWithModule("line(1, 2)\n");
    EXPECT_EQ(result.status, qxrun::kScriptFailed);
    // One line per overload of function 10, each with its parameters by name and type.
    size_t listed = 0;
    // The search text starts with a line break and the indent, so the mention of `line` in the
    // first message line is not counted. Moving on by one character is enough to avoid finding the
    // same place twice.
    for (size_t at = result.err.find("\n    line("); at != std::string::npos;
         at = result.err.find("\n    line(", at + 1))
        ++listed;
    EXPECT_EQ(listed, 10u) << result.err;
    // The break at the end of the search text makes this the whole entry, so a longer overload
    // that begins with the same four parameters cannot satisfy it.
    EXPECT_NE(result.err.find("\n    line(x1: int32, y1: int32, x2: int32, y2: int32)\n"),
              std::string::npos)
        << result.err;
    // The longest form is checked too: it shows how a destination and an object type are written
    // beside plain integers.
    EXPECT_NE(result.err.find("\n    line(destination: destination(Image), x1: int32, y1: int32, "
                              "x2: int32, y2: int32, colour: Couleur, width: int32)\n"),
              std::string::npos)
        << result.err;
}

}  // namespace
