// "gdiplus.dll" offered by name, its exports, its version resource read through
// "Version.dll", and both made missing.
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/gdiplus/gdiplus_flat.h"
#include "platform/win32/kernel.h"
#include "platform/win32/standin_libraries.h"
#include "platform/win32/version_info.h"
#include "tests/platform/gdiplus_test_support.h"

namespace qx::test {
namespace {

// Checks the library side of GDI+: loading it by name, looking up its exports, reading its version
// resource and hiding it. None of these tests uses the GDI+ fixture, so they run without starting
// GDI+, and the last one relies on that. FileVersion reads the version text as an application
// would: it takes the first language and code page pair from the translation table, builds the
// string path from it and queries that, returning an empty string when either query fails. The
// registered version text and the missing flag outlive a single call, so the test that changes
// them sets them back.
std::u16string FileVersion(const std::vector<uint8_t>& block) {
    void* value = nullptr;
    UINT length = 0;
    // One translation entry is two WORDs, hence at least 4 bytes.
    if (!VerQueryValueW(block.data(), u"\\VarFileInfo\\Translation", &value, &length) || length < 4)
        return u"";
    const auto* words = static_cast<const WORD*>(value);
    char path[64];
    // Both words are written as four hex digits, so 0x0409 and 0x04B0 give 040904B0. The whole
    // path is then 36 characters and fits the buffer.
    std::snprintf(path, sizeof path, "\\StringFileInfo\\%04X%04X\\FileVersion", words[0], words[1]);
    const std::u16string query(path, path + std::strlen(path));
    if (!VerQueryValueW(block.data(), query.c_str(), &value, &length)) return u"";
    // For string values the length counts characters including the closing null, which is dropped
    // here.
    return std::u16string(static_cast<const char16_t*>(value), length - 1);
}

TEST(GdiplusLibrary, ExportsByName) {
    HMODULE module = LoadLibraryW(u"gdiplus.dll");
    ASSERT_NE(module, nullptr);
    // The looked-up address must be the linked function itself, so calls by name and direct calls
    // reach the same code.
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "GdipCreateBitmapFromScan0")),
              reinterpret_cast<void*>(&GdipCreateBitmapFromScan0));
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(module, "GdiplusStartup")),
              reinterpret_cast<void*>(&GdiplusStartup));
    EXPECT_EQ(GetProcAddress(module, "GdipNoSuchCall"), nullptr);
    // A real Win32 function, but not one that this module exports.
    EXPECT_EQ(GetProcAddress(module, "CreateFileW"), nullptr);
    FreeLibrary(module);
}

TEST(GdiplusLibrary, VersionBlockThroughVersionDll) {
    HMODULE version = LoadLibraryW(u"Version.dll");
    ASSERT_NE(version, nullptr);
    EXPECT_NE(GetProcAddress(version, "VerQueryValueW"), nullptr);
    FreeLibrary(version);
    // A non-zero start value, so that the check for 0 below proves the call wrote to it.
    DWORD handle = 7;
    const DWORD size = GetFileVersionInfoSizeW(u"gdiplus.dll", &handle);
    ASSERT_GT(size, 0u);
    EXPECT_EQ(handle, 0u);
    std::vector<uint8_t> block(size);
    ASSERT_TRUE(GetFileVersionInfoW(u"gdiplus.dll", 0, size, block.data()));
    EXPECT_EQ(FileVersion(block), u"10.0.19041.1");
    void* value = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), u"\\", &value, &length));
    ASSERT_EQ(length, sizeof(VS_FIXEDFILEINFO));
    const auto* fixed = static_cast<const VS_FIXEDFILEINFO*>(value);
    EXPECT_EQ(fixed->dwSignature, static_cast<DWORD>(VS_FFI_SIGNATURE));
    EXPECT_EQ(fixed->dwFileVersionMS, 0x000A0000u);
    // The high word holds the third version number and the low word the fourth, matching 19041.1
    // in the text.
    EXPECT_EQ(fixed->dwFileVersionLS, (19041u << 16) | 1u);
    EXPECT_FALSE(
        VerQueryValueW(block.data(), u"\\StringFileInfo\\040904B0\\NoSuchName", &value, &length));
    EXPECT_EQ(GetFileVersionInfoSizeW(u"nosuch.dll", &handle), 0u);
}

TEST(GdiplusLibrary, RegisteredVersionTextAndMissingLibrary) {
    // The text after the numbers must come back unchanged.
    ASSERT_TRUE(QxSetStandInFileVersion(u"gdiplus.dll", u"5.1.3102.2180 (build tag)"));
    DWORD handle = 0;
    // Upper case on purpose: the name registered in lower case must be found regardless of case.
    std::vector<uint8_t> block(GetFileVersionInfoSizeW(u"GDIPLUS.DLL", &handle));
    ASSERT_FALSE(block.empty());
    ASSERT_TRUE(
        GetFileVersionInfoW(u"GDIPLUS.DLL", 0, static_cast<DWORD>(block.size()), block.data()));
    EXPECT_EQ(FileVersion(block), u"5.1.3102.2180 (build tag)");
    // Puts back the text that VersionBlockThroughVersionDll expects, in case it runs later in the
    // same process.
    ASSERT_TRUE(QxSetStandInFileVersion(u"gdiplus.dll", u"10.0.19041.1"));

    // While the flag is set, loading and the version query must both fail; clearing it brings the
    // version block back.
    QxSetLibraryMissing(u"gdiplus.dll", TRUE);
    EXPECT_EQ(LoadLibraryW(u"gdiplus.dll"), nullptr);
    EXPECT_EQ(GetFileVersionInfoSizeW(u"gdiplus.dll", &handle), 0u);
    QxSetLibraryMissing(u"gdiplus.dll", FALSE);
    EXPECT_GT(GetFileVersionInfoSizeW(u"gdiplus.dll", &handle), 0u);
}

// A plain TEST, because the status expected here depends on GDI+ not having been started.
TEST(GdiplusLibrary, CallsBeforeStartupAnswerNotInitialized) {
    GpBitmap* bitmap = nullptr;
    EXPECT_EQ(GdipCreateBitmapFromScan0(1, 1, 0, PixelFormat32bppARGB, nullptr, &bitmap),
              GdiplusNotInitialized);
    GpSolidFill* brush = nullptr;
    EXPECT_EQ(GdipCreateSolidFill(0, &brush), GdiplusNotInitialized);
}

}  // namespace
}  // namespace qx::test
