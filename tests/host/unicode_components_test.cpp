#include "host/components/unicode_components.h"

#include <gtest/gtest.h>

#include <string>

#include "vm/protocol/unicode_components.h"

namespace {

TEST(UnicodeManager, AnswersIcuScriptCodes) {
    auto* manager = static_cast<IUnicodeManagerProxy*>(qxhost::NewUnicodeManager());
    const struct {
        uint32_t codePoint;
        int32_t script;
    } cases[] = {
        {u'a', 25},     // Latin
        {0x0627, 2},    // Arabic
        {0x05D0, 19},   // Hebrew
        {0x0915, 10},   // Devanagari
        {0x0E01, 38},   // Thai
        {u'1', 0},      // Common
        {0x0301, 0},    // Inherited answers Common
        {0x1D400, 0},   // a mathematical letter: Common
        {0x10330, 13},  // Gothic, beyond the 16-bit plane
    };
    for (const auto& c : cases)
        EXPECT_EQ(manager->nGetScriptCode(c.codePoint), c.script) << std::hex << c.codePoint;
    manager->Release();
}

TEST(UnicodeRenderer, ReordersOneRightToLeftItemWithinTheGivenLength) {
    auto* renderer = static_cast<IUnicodeRendererProxy*>(qxhost::NewUnicodeRenderer());
    const std::u16string arabic = u"\u0633\u0644\u0627\u0645";
    WCHAR out[8] = {};
    ASSERT_EQ(renderer->nReorderText(arabic.data(), 4, out, 8, 2, 1, 0), 4);
    // Display order: the last logical letter comes first (shaping is not the renderer's job).
    EXPECT_EQ(out[0], u'\u0645');
    EXPECT_EQ(out[3], u'\u0633');

    const std::u16string mixed = u"ab \u05D0\u05D1";
    WCHAR small[3] = {};
    EXPECT_LE(renderer->nReorderText(mixed.data(), 5, small, 3, 2, 1, 0), 3);
    EXPECT_EQ(renderer->nReorderText(nullptr, 1, out, 8, 2, 1, 0), -1);
    renderer->Release();
}

TEST(UnicodeComponents, AreRegisteredByName) {
    qxhost::Services services;
    qxhost::RegisterUnicodeComponents(services);
    // The services keep one of each (the module never releases them) and free it with them.
    for (const WCHAR* name : {kUnicodeManagerName, kUnicodeRendererName}) {
        IComposanteProxy* proxy = services.pQueryComposanteProxy(76, 59, name, nullptr);
        ASSERT_NE(proxy, nullptr);
        EXPECT_EQ(proxy->nGetComposante(), kUnicodeComposante);
        EXPECT_EQ(services.pQueryComposanteProxy(76, 59, name, nullptr), proxy);
    }
}

}  // namespace
