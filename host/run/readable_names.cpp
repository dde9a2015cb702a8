/*
 * Keeps two constant tables that translate readable words into the numbers a component is
 * addressed by, with a linear search over each. ScriptRunner::EvaluateCall turns to the function
 * table when a call is not written in the numbered form, and ScriptRunner::PropertyId uses the
 * property table to resolve a name after a dot. Both searches compare bytes exactly, so case
 * matters. The tables are fixed at compile time, so the spans and pointers handed out stay valid
 * for the whole run.
 */
#include "host/run/readable_names.h"

namespace qxrun {

namespace {

// Every function of the drawing component (61); there is no function 53.
constexpr NamedFunction kNamedFunctions[] = {
    {"image_to_array", 61, 1},
    {"new_image", 61, 2},
    {"crop", 61, 3},
    {"border", 61, 4},
    {"near_colour", 61, 5},
    {"mix", 61, 6},
    {"shadow", 61, 7},
    {"begin_drawing", 61, 8},
    {"end_drawing", 61, 9},
    {"line", 61, 10},
    {"point", 61, 11},
    {"pen", 61, 12},
    {"brush", 61, 13},
    {"rectangle", 61, 14},
    {"ellipse", 61, 15},
    {"chord", 61, 16},
    {"pie", 61, 17},
    {"arc", 61, 18},
    {"flood_fill", 61, 19},
    {"text", 61, 20},
    {"polygon", 61, 21},
    {"font", 61, 22},
    {"raster_mode", 61, 23},
    {"gradient", 61, 24},
    {"save_bmp", 61, 25},
    {"save_jpeg", 61, 26},
    {"save_gif", 61, 27},
    {"save_png", 61, 28},
    {"shift_hsl", 61, 29},
    {"resize", 61, 30},
    {"mirror_horizontal", 61, 31},
    {"mirror_vertical", 61, 32},
    {"rotate", 61, 33},
    {"invert", 61, 34},
    {"shift_hue", 61, 35},
    {"shift_saturation", 61, 36},
    {"shift_lightness", 61, 37},
    {"pixel_colour", 61, 38},
    {"pixel_opacity", 61, 39},
    {"capture_screen", 61, 40},
    {"capture_window", 61, 41},
    {"image_from_pixels", 61, 42},
    {"multiply_opacity", 61, 43},
    {"copy_image", 61, 44},
    {"save_icon", 61, 45},
    {"save_tiff", 61, 46},
    {"markup_text", 61, 47},
    {"round_rectangle", 61, 48},
    {"framed_rectangle", 61, 49},
    {"dominant_colour", 61, 50},
    {"polyline", 61, 51},
    {"option", 61, 52},
    {"svg_colour_substitution", 61, 54},
    {"blur", 61, 55},
};

// The type is part of the key because property words repeat: "colour" is 0x9B on Couleur, 0xAD on
// Trait and 0xBA on Fond. Type names are in the short form that ShortTypeName yields, and an
// accented one such as "Dégradé" has to match in its encoded bytes.
constexpr NamedProperty kNamedProperties[] = {
    {"Image", "has_content", 0x89}, {"Image", "height", 0x8A},
    {"Image", "width", 0x8B},       {"Image", "bits_per_pixel", 0x8C},
    {"Image", "has_alpha", 0x8D},   {"Image", "data_source", 0x8E},
    {"Image", "background", 0x8F},  {"Image", "scale", 0x90},
    {"Couleur", "red", 0x94},       {"Couleur", "green", 0x95},
    {"Couleur", "blue", 0x96},      {"Couleur", "opacity", 0x97},
    {"Couleur", "hue", 0x98},       {"Couleur", "saturation", 0x99},
    {"Couleur", "lightness", 0x9A}, {"Couleur", "colour", 0x9B},
    {"Trait", "style", 0xAB},       {"Trait", "thickness", 0xAC},
    {"Trait", "colour", 0xAD},      {"Coin", "width", 0xAF},
    {"Coin", "height", 0xB0},       {"Dégradé", "colour1", 0xB2},
    {"Dégradé", "colour2", 0xB3},   {"Dégradé", "angle", 0xB4},
    {"Dégradé", "colour3", 0xB5},   {"Dégradé", "position3", 0xB6},
    {"Dégradé", "colour4", 0xB7},   {"Dégradé", "position4", 0xB8},
    {"Fond", "colour", 0xBA},       {"Fond", "style", 0xBB},
    {"Fond", "hatch", 0xBC},        {"Fond", "gradient", 0xBD},
};

}  // namespace

std::span<const NamedFunction> NamedFunctions() {
    return kNamedFunctions;
}

// Null means the word is unknown; the caller must test for it before reading the numbers. The
// pointer refers to the table itself, so nobody frees it.
const NamedFunction* FindNamedFunction(std::string_view name) {
    for (const NamedFunction& f : kNamedFunctions)
        if (name == f.name) return &f;
    return nullptr;
}

std::span<const NamedProperty> NamedProperties() {
    return kNamedProperties;
}

// An unknown type and a known type without that property both give nullopt, so a caller cannot
// tell the two apart from the result.
std::optional<uint32_t> FindPropertyId(std::string_view type, std::string_view name) {
    for (const NamedProperty& p : kNamedProperties)
        if (type == p.type && name == p.name) return p.id;
    return std::nullopt;
}

}  // namespace qxrun
