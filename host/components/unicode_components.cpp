/*
 * Answers two kinds of request from the VM: the script of a character, looked up in ICU, and a
 * line of UTF-16 put into visual order by FriBidi. Both objects take their identity calls and
 * reference count from one base class and add a single method each. Registration creates one of
 * each and hands the same pointer to every query, so the objects hold no state but the count.
 */
#include "host/components/unicode_components.h"

#include <fribidi.h>
#include <unicode/uscript.h>

#include <atomic>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/fonts/text_utf.h"
#include "vm/protocol/unicode_components.h"

namespace qxhost {

namespace {

template <class Interface>
class CountedProxy : public Interface {
public:
    int32_t nGetProtocol() override { return 1; }
    int32_t nGetVersion() override { return 1; }
    int32_t nGetComposante() override { return kUnicodeComposante; }
    void Release() override {
        if (--refs_ == 0) delete this;
    }

protected:
    virtual ~CountedProxy() = default;

private:
    // Starts at one, the reference of whoever created the object; the Release that brings it to
    // zero deletes it.
    std::atomic<int32_t> refs_{1};
};

class UnicodeManager final : public CountedProxy<IUnicodeManagerProxy> {
public:
    int32_t nGetScriptCode(uint32_t codePoint) override {
        UErrorCode status = U_ZERO_ERROR;
        const UScriptCode script = uscript_getScript(static_cast<UChar32>(codePoint), &status);
        // Inherited is the script of combining marks such as U+0301, which take the script of the
        // character before them; they are answered as common, and so is a failed lookup.
        if (U_FAILURE(status) || script == USCRIPT_INHERITED) return USCRIPT_COMMON;
        return script;
    }
};

class UnicodeRenderer final : public CountedProxy<IUnicodeRendererProxy> {
public:
    int32_t nReorderText(const WCHAR* text, int32_t length, WCHAR* out, int32_t capacity, int32_t,
                         int32_t, int32_t) override {
        if (!text || !out || length < 0 || capacity < 0) return -1;
        std::vector<FriBidiChar> logical;
        logical.reserve(static_cast<size_t>(length));
        const std::u16string_view view(text, static_cast<size_t>(length));
        // Works in whole characters, not UTF-16 units, so that reordering cannot swap the two
        // halves of a surrogate pair.
        for (size_t i = 0; i < view.size();) {
            size_t units = 1;
            logical.push_back(qx::fonts::DecodeUtf16At(view, i, &units));
            i += units;
        }
        // Levels and reordering only: shaping and mirroring are left to the text's user.
        const auto count = static_cast<FriBidiStrIndex>(logical.size());
        std::vector<FriBidiChar> visual = logical;
        if (count > 0) {
            std::vector<FriBidiCharType> types(logical.size());
            std::vector<FriBidiBracketType> brackets(logical.size());
            std::vector<FriBidiLevel> levels(logical.size());
            fribidi_get_bidi_types(logical.data(), count, types.data());
            fribidi_get_bracket_types(logical.data(), count, types.data(), brackets.data());
            // The paragraph direction is fixed rather than detected. Alef, bet, a space and "ab"
            // get the levels 1 1 1 2 2 and come out as "ab", a space, bet, alef.
            FriBidiParType base = FRIBIDI_PAR_RTL;
            if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), count, &base,
                                                     levels.data()))
                return -1;
            if (!fribidi_reorder_line(FRIBIDI_FLAGS_DEFAULT, types.data(), count, 0, base,
                                      levels.data(), visual.data(), nullptr))
                return -1;
        }
        const int32_t room = capacity < length ? capacity : length;
        int32_t written = 0;
        for (size_t i = 0; i < logical.size(); ++i) {
            const uint32_t c = visual[i];
            if (c >= 0x10000) {
                // Text that does not fit is cut between characters: a pair is written whole or not
                // at all.
                if (written + 2 > room) break;
                // U+1F600 less 0x10000 is 0xF600, which gives 0xD83D here and 0xDE00 on the next
                // line.
                out[written++] = static_cast<WCHAR>(0xD800 + ((c - 0x10000) >> 10));
                out[written++] = static_cast<WCHAR>(0xDC00 + ((c - 0x10000) & 0x3FF));
            } else {
                if (written + 1 > room) break;
                out[written++] = static_cast<WCHAR>(c);
            }
        }
        return written;
    }
};

}  // namespace

IComposanteProxy* NewUnicodeManager() {
    return new UnicodeManager();
}
IComposanteProxy* NewUnicodeRenderer() {
    return new UnicodeRenderer();
}

void RegisterUnicodeComponents(Services& services) {
    // The module forgets the proxies it is given and never releases them: the services keep
    // one of each, released with them.
    auto release = [](IComposanteProxy* proxy) { proxy->Release(); };
    std::shared_ptr<IComposanteProxy> manager(NewUnicodeManager(), release);
    std::shared_ptr<IComposanteProxy> renderer(NewUnicodeRenderer(), release);
    // The lambda's copy of the shared pointer keeps the proxy alive after this function returns.
    services.RegisterProxy(kUnicodeManagerName,
                           [manager](int32_t, int32_t, CXError*) { return manager.get(); });
    services.RegisterProxy(kUnicodeRendererName,
                           [renderer](int32_t, int32_t, CXError*) { return renderer.get(); });
}

}  // namespace qxhost
