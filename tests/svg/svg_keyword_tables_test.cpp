/*
 * Checks the lookup tables for SVG keywords and the two layers of colour substitution. The tables
 * are one shared object, fetched by pointer, and map names to handlers, filter primitives and
 * colours. A colour passes through the process-wide map first, if the caller's flag asks for it,
 * and then through the picture's own map. Tests that fill the global map delete it at the end,
 * because it would otherwise change the colours seen by later tests.
 */
#include "svg/svg_keyword_tables.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "svg/global_colour_substitution.h"
#include "svg/svg_colour_substitution.h"
#include "vm/couleur_type.h"
#include "vm/module_lock.h"

namespace {

TEST(SvgKeywordTables, ElementTablesIgnoreCaseAndHoldTheirElementsOnly) {
    const CSvgKeywordTables* tables = pGetSVGKeywordTables();
    ASSERT_NE(tables, nullptr);
    EXPECT_TRUE(tables->bIsComplete());
    EXPECT_EQ(pGetSVGKeywordTables(), tables) << "built once";
    ESvgElementHandler handler{};
    ASSERT_TRUE(tables->bFindDrawHandler("Rect", &handler));
    EXPECT_EQ(handler, ESvgElementHandler::kRect);
    // A gradient is found in the definitions table and not in the draw table: the same name can be
    // known to one table and absent from another.
    ASSERT_TRUE(tables->bFindDrawHandler("LINEARGRADIENT", &handler) == false);
    ASSERT_TRUE(tables->bFindDefinitionsHandler("lineargradient", &handler));
    EXPECT_EQ(handler, ESvgElementHandler::kLinearGradient);
    EXPECT_TRUE(tables->bFindBoundsHandler("g", &handler));
    EXPECT_FALSE(tables->bFindBoundsHandler("svg", &handler));
    EXPECT_TRUE(tables->bFindClipOutlineHandler("use", &handler));
    EXPECT_FALSE(tables->bFindClipOutlineHandler("text", &handler));
    EXPECT_FALSE(tables->bFindDrawHandler("defs", &handler));
    EXPECT_TRUE(tables->bFindDrawHandler("font-face", &handler));
    EXPECT_FALSE(tables->bFindDrawHandler("unknown", &handler));
    ESvgFilterPrimitive primitive{};
    ASSERT_TRUE(tables->bFindFilterPrimitive("fecomposite", &primitive));
    EXPECT_EQ(primitive, ESvgFilterPrimitive::kComposite);
    EXPECT_FALSE(tables->bFindFilterPrimitive("feTurbulence", &primitive));
    uint32_t colour = 0;
    ASSERT_TRUE(tables->bFindColour("YellowGreen", &colour));
    // YellowGreen is #9ACD32; with red in the low byte it reads 0x32CD9A.
    EXPECT_EQ(colour, 0x32CD9Au);
    EXPECT_FALSE(tables->bFindColour("transparent", &colour));
}

TEST(SvgColourSubstitution, TranslatesOnceGlobalThenOwn) {
    CColorSubstitution own;
    EXPECT_EQ(own.nTranslate(0x123456), 0x123456u) << "no map yet";
    own.Remove(0x123456);  // never set: nothing happens
    own.Set(0xFFFFFF, 0x000000);
    own.Set(0x000000, 0x0000FF);  // not followed from white
    own.Set(0xFFFFFF, 0x00FF00);  // replaces the older replacement
    // The third Set replaced white's entry, so the result is green and not the black set first.
    EXPECT_EQ(own.nTranslate(0xFFFFFF), 0x00FF00u);
    EXPECT_EQ(own.nTranslate(0x000000), 0x0000FFu);
    own.Remove(0x000000);
    // Without an entry a colour translates to itself.
    EXPECT_EQ(own.nTranslate(0x000000), 0x000000u);
    // The flag is set but no global map exists, so the picture's own map decides alone.
    EXPECT_EQ(nSubstituteSvgColour(0xFFFFFF, true, &own), 0x00FF00u);
    EXPECT_EQ(nSubstituteSvgColour(0xFFFFFF, false, nullptr), 0xFFFFFFu);
}

TEST(SvgColourSubstitution, GlobalFirstOnlyWithTheFlagThenThePictures) {
    CZEPCouleur white, black, red;
    white.SetColour(nullptr, nullptr, 0xFFFFFF);
    black.SetColour(nullptr, nullptr, 0x000000);
    red.SetColour(nullptr, nullptr, 0x0000FF);
    SetGlobalSvgColorSubstitution(&white, &black);
    CColorSubstitution own;
    own.Set(0x000000, 0x0000FF);  // black to red
    own.Set(0xFFFFFF, 0x00FF00);  // white to green
    // White becomes black in the global map, and black becomes red in the picture's. Each map is
    // applied once.
    EXPECT_EQ(nSubstituteSvgColour(0xFFFFFF, true, &own), 0x0000FFu) << "global, then own";
    EXPECT_EQ(nSubstituteSvgColour(0xFFFFFF, false, &own), 0x00FF00u) << "own only";
    EXPECT_EQ(nSubstituteSvgColour(0xFFFFFF, true, nullptr), 0x000000u);
    SetGlobalSvgColorSubstitution(&red, nullptr);  // never set: nothing happens
    // A null replacement removes the entry, so white is itself again on the next line.
    SetGlobalSvgColorSubstitution(&white, nullptr);
    EXPECT_EQ(nSubstituteSvgColour(0xFFFFFF, true, nullptr), 0xFFFFFFu);
    DeleteGlobalSvgColorSubstitution();
    EXPECT_FALSE(bHasGlobalSvgColorSubstitution());
}

// The map grows (rehashes) under the writer while the reader looks colours up; without the
// module lock the reader walks freed buckets.
TEST(SvgColourSubstitution, GlobalWritesAndLookupsFromTwoThreads) {
    // Initialised here if nothing has done so yet, since both threads go through this lock and it
    // must not be initialised twice.
    if (!gcsModule.Initialized) InitializeCriticalSection(&gcsModule);
    std::atomic<bool> done{false};
    std::thread writer([&] {
        CZEPCouleur from, to;
        to.SetColour(nullptr, nullptr, 0x000000);
        // Deleting the map after each round makes the next one grow from empty, so rehashing
        // recurs throughout the test.
        for (uint32_t round = 0; round < 20; ++round) {
            for (uint32_t colour = 1; colour <= 2000; ++colour) {
                from.SetColour(nullptr, nullptr, colour);
                SetGlobalSvgColorSubstitution(&from, &to);
            }
            DeleteGlobalSvgColorSubstitution();
        }
        done = true;
    });
    bool wrong = false;
    while (!done) {
        // Starts at 1 because the replacement is 0: looking up black would give 0 with or without
        // an entry. Once `wrong` is set the loop no longer runs, so the result cannot be
        // overwritten.
        for (uint32_t colour = 1; colour <= 2000 && !wrong; colour += 7) {
            const uint32_t drawn = nSubstituteSvgColour(colour, true, nullptr);
            // Each entry maps to 0, so a lookup gives either the colour itself or 0, depending on
            // how far the writer has got. Anything else is a corrupt read.
            wrong = drawn != colour && drawn != 0;
        }
    }
    writer.join();
    EXPECT_FALSE(wrong);
    EXPECT_FALSE(bHasGlobalSvgColorSubstitution());
}

}  // namespace
