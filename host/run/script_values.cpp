/*
 * Turns a ScriptValue into text in two ways: its content as print shows it, and the name of its
 * kind for messages. Both functions hand the variant to a local visitor with an overload for each
 * alternative, so an alternative added to the variant needs one in both visitors. Plain reals and
 * font sizes share one formatting helper.
 */
#include "host/run/script_values.h"

#include <charconv>
#include <system_error>

namespace qxrun {

namespace {

std::string FormatReal(double value) {
    char buffer[64];
    // Without a precision argument, to_chars picks the shortest digits that read back as the same
    // double, whatever the locale: 0.1 gives "0.1", and 12.0 gives "12", which looks like an
    // integer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (result.ec != std::errc()) return "?";
    // to_chars writes no terminating zero, so the end of the text comes from result.ptr.
    return std::string(buffer, result.ptr);
}

}  // namespace

std::string FormatValue(const ScriptValue& value) {
    struct Visitor {
        std::string operator()(NoValue) const { return {}; }
        std::string operator()(int64_t v) const { return std::to_string(v); }
        std::string operator()(bool v) const { return v ? "true" : "false"; }
        std::string operator()(double v) const { return FormatReal(v); }
        std::string operator()(const std::string& v) const { return v; }
        std::string operator()(const ScriptObject& v) const { return "<" + v.typeName + ">"; }
        std::string operator()(const ScriptBuffer& v) const {
            return "<buffer of " + std::to_string(v.bytes.size()) + " bytes>";
        }
        std::string operator()(const ScriptWindow& v) const {
            // The size is asked of the control at the moment of formatting, so the value must hold
            // one.
            return "<window " + std::to_string(v.control->nGetWidth()) + " x " +
                   std::to_string(v.control->nGetHeight()) + ">";
        }
        std::string operator()(const ScriptRect& v) const {
            return "<box " + std::to_string(v.x1) + " " + std::to_string(v.y1) + " " +
                   std::to_string(v.x2) + " " + std::to_string(v.y2) + ">";
        }
        std::string operator()(const ScriptFont& v) const {
            return "<font " + v.face + " " + FormatReal(v.size) + ">";
        }
    };
    return std::visit(Visitor{}, value);
}

std::string KindName(const ScriptValue& value) {
    struct Visitor {
        std::string operator()(NoValue) const { return "nothing"; }
        std::string operator()(int64_t) const { return "integer"; }
        std::string operator()(bool) const { return "boolean"; }
        std::string operator()(double) const { return "real"; }
        std::string operator()(const std::string&) const { return "text"; }
        // An object answers with its own type name, so a message can say "Image" where other kinds
        // get a fixed word.
        std::string operator()(const ScriptObject& v) const { return v.typeName; }
        std::string operator()(const ScriptBuffer&) const { return "buffer"; }
        std::string operator()(const ScriptWindow&) const { return "window"; }
        std::string operator()(const ScriptRect&) const { return "box"; }
        std::string operator()(const ScriptFont&) const { return "font"; }
    };
    return std::visit(Visitor{}, value);
}

}  // namespace qxrun
