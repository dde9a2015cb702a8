// Device helpers: mirroring modes of a DC, memory DCs with their bitmaps, the remote-session
// test and the version reader of the GDI+ library.
#include <gtest/gtest.h>

#include <cstring>

#include "draw/dc_mirror_mode.h"
#include "draw/memory_dc.h"
#include "draw/remote_session.h"
#include "draw/version_info_loader.h"
#include "platform/win32/gdi.h"
#include "platform/win32/kernel.h"
#include "platform/win32/standin_libraries.h"
#include "platform/win32/user.h"
#include "platform/win32/version_info.h"

namespace {

TEST(DeviceHelpersMirror, ModesSetAndReadBack) {
    HDC dc = CreateCompatibleDC(nullptr);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(nGetDcMirrorMode(dc), 0);
    // The answer is the layout in force before the change. It is 0 for this fresh DC, the same
    // answer a refused mode gives, so 0 does not tell the two apart.
    EXPECT_EQ(nSetDcMirrorMode(dc, 1), 0u);
    EXPECT_EQ(GetLayout(dc), static_cast<DWORD>(LAYOUT_RTL | LAYOUT_BITMAPORIENTATIONPRESERVED));
    EXPECT_EQ(nGetDcMirrorMode(dc), 1);
    // 9 is the layout that mode 1 had set: LAYOUT_RTL, 1, plus LAYOUT_BITMAPORIENTATIONPRESERVED,
    // 8. Mode 2 keeps only the first of these.
    EXPECT_EQ(nSetDcMirrorMode(dc, 2), static_cast<DWORD>(9));
    EXPECT_EQ(nGetDcMirrorMode(dc), 2);
    // Another mode changes nothing and answers 0.
    EXPECT_EQ(nSetDcMirrorMode(dc, 3), 0u);
    EXPECT_EQ(nSetDcMirrorMode(dc, -1), 0u);
    EXPECT_EQ(GetLayout(dc), static_cast<DWORD>(LAYOUT_RTL));
    EXPECT_EQ(nSetDcMirrorMode(dc, 0), static_cast<DWORD>(LAYOUT_RTL));
    EXPECT_EQ(nGetDcMirrorMode(dc), 0);
    DeleteDC(dc);

    EXPECT_EQ(nGetDcMirrorMode(nullptr), 0);
    // A DC that is gone answers no mirroring rather than reading GDI_ERROR as one.
    EXPECT_EQ(nGetDcMirrorMode(dc), 0);
}

DIBSECTION SectionOf(HBITMAP bitmap) {
    // Zeroed first because for a bitmap that is not a DIB section GetObjectW fills only the BITMAP
    // part. The header then stays 0 and a depth check fails cleanly.
    DIBSECTION section{};
    GetObjectW(bitmap, sizeof(section), &section);
    return section;
}

TEST(DeviceHelpersMemoryDc, DibSectionsOfAGivenDepth) {
    const struct {
        int32_t bpp;
        uint32_t flags;
        bool topDown;
        // Whether pBits is set after bCreate. In these cases only the 32-bit sections offer it;
        // the 24-bit and 8-bit ones succeed with a null pointer, so callers must check before
        // writing pixels.
        bool keepsBits;
    } cases[] = {
        {32, 0, false, true},
        {32, CMemoryDc::kTopDown32, true, true},
        {24, CMemoryDc::kTopDown32, false, false},  // top-down only for 32 bits
        {8, 0, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bpp << " bits, flags " << c.flags);
        CMemoryDc memory;
        ASSERT_TRUE(memory.bCreate(nullptr, 6, 4, c.bpp, c.flags));
        EXPECT_NE(memory.hDc, nullptr);
        EXPECT_EQ(memory.nWidth, 6);
        EXPECT_EQ(memory.nHeight, 4);
        EXPECT_EQ(GetCurrentObject(memory.hDc, OBJ_BITMAP), memory.hBitmap);
        const DIBSECTION section = SectionOf(memory.hBitmap);
        EXPECT_EQ(section.dsBmih.biBitCount, c.bpp);
        // The sign of biHeight gives the row order: -4 is four rows from the top down, 4 is four
        // rows from the bottom up.
        EXPECT_EQ(section.dsBmih.biHeight, c.topDown ? -4 : 4);
        EXPECT_EQ(memory.pBits != nullptr, c.keepsBits);
        if (c.keepsBits) {
            EXPECT_EQ(memory.pBits, section.dsBm.bmBits);
        }
    }
}

TEST(DeviceHelpersMemoryDc, DepthZeroFollowsTheReference) {
    HDC reference = CreateCompatibleDC(nullptr);
    ASSERT_NE(reference, nullptr);
    // The depth is planes times bits per pixel, so 1 plane of 32 bits gives 32.
    const int depth = GetDeviceCaps(reference, PLANES) * GetDeviceCaps(reference, BITSPIXEL);

    CMemoryDc compatible;
    // Depth 0 without flags makes a bitmap compatible with the reference, which has no directly
    // addressable pixels, hence the null pBits below.
    ASSERT_TRUE(compatible.bCreate(reference, 5, 3, 0, 0));
    BITMAP bitmap{};
    ASSERT_NE(GetObjectW(compatible.hBitmap, sizeof(bitmap), &bitmap), 0);
    EXPECT_EQ(bitmap.bmWidth, 5);
    EXPECT_EQ(bitmap.bmHeight, 3);
    EXPECT_EQ(compatible.pBits, nullptr);

    CMemoryDc section;
    // The flag keeps the reference's depth but asks for a DIB section, so here pBits is available.
    ASSERT_TRUE(section.bCreate(reference, 5, 3, 0, CMemoryDc::kNoCompatibleBitmap));
    const DIBSECTION dib = SectionOf(section.hBitmap);
    EXPECT_EQ(dib.dsBmih.biBitCount, depth);
    EXPECT_EQ(dib.dsBmih.biHeight, 3);
    EXPECT_NE(section.pBits, nullptr);
    EXPECT_EQ(section.pBits, dib.dsBm.bmBits);
    DeleteDC(reference);
}

TEST(DeviceHelpersMemoryDc, DestroyPutsBackAndDeletesEverything) {
    CMemoryDc memory;
    ASSERT_TRUE(memory.bCreate(nullptr, 2, 2, 32, 0));
    // The handles are copied first because Destroy clears the members, and GetObjectType needs the
    // old values to show that the objects are gone.
    const HDC dc = memory.hDc;
    const HBITMAP bitmap = memory.hBitmap;
    // The bitmap that was selected before has to go back into the DC, as GDI does not delete a
    // bitmap that is still selected.
    const HGDIOBJ old = memory.hOldBitmap;
    EXPECT_NE(old, nullptr);
    memory.Destroy();
    EXPECT_EQ(memory.hDc, nullptr);
    EXPECT_EQ(memory.hBitmap, nullptr);
    EXPECT_EQ(memory.pBits, nullptr);
    EXPECT_EQ(GetObjectType(bitmap), 0u);  // deleted
    EXPECT_EQ(GetObjectType(dc), 0u);
    memory.Destroy();  // twice is harmless

    // A second bCreate releases what the first made.
    ASSERT_TRUE(memory.bCreate(nullptr, 2, 2, 32, 0));
    const HBITMAP first = memory.hBitmap;
    ASSERT_TRUE(memory.bCreate(nullptr, 3, 3, 24, 0));
    // Deleted, or its handle value already reused by the new bitmap (handles are recycled).
    EXPECT_TRUE(GetObjectType(first) == 0u || first == memory.hBitmap);
}

TEST(DeviceHelpersMemoryDc, FailuresAnswerFalseAndLeaveNothing) {
    CMemoryDc memory;
    EXPECT_FALSE(memory.bCreate(nullptr, 4, 4, 3, 0));  // no such depth
    // Before Destroy only the bitmap is checked; hDc is checked after it. Success is told by the
    // return value, not by hDc.
    EXPECT_EQ(memory.hBitmap, nullptr);
    memory.Destroy();
    EXPECT_EQ(memory.hDc, nullptr);
    EXPECT_FALSE(memory.bCreate(nullptr, -4, 4, 32, 0));
}

TEST(DeviceHelpersRemoteSession, AnswersTheSystemMetricOnceForTheProcess) {
    const bool first = bIsRemoteSession();
    EXPECT_EQ(first, GetSystemMetrics(SM_REMOTESESSION) != 0);
    // Later answers are compared with the first one, not with a new reading of the metric.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(bIsRemoteSession(), first);
}

// ---- The version reader, over a stand-in "Version.dll" of the test's own ----

DWORD gnFakeSize = 0;
BOOL gbFakeReadSucceeds = TRUE;
// The fake size function hands this out and the fake read insists on it, so a loader that loses
// the handle between the two calls fails.
DWORD gnFakeHandle = 0x55;

DWORD WINAPI FakeGetFileVersionInfoSizeW(LPCWSTR fileName, LPDWORD handle) {
    if (std::u16string(fileName) != u"gdiplus.dll") return 0;
    if (handle != nullptr) *handle = gnFakeHandle;
    return gnFakeSize;
}

BOOL WINAPI FakeGetFileVersionInfoW(LPCWSTR fileName, DWORD handle, DWORD size, LPVOID data) {
    if (std::u16string(fileName) != u"gdiplus.dll" || handle != gnFakeHandle) return FALSE;
    auto* bytes = static_cast<uint8_t*>(data);
    // Fills the block with 1, 2, 3 and so on, wrapping at 256, so a test can tell from any byte
    // that the data arrived.
    for (DWORD i = 0; i < size; ++i) {
        if (bytes[i] != 0) return FALSE;  // the block must come zeroed
        bytes[i] = static_cast<uint8_t>(i + 1);
    }
    // Comes after the filling, so a read that reports failure has still written to the buffer.
    return gbFakeReadSucceeds;
}

// Fails every query; the tests with the fake library need only its address.
BOOL WINAPI FakeVerQueryValueW(LPCVOID, LPCWSTR, LPVOID*, UINT*) {
    return FALSE;
}

// Plays the part of an entry point lookup: an unknown name gives null, as a missing export would.
void* ResolveFakeVersion(const char* name) {
    if (std::strcmp(name, "GetFileVersionInfoSizeW") == 0) {
        return reinterpret_cast<void*>(&FakeGetFileVersionInfoSizeW);
    }
    if (std::strcmp(name, "GetFileVersionInfoW") == 0) {
        return reinterpret_cast<void*>(&FakeGetFileVersionInfoW);
    }
    if (std::strcmp(name, "VerQueryValueW") == 0) {
        return reinterpret_cast<void*>(&FakeVerQueryValueW);
    }
    return nullptr;
}

// A library that loads but lacks two of the three functions, for the case of a missing entry
// point.
void* ResolveSizeOnly(const char* name) {
    return std::strcmp(name, "GetFileVersionInfoSizeW") == 0
               ? reinterpret_cast<void*>(&FakeGetFileVersionInfoSizeW)
               : nullptr;
}

// The platform's own "Version.dll", put back after a test replaced it with a fake.
void* ResolvePlatformVersion(const char* name) {
    if (std::strcmp(name, "GetFileVersionInfoSizeW") == 0) {
        return reinterpret_cast<void*>(&GetFileVersionInfoSizeW);
    }
    if (std::strcmp(name, "GetFileVersionInfoW") == 0) {
        return reinterpret_cast<void*>(&GetFileVersionInfoW);
    }
    if (std::strcmp(name, "VerQueryValueW") == 0) return reinterpret_cast<void*>(&VerQueryValueW);
    return nullptr;
}

// Resets the fake's size and result before each test and registers the platform's library after
// it, since the registration outlives a single test.
class DeviceHelpersVersionInfo : public testing::Test {
protected:
    void SetUp() override {
        gnFakeSize = 0;
        gbFakeReadSucceeds = TRUE;
    }
    void TearDown() override { Register(&ResolvePlatformVersion); }
    // An ASSERT that fails in here leaves only this function; the calling test carries on.
    static void Register(QxStandInResolver resolver) {
        ASSERT_TRUE(QxRegisterStandInLibrary(u"Version.dll", resolver));
    }
};

TEST_F(DeviceHelpersVersionInfo, ReadsTheRealBlockOfTheGdiplusLibrary) {
    CVersionInfoLoader loader;
    ASSERT_TRUE(loader.bLoad());
    ASSERT_NE(loader.pfnVerQueryValue(), nullptr);
    LPVOID text = nullptr;
    UINT length = 0;
    // The path names language 0409 and code page 04B0, which is 1200, Unicode. The text returned
    // points into the loader's block, so it is valid only while the loader keeps that block.
    ASSERT_TRUE(loader.pfnVerQueryValue()(
        loader.pGetData(), u"\\StringFileInfo\\040904B0\\FileVersion", &text, &length));
    ASSERT_NE(text, nullptr);
    EXPECT_GT(length, 0u);
}

TEST_F(DeviceHelpersVersionInfo, ReadsTheBlockIntoAZeroedBuffer) {
    // Registered before the loader is built, because the function pointer is expected to be there
    // before any bLoad.
    Register(&ResolveFakeVersion);
    CVersionInfoLoader loader;
    EXPECT_EQ(loader.pGetData(), nullptr);
    EXPECT_NE(loader.pfnVerQueryValue(), nullptr);
    gnFakeSize = 300;
    ASSERT_TRUE(loader.bLoad());
    ASSERT_EQ(loader.nGetDataSize(), 300u);
    EXPECT_EQ(loader.pGetData()[0], 1);
    // Byte 299 holds 300 cut to 8 bits, which is 44.
    EXPECT_EQ(loader.pGetData()[299], static_cast<uint8_t>(300));
    // A second read starts from a new zeroed block.
    gnFakeSize = 40;
    // The fake refuses a block with any byte set, so reusing the 300 filled bytes would make this
    // read fail.
    ASSERT_TRUE(loader.bLoad());
    EXPECT_EQ(loader.nGetDataSize(), 40u);
}

TEST_F(DeviceHelpersVersionInfo, FailuresAnswerFalse) {
    Register(&ResolveFakeVersion);
    CVersionInfoLoader loader;
    gnFakeSize = 0;
    EXPECT_FALSE(loader.bLoad());
    // This is 1 GiB. The fake read would still report success at this point, so the false answer
    // has to come from the size.
    gnFakeSize = 0x40000000;  // no version resource is this large
    EXPECT_FALSE(loader.bLoad());
    gnFakeSize = 16;
    gbFakeReadSucceeds = FALSE;
    EXPECT_FALSE(loader.bLoad());
    // A size above 0 is therefore no sign that the data is valid; only the result of bLoad is.
    EXPECT_EQ(loader.nGetDataSize(), 16u);  // kept until the next read
}

TEST_F(DeviceHelpersVersionInfo, MissingLibraryOrEntryPoint) {
    Register(&ResolveSizeOnly);
    gnFakeSize = 16;
    {
        CVersionInfoLoader loader;
        EXPECT_EQ(loader.pfnVerQueryValue(), nullptr);
        EXPECT_FALSE(loader.bLoad());
    }
    Register(&ResolveFakeVersion);
    // Makes the library count as missing although a resolver with all three functions is
    // registered.
    QxSetLibraryMissing(u"Version.dll", TRUE);
    {
        CVersionInfoLoader loader;
        EXPECT_FALSE(loader.bLoad());
    }
    // Taken back here because TearDown only registers a resolver. The check before it is an
    // EXPECT, so this line is reached even when that check fails.
    QxSetLibraryMissing(u"Version.dll", FALSE);
}

}  // namespace
