#include "component/functions/save_file_name.h"

namespace {

bool bIsSeparator(char16_t c) {
    return c == u'\\' || c == u'/';
}

// The name's own part starts after its last separator (or its drive); an extension is its last
// "." and what follows. Found without a length limit, so that a long name keeps its extension.
bool bHasExtension(const std::u16string& name) {
    for (size_t i = name.size(); i > 0; --i) {
        const char16_t c = name[i - 1];
        if (c == u'.') return true;
        if (bIsSeparator(c) || (c == u':' && i == 2)) return false;
    }
    return false;
}

}  // namespace

bool bIsInMemoryFileName(LPCWSTR name) {
    return name != nullptr && std::u16string_view(name) == kInMemoryFileName;
}

LPCWSTR pGetSaveExtension(int32_t format) {
    switch (format) {
        case 0:
            return u".bmp";
        case 1:
            return u".png";
        case 3:
            return u".jpg";
        case 4:
            return u".gif";
        case 5:
            return u".ico";
        case 6:
            return u".tif";
        case 7:
            return u".webp";
        default:
            return nullptr;
    }
}

int32_t nAppendSaveExtension(LPCWSTR name, int32_t format, std::u16string& out) {
    out = name != nullptr ? name : u"";
    LPCWSTR const extension = pGetSaveExtension(format);
    if (extension != nullptr && !bHasExtension(out)) out += extension;
    return static_cast<int32_t>(out.size());
}
