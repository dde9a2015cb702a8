// The process-wide GDI+ loader: both start paths share one counted library reference, each
// keeps its own start-up token, and a missing "gdiplus.dll" is never asked for again.
#include <gtest/gtest.h>

#include "draw/gdiplus_runtime.h"
#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/standin_libraries.h"

namespace {

bool bGdiplusRunning() {
    GpSolidFill* brush = nullptr;
    if (GdipCreateSolidFill(0xFF000000, &brush) != Ok) return false;
    GdipDeleteBrush(brush);
    return true;
}

TEST(GdiplusRuntime, StartPathsShareTheLibraryAndKeepTheirTokens) {
    StopGdiplusOnce();
    ASSERT_EQ(nGetGdiplusLoadCount(), 0);
    ASSERT_TRUE(bStartGdiplusCounted());
    EXPECT_TRUE(bStartGdiplusCounted());  // every counted start holds the library
    EXPECT_EQ(nGetGdiplusLoadCount(), 2);
    ASSERT_TRUE(bStartGdiplusOnce());
    EXPECT_TRUE(bStartGdiplusOnce());  // the one-time start holds it once
    EXPECT_EQ(nGetGdiplusLoadCount(), 3);

    StopGdiplusCounted();
    EXPECT_EQ(nGetGdiplusLoadCount(), 2);
    StopGdiplusCounted();  // the counted path's shutdown leaves the one-time start running
    EXPECT_EQ(nGetGdiplusLoadCount(), 1);
    EXPECT_TRUE(bGdiplusRunning());
    StopGdiplusCounted();  // below one: nothing
    StopGdiplusOnce();
    EXPECT_EQ(nGetGdiplusLoadCount(), 0);
    EXPECT_FALSE(bGdiplusRunning());

    EXPECT_TRUE(bLoadGdiplus());
    EXPECT_TRUE(bLoadGdiplus());
    EXPECT_EQ(nGetGdiplusLoadCount(), 2);
    ReleaseGdiplus();
    ReleaseGdiplus();
    ReleaseGdiplus();  // nothing held
    EXPECT_EQ(nGetGdiplusLoadCount(), 0);
}

TEST(GdiplusRuntime, AMissingLibraryFailsForGood) {
    StopGdiplusOnce();
    QxSetLibraryMissing(u"gdiplus.dll", TRUE);
    EXPECT_FALSE(bStartGdiplusCounted());
    QxSetLibraryMissing(u"gdiplus.dll", FALSE);
    EXPECT_FALSE(bLoadGdiplus());
    EXPECT_FALSE(bStartGdiplusCounted());
    EXPECT_FALSE(bStartGdiplusOnce());
    StopGdiplusOnce();
    EXPECT_FALSE(bStartGdiplusOnce());
    EXPECT_EQ(nGetGdiplusLoadCount(), 0);
    StopGdiplusOnce();

    ForgetGdiplusLoadFailure();
    ASSERT_TRUE(bStartGdiplusCounted());
    EXPECT_TRUE(bGdiplusRunning());
    StopGdiplusCounted();
    EXPECT_EQ(nGetGdiplusLoadCount(), 0);
}

}  // namespace
