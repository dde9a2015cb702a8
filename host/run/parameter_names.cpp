/*
 * Gives an overload's parameters readable names by matching its declared types against short
 * strings of names kept per function. A function's string is cut into alternative forms, which are
 * tried in order until one fits the types; when none does, or the function has no string, the
 * parameters are numbered. The description then joins each name with its type. Throughout, element
 * 0 of the types is the result, so the name at index i - 1 belongs to type i.
 */
#include "host/run/parameter_names.h"

#include <sstream>
#include <string_view>

#include "vm/protocol/vm_types.h"

namespace qxrun {

namespace {

// The parameters of each function of component 61, in the order of its longest form. A
// leading "d " marks an optional destination first; forms are tried in order, separated by
// " | ", and a form whose `name:Type` does not match the parameter's type is skipped. A
// point takes the names of x and y, a rectangle those of x1 .. y2.
struct FunctionParameters {
    int32_t function;
    const char* forms;
};

// The first form that fits wins, so a form with a constraint has to stand before a looser one:
// with "face size style angle" first, function 22 would never reach "font:font". A leading "d " is
// written once and holds for all forms of its entry.
constexpr FunctionParameters kParameters[] = {
    {1, "source array flags"},
    {2, "source option width height"},
    {3, "image x y width height"},
    {4, "image colour width flag"},
    {5, "image colour percentage"},
    {6, "target source opacity"},
    {7, "image colour opacity flag"},
    {8, "destination flags"},
    {9, "destination"},
    {10, "d x1 y1 x2 y2 colour width"},
    {11, "d x y colour opacity"},
    {12, "d colour style width opacity"},
    {13, "d colour kind hatch opacity"},
    {14, "d x1 y1 x2 y2 fill line"},
    {15, "d x1 y1 x2 y2 fill line"},
    {16, "d x1 y1 x2 y2 xs ys xe ye fill line"},
    {17, "d x1 y1 x2 y2 xs ys xe ye fill line"},
    {18, "d x1 y1 x2 y2 xs ys xe ye colour width"},
    {19, "d x y fill border"},
    {20, "d x y text colour at_point"},
    {21, "d count:int32 x1 y1 x2 y2 | points fill line"},
    {22, "d font:font | face size style angle"},
    {23, "d mode"},
    {24,
     "d x1 y1 x2 y2 fill:Fond | x1 y1 x2 y2 start end angle colour3 position3 colour4 "
     "position4"},
    {25, "destination file colour_count"},
    {26, "destination file quality flags"},
    {27, "destination file colour_count"},
    {28, "destination file transparent_colour"},
    {29, "destination hue saturation lightness target"},
    {30, "destination width height mode"},
    {31, "destination"},
    {32, "destination"},
    {33, "destination angle centre_x:real centre_y mode | destination angle mode"},
    {34, "destination"},
    {35, "destination amount target"},
    {36, "destination amount target"},
    {37, "destination amount target"},
    {38, "d x y"},
    {39, "d x y"},
    {40, "x y width height"},
    {41, "window mode"},
    {42, "pixels pixel_type width height"},
    {43, "destination percentage"},
    {44, "source target sx sy sw sh dx dy dw dh"},
    {45, "icon file"},
    {46, "images file"},
    {47, "d x y text width height"},
    {48, "d x1 y1 x2 y2 frame:Cadre fill | x1 y1 x2 y2 corner fill line"},
    {49, "d x1 y1 x2 y2 frame fill"},
    {50, "destination"},
    {51, "d count:int32 x1 y1 x2 y2 | points line"},
    {52, "option value"},
    {54, "from to"},
    {55, "d area:rectangle radius | area:Polygone radius | radius"},
};

// Gives at least one part, and keeps empty ones. The separator must not be empty, or `start` would
// never advance. For the last part `end` is npos, and substr cuts the oversized length at the end
// of the text.
std::vector<std::string> Split(std::string_view text, std::string_view separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        const size_t end = text.find(separator, start);
        parts.emplace_back(text.substr(start, end - start));
        if (end == std::string_view::npos) break;
        start = end + separator.size();
    }
    return parts;
}

// Words are cut at any run of whitespace, so none of them is empty; NameWithForm relies on that
// when it looks at a name's first letter.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string word; in >> word;)
        words.push_back(word);
    return words;
}

