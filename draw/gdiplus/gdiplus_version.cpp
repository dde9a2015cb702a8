/*
 * Reads the FileVersion text from the GDI+ version block and compares such a text with the lowest
 * accepted version. The two functions are independent: an unreadable version comes back as empty
 * text, which the comparison rejects.
 */
#include "draw/gdiplus/gdiplus_version.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "draw/version_info_loader.h"

bool bGdiPlusVersionTextOk(const WCHAR* text) {
    if (text == nullptr || *text == 0) return false;
    constexpr uint64_t kNeeded[4] = {5, 1, 3102, 2758};
    uint64_t parts[4] = {0, 0, 0, 0};
    const WCHAR* p = text;
    for (int i = 0; i < 4; ++i) {
        if (*p < u'0' || *p > u'9') break;
        uint64_t value = 0;
        // Saturates: a longer number is larger than every needed part anyway.
        while (*p >= u'0' && *p <= u'9') {
            if (value < 0xFFFFFFFFu) value = value * 10 + static_cast<uint64_t>(*p - u'0');
            ++p;
        }
        parts[i] = value > 0xFFFFFFFFu ? 0xFFFFFFFFu : value;
        // Text after a number ends the parse, and the parts not reached stay 0.
        if (*p != u'.') break;
        ++p;
    }
    for (int i = 0; i < 4; ++i) {
        // The first differing part decides: "5.2" passes because 2 exceeds 1, while "5.1.3102"
        // fails because its missing fourth part is 0.
        if (parts[i] != kNeeded[i]) return parts[i] > kNeeded[i];
    }
    return true;
}

std::u16string ReadGdiPlusVersionText() {
    CVersionInfoLoader loader;
    if (!loader.bLoad() || loader.pfnVerQueryValue() == nullptr) return {};
    const PfnVerQueryValueW query = loader.pfnVerQueryValue();
    void* value = nullptr;
    UINT length = 0;
    if (!query(loader.pGetData(), u"\\VarFileInfo\\Translation", &value, &length) ||
        value == nullptr || length < 4)
        return {};
    // The first four bytes are a language and a code page; 0x0409 and 0x04B0 give the block name
    // "040904B0".
    WORD translation[2];
    std::memcpy(translation, value, sizeof(translation));
    char narrow[64];
    std::snprintf(narrow, sizeof(narrow), "\\StringFileInfo\\%04X%04X\\FileVersion", translation[0],
                  translation[1]);
    std::u16string path(narrow, narrow + std::strlen(narrow));
    auto text = [&](const char16_t* subBlock) -> std::u16string {
        void* found = nullptr;
        UINT count = 0;
        if (!query(loader.pGetData(), subBlock, &found, &count) || found == nullptr || count == 0)
            return {};
        const auto* chars = static_cast<const char16_t*>(found);
        std::u16string out(chars, count);
        // The reported length includes the terminating null, which must not become part of the
        // text.
        while (!out.empty() && out.back() == 0)
            out.pop_back();
        return out;
    };
    std::u16string version = text(path.c_str());
    if (version.empty()) version = text(u"\\StringFileInfo\\040904E4\\FileVersion");
    return version;
}
