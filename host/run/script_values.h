// The values a drawing script computes with: integers, booleans, reals, texts, language
// objects (held by a counted reference), byte buffers (what a save into memory answers) and
// image controls (windows the script made), and how print writes them.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "host/components/image_control.h"
#include "host/vm/language_types.h"

namespace qxrun {

// A language object with the name of its type ("Couleur", "Image", ...).
struct ScriptObject {
    std::shared_ptr<qxhost::ObjectRef> ref;
    std::string typeName;
};

struct ScriptBuffer {
    std::vector<uint8_t> bytes;
};

// An image control; it is a destination wherever a function declares one.
struct ScriptWindow {
    qxhost::ImageControlRef control;
};

// A rectangle value {x1, y1, x2, y2}, made by the `box` built-in.
struct ScriptRect {
    int32_t x1 = 0;
    int32_t y1 = 0;
    int32_t x2 = 0;
    int32_t y2 = 0;
};

// A font value of the language (VM type 65), made by the font_value built-in: the fields the
// module reads, in its order.
struct ScriptFont {
    std::string face;
    int32_t style = 0;  // 8 bold, 4 italic, 2 underline, 0x10 strike-out
    double size = 12.0;
    int32_t angle = 0;             // degrees
    uint32_t colour = 0xFFFFFFFD;  // -3: no colour
    uint8_t charSet = 1;
    uint16_t unit = 2;  // 2: points
    double scale = 1.0;
    double letterSpacing = 0.0;
};

struct NoValue {};

using ScriptValue = std::variant<NoValue, int64_t, bool, double, std::string, ScriptObject,
                                 ScriptBuffer, ScriptWindow, ScriptFont, ScriptRect>;

// What print writes: integers in decimal, true/false, reals in shortest round-trip form,
// texts as they are, objects as <TypeName>, buffers as <buffer of N bytes>, windows as
// <window W x H>, fonts as <font FACE SIZE>, boxes as <box x1 y1 x2 y2>, no value as nothing.
std::string FormatValue(const ScriptValue& value);

// The kind of a value as the runner's messages name it: "integer", "real", ...
std::string KindName(const ScriptValue& value);

}  // namespace qxrun
