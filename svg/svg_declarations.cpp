/*
 * Cuts a declaration list at each ";" and hands the pieces to the handler in text order, as views
 * into the caller's text that live no longer than it does.
 */
#include "svg/svg_declarations.h"

#include "svg/svg_text_views.h"

void ParseDeclarations(std::string_view text,
                       const std::function<void(std::string_view, std::string_view)>& handler) {
    while (!text.empty()) {
        while (!text.empty() && IsSvgSpace(text.front()))
            text.remove_prefix(1);
        if (text.empty()) break;
        const size_t semicolon = text.find(';');
        const std::string_view declaration = text.substr(0, semicolon);
        text.remove_prefix(semicolon == std::string_view::npos ? text.size() : semicolon + 1);
        // Only the first ":" separates name and value; later colons stay in the value.
        const size_t colon = declaration.find(':');
        if (colon == std::string_view::npos) continue;
        std::string_view name = declaration.substr(0, colon);
        while (!name.empty() && IsSvgSpace(name.back()))
            name.remove_suffix(1);
        handler(name, TrimSvgSpace(declaration.substr(colon + 1)));
    }
}