// The type as a constraint compares it: its description without flag suffixes.
std::string BaseType(VMTypeWord word, const qxhost::ComponentInfo& component) {
    std::string text = qxhost::DescribeTypeWord(word, component);
    // A description such as "int32+flag" is compared as "int32", so one constraint fits the type
    // with and without flags.
    const size_t plus = text.find('+');
    return plus == std::string::npos ? text : text.substr(0, plus);
}

// The names one form gives, or nothing when a constraint does not hold.
bool NameWithForm(const std::vector<std::string>& form, bool optionalDestination,
                  const qxhost::OverloadInfo& overload, const qxhost::ComponentInfo& component,
                  std::vector<std::string>* names) {
    // A form that failed earlier may have left some names in the list.
    names->clear();
    size_t i = 1;  // types[0] is the result
    // `i` walks the types and `k` the words of the form. They drift apart, because a destination
    // uses no word, a point uses two and a rectangle four.
    size_t k = 0;
    // When the first parameter is no destination, nothing is added and the form's first word goes
    // to that parameter.
    if (optionalDestination && overload.types.size() > 1 &&
        TypeWordType(overload.types[1]) == kVMDestination) {
        names->push_back("destination");
        ++i;
    }
    for (; i < overload.types.size(); ++i) {
        const VMTypeWord word = overload.types[i];
        const EVMType type = TypeWordType(word);
        // Parameters beyond the form's words are numbered by their position. The reverse is no
        // failure either: words left over are ignored, so a shorter overload fits the longest
        // form.
        if (k >= form.size()) {
            names->push_back("argument " + std::to_string(i));
            continue;
        }
        const std::string& entry = form[k];
        const size_t colon = entry.find(':');
        const std::string name = entry.substr(0, colon);
        // Any name starting with x will do, not just "x". For function 16, a destination, a
        // rectangle, two points and two more parameters give destination, box, point (xs ys),
        // point (xe ye), fill and line. The size test makes sure both words exist before they are
        // skipped.
        if (type == kVMPoint && name[0] == 'x' && k + 2 <= form.size()) {
            names->push_back("point");
            k += 2;
            continue;
        }
        if (type == kVMRect && name[0] == 'x' && k + 4 <= form.size()) {
            names->push_back("box");
            k += 4;
            continue;
        }
        // For function 33, an int32 after the angle does not match "centre_x:real", so this form
        // fails and the next one names that parameter "mode".
        if (colon != std::string::npos && BaseType(word, component) != entry.substr(colon + 1))
            return false;
        names->push_back(name);
        ++k;
    }
    return true;
}

}  // namespace

std::vector<std::string> ParameterNames(int32_t composante, int32_t function,
                                        const qxhost::OverloadInfo& overload,
                                        const qxhost::ComponentInfo& component) {
    std::vector<std::string> names;
    const char* forms = nullptr;
    // The table describes component 61 alone; the same function number in another component must
    // not pick up its names.
    if (composante == 61)
        for (const FunctionParameters& p : kParameters)
            if (p.function == function) forms = p.forms;
    if (forms != nullptr) {
        std::string text = forms;
        // Searching backwards from position 0 tests only the start of the text. The marker is
        // removed before the split, or "d" would be taken for the first parameter's name.
        const bool optionalDestination = text.rfind("d ", 0) == 0;
        if (optionalDestination) text.erase(0, 2);
        const std::vector<std::string> alternatives = Split(text, " | ");
        for (const std::string& alternative : alternatives)
            if (NameWithForm(Words(alternative), optionalDestination, overload, component, &names))
                return names;
    }
    // The last form tried may have failed half-way and left names behind, which would shift the
    // numbered ones.
    names.clear();
    for (size_t i = 1; i < overload.types.size(); ++i)
        names.push_back("argument " + std::to_string(i));
    return names;
}

std::string DescribeNamedOverload(const std::string& name, int32_t composante, int32_t function,
                                  const qxhost::OverloadInfo& overload,
                                  const qxhost::ComponentInfo& component) {
    const std::vector<std::string> names =
        ParameterNames(composante, function, overload, component);
    std::string text = name + "(";
    for (size_t i = 1; i < overload.types.size(); ++i) {
        if (i != 1) text += ", ";
        // ParameterNames gives exactly one name per declared parameter, which keeps this index in
        // range.
        text += names[i - 1] + ": " + qxhost::DescribeTypeWord(overload.types[i], component);
    }
    // The comma is needed only after a declared parameter: without any, the text is "name(...)".
    if (overload.VariableArgs()) text += overload.types.size() > 1 ? ", ..." : "...";
    return text + ")";
}

}  // namespace qxrun
