/*
 * Splits style sheet text into rules and files the declarations under each selector, class
 * selectors in one map without their dot, the others in a second map. The maps hold plain
 * integers, each a pointer to a heap string that ReleaseText can delete. Lookups return text
 * inside those strings, so a result is good only until its rule grows or the maps are cleared.
 */
#include "svg/svg_css_rules.h"

#include <memory>
#include <string>

#include "svg/svg_text_views.h"

namespace {

void ReleaseText(uintptr_t value) {
    std::unique_ptr<std::string>(reinterpret_cast<std::string*>(value));
}

// Trimmed, tab, CR and LF as spaces, runs of spaces as one.
std::string NormaliseSelector(std::string_view selector) {
    std::string out;
    for (char c : TrimSvgSpace(selector)) {
        if (IsSvgSpace(c)) c = ' ';
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

void AppendRule(CSvgNameMap* map, const std::string& key, std::string_view declarations) {
    uintptr_t value = 0;
    // A later rule for the same key extends the stored string, with a ";" added where neither side
    // has one: "fill:red" and then "r:2" give "fill:red;r:2".
    if (map->bFind(key.c_str(), &value)) {
        auto* text = reinterpret_cast<std::string*>(value);
        if (!text->empty() && text->back() != ';' && declarations.front() != ';') *text += ';';
        *text += declarations;
        return;
    }
    auto text = std::make_unique<std::string>(declarations);
    // The string is given up only when the map took it; otherwise it is freed here.
    if (map->bInsert(key.c_str(), reinterpret_cast<uintptr_t>(text.get()))) text.release();
}

const char* pFind(const CSvgNameMap& map, const char* key) {
    uintptr_t value = 0;
    if (key == nullptr || !map.bFind(key, &value)) return nullptr;
    return reinterpret_cast<const std::string*>(value)->c_str();
}

}  // namespace

CSvgCssRules::CSvgCssRules() : m_elements(ReleaseText), m_classes(ReleaseText) {}

void CSvgCssRules::ReadCssRules(std::string_view sheet) {
    size_t pos = 0;
    for (;;) {
        while (pos < sheet.size() && IsSvgSpace(sheet[pos]))
            ++pos;
        const size_t close = sheet.find('}', pos);
        if (close == std::string_view::npos) return;
        // The offset is relative to pos. In "rect{fill:red}" open is 4 and close is 13, so the
        // declarations are the 8 characters from 5.
        const size_t open = sheet.substr(pos, close - pos).rfind('{');
        if (open != std::string_view::npos) {
            const std::string_view declarations =
                TrimSvgSpace(sheet.substr(pos + open + 1, close - pos - open - 1));
            std::string_view selectors = sheet.substr(pos, open);
            // An empty block adds nothing, and AppendRule relies on that because it reads
            // declarations.front().
            while (!declarations.empty()) {
                const size_t comma = selectors.find(',');
                const std::string selector = NormaliseSelector(selectors.substr(0, comma));
                if (!selector.empty()) {
                    if (selector.front() == '.')
                        AppendRule(&m_classes, selector.substr(1), declarations);
                    else
                        AppendRule(&m_elements, selector, declarations);
                }
                if (comma == std::string_view::npos) break;
                selectors.remove_prefix(comma + 1);
            }
        }
        pos = close + 1;
    }
}

const char* CSvgCssRules::pGetElementRule(const char* tagName) const {
    return pFind(m_elements, tagName);
}

const char* CSvgCssRules::pGetClassRule(const char* className) const {
    return pFind(m_classes, className);
}

void CSvgCssRules::Clear() {
    m_elements.Clear();
    m_classes.Clear();
}
