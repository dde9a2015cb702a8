// Loading stand-in libraries and shared objects, their exports, counts and file names.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/win32/kernel.h"
#include "platform/win32/standin_libraries.h"

namespace {

int Answer() {
    return 42;
}

// The comparison is case-sensitive, which is why a lookup of "answer" fails later. Null tells the
// caller that there is no such export.
void* ResolveTestLibrary(const char* name) {
    return std::strcmp(name, "Answer") == 0 ? reinterpret_cast<void*>(&Answer) : nullptr;
}

// A valid resolver without exports: registering it succeeds, unlike registering a null one, but
// each lookup through it fails.
void* ResolveNothing(const char*) {
    return nullptr;
}

std::u16string Widen(const std::string& text) {
    std::u16string wide(text.size() + 1, u'\0');
    // The length of -1 converts the terminator too and counts it, so "abc" gives 4 units and is
    // cut to 3. UTF-16 needs no more units than UTF-8 has bytes, so text.size() + 1 is enough. A
    // failed conversion gives an empty string.
    const int units = MultiByteToWideChar(CP_UTF8, 0, text.c_str(), -1, wide.data(),
                                          static_cast<int>(wide.size()));
    wide.resize(units > 0 ? static_cast<size_t>(units - 1) : 0);
    return wide;
}

std::string ExecutablePath() {
    std::string path(4096, '\0');
    // readlink writes no terminator, so the returned length alone marks the end; -1 on failure
    // becomes an empty path.
    const ssize_t length = readlink("/proc/self/exe", path.data(), path.size());
    path.resize(length > 0 ? static_cast<size_t>(length) : 0);
    return path;
}

std::string PlatformLibraryPath() {
    Dl_info info{};
    // Asks the dynamic linker which file holds LoadLibraryW, the platform library itself. dladdr
    // returns 0 on failure, which gives an empty path.
    if (dladdr(reinterpret_cast<void*>(&LoadLibraryW), &info) == 0) return {};
    return info.dli_fname;
}

std::u16string FileNameOf(HMODULE module) {
    WCHAR buffer[4096];
    // The returned length leaves out the terminator and is 0 on failure, so only units that were
    // written are copied.
    const DWORD length = GetModuleFileNameW(module, buffer, 4096);
    return std::u16string(buffer, length);
}

// FARPROC goes through void (*)(), the type that converts to any function pointer without a
// cast-function-type warning.
template <typename Function>
Function As(FARPROC proc) {
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(proc));
}

// Reads the calling thread's last error, so it has to come right after the call it judges, before
// another call can change the value.
void ExpectError(DWORD expected) {
    EXPECT_EQ(GetLastError(), expected);
}

TEST(StandInLibraryTest, AnswersToEverySpellingOfItsName) {
    ASSERT_TRUE(QxRegisterStandInLibrary(u"QxTestLib.dll", &ResolveTestLibrary));
    HMODULE module = LoadLibraryW(u"QxTestLib.dll");
    ASSERT_NE(module, nullptr);
    // Each load adds a reference that the free takes back, while GetModuleHandleW adds none, so
    // the count ends each round where it began.
    for (const char16_t* spelling : {u"qxtestlib", u"QXTESTLIB.DLL", u"QxTestLib.Dll"}) {
        EXPECT_EQ(LoadLibraryW(spelling), module);
        EXPECT_EQ(GetModuleHandleW(spelling), module);
        EXPECT_TRUE(FreeLibrary(module));
    }
    auto answer = As<int (*)()>(GetProcAddress(module, "Answer"));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);

    // Cleared first so that an error left by an earlier call cannot satisfy the check.
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(module, "answer"), nullptr);  // exports keep their case
    ExpectError(ERROR_PROC_NOT_FOUND);
    // A small integer in place of the name pointer asks for an ordinal. It must be recognised
    // before anything reads it as a string, since address 7 is not readable.
    EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<uintptr_t>(7))), nullptr);
    ExpectError(ERROR_PROC_NOT_FOUND);
    EXPECT_EQ(FileNameOf(module), Widen(ExecutablePath())) << "the file holding the resolver";

    // Replacing the resolver keeps the handle and changes the exports.
    ASSERT_TRUE(QxRegisterStandInLibrary(u"qxtestlib", &ResolveNothing));
    EXPECT_EQ(GetModuleHandleW(u"QxTestLib.dll"), module);
    EXPECT_EQ(GetProcAddress(module, "Answer"), nullptr);
    ASSERT_TRUE(QxRegisterStandInLibrary(u"QxTestLib", &ResolveTestLibrary));
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_NE(GetProcAddress(module, "Answer"), nullptr) << "stand-ins stay in the process";

    EXPECT_FALSE(QxRegisterStandInLibrary(nullptr, &ResolveTestLibrary));
    EXPECT_FALSE(QxRegisterStandInLibrary(u"Other.dll", nullptr));
    ExpectError(ERROR_INVALID_PARAMETER);
}

TEST(StandInLibraryTest, Kernel32OffersThePlatformCallsOnly) {
    HMODULE kernel = GetModuleHandleW(u"kernel32");
    ASSERT_NE(kernel, nullptr) << "always in the process";
    EXPECT_EQ(LoadLibraryW(u"KERNEL32.DLL"), kernel);
    EXPECT_TRUE(FreeLibrary(kernel));
    EXPECT_EQ(As<DWORD (*)()>(GetProcAddress(kernel, "GetLastError")), &GetLastError);
    EXPECT_EQ(As<BOOL (*)(HMODULE)>(GetProcAddress(kernel, "FreeLibrary")), &FreeLibrary);
    // malloc is present in the process, so a lookup that fell through to the global scope would
    // find it.
    EXPECT_EQ(GetProcAddress(kernel, "malloc"), nullptr) << "the C library is not kernel32";
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_PROC_NOT_FOUND));
    EXPECT_EQ(FileNameOf(kernel), Widen(PlatformLibraryPath()));
}

TEST(StandInLibraryTest, MissingLibraryFailsToLoadButGivenHandlesKeepWorking) {
    ASSERT_TRUE(QxRegisterStandInLibrary(u"QxOptional.dll", &ResolveTestLibrary));
    HMODULE module = LoadLibraryW(u"QxOptional.dll");
    ASSERT_NE(module, nullptr);

    // The mark matches by name whatever the case or extension. It hides the library from loading
    // and from handle lookup, while the handle already given out still resolves exports.
    QxSetLibraryMissing(u"qxoptional", TRUE);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(u"QXOPTIONAL.DLL"), nullptr);
    ExpectError(ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetModuleHandleW(u"QxOptional.dll"), nullptr);
    ExpectError(ERROR_MOD_NOT_FOUND);
    EXPECT_NE(GetProcAddress(module, "Answer"), nullptr);

    QxSetLibraryMissing(u"libz.so.1", TRUE);
    EXPECT_EQ(LoadLibraryW(u"libz.so.1"), nullptr);
    ExpectError(ERROR_MOD_NOT_FOUND);
    // libz has to be loadable again, because the shared object tests depend on it.
    QxSetLibraryMissing(u"libz.so.1", FALSE);

    QxSetLibraryMissing(u"QxOptional.dll", FALSE);
    EXPECT_EQ(LoadLibraryW(u"QxOptional"), module);
    // Two frees for two loads, the one before the mark and the one after it; the refused load
    // added nothing.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(SharedObjectTest, LoadsByNameCountsReferencesAndRefusesStaleHandles) {
    HMODULE first = LoadLibraryW(u"libz.so.1");
    ASSERT_NE(first, nullptr) << "libz.so.1 is part of every Debian system";
    HMODULE second = LoadLibraryW(u"libz.so.1");
    EXPECT_EQ(second, first) << "the same file gives the same handle";
    EXPECT_EQ(GetModuleHandleW(u"libz.so.1"), first) << "found, and no reference added";

    auto version = As<const char* (*)()>(GetProcAddress(first, "zlibVersion"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version()[0], '1');
    EXPECT_NE(FileNameOf(first).find(u"libz.so"), std::u16string::npos);

    SetLastError(0);
    EXPECT_EQ(GetProcAddress(first, "NoSuchExport"), nullptr);
    ExpectError(ERROR_PROC_NOT_FOUND);

    // The two loads made the count 2, so this free leaves 1 and the next leaves 0, from where the
    // handle is refused. A libz reference leaked by an earlier test would keep the handle valid
    // and fail the checks below.
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_NE(GetProcAddress(first, "zlibVersion"), nullptr) << "one reference is left";
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetProcAddress(first, "zlibVersion"), nullptr);
    ExpectError(ERROR_INVALID_HANDLE);
    EXPECT_FALSE(FreeLibrary(first));
    ExpectError(ERROR_INVALID_HANDLE);

    // Loading the file again revives the same record.
    HMODULE again = LoadLibraryW(u"libz.so.1");
    EXPECT_EQ(again, first);
    EXPECT_NE(GetProcAddress(again, "zlibVersion"), nullptr);
    EXPECT_TRUE(FreeLibrary(again));
}

TEST(SharedObjectTest, DllNameTriesTheUsualSharedObjectNames) {
    void* probe = dlopen("libz.so", RTLD_NOW | RTLD_LOCAL);
    if (probe == nullptr) GTEST_SKIP() << "libz.so (the development link) is not installed";
    // The probe only decides whether to skip; closing it at once leaves no extra reference behind.
    dlclose(probe);
    HMODULE byDllName = LoadLibraryW(u"z.dll");
    ASSERT_NE(byDllName, nullptr);
    HMODULE bySoName = LoadLibraryW(u"libz.so.1");
    // Two names that lead to the same file give one handle, so identity follows the loaded object
    // and not the spelling. Each load still needs its own free.
    EXPECT_EQ(byDllName, bySoName);
    EXPECT_NE(GetProcAddress(byDllName, "deflate"), nullptr);
    EXPECT_TRUE(FreeLibrary(bySoName));
    EXPECT_TRUE(FreeLibrary(byDllName));

    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(u"QxNoSuchLibrary.dll"), nullptr);
    ExpectError(ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryW(u"/nonexistent/libqx.so"), nullptr);
    ExpectError(ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    ExpectError(ERROR_INVALID_PARAMETER);
}

TEST(SharedObjectTest, PathOfALoadedLibraryAndTheMainProgram) {
    const std::string path = PlatformLibraryPath();
    ASSERT_FALSE(path.empty());
    HMODULE platform = LoadLibraryW(Widen(path).c_str());
    ASSERT_NE(platform, nullptr);
    EXPECT_EQ(As<DWORD (*)()>(GetProcAddress(platform, "GetLastError")), &GetLastError);
    EXPECT_EQ(FileNameOf(platform), Widen(path));
    EXPECT_EQ(GetModuleHandleW(Widen(path).c_str()), platform);
    EXPECT_TRUE(FreeLibrary(platform));

    // A null name means the main program. This adds no reference, so nothing is freed for it.
    HMODULE main = GetModuleHandleW(nullptr);
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(GetModuleHandleW(nullptr), main);
    EXPECT_NE(main, platform);
    EXPECT_NE(GetProcAddress(main, "GetLastError"), nullptr) << "the program's global scope";
    EXPECT_EQ(FileNameOf(main), Widen(ExecutablePath()));
    EXPECT_EQ(FileNameOf(nullptr), Widen(ExecutablePath()));
}

TEST(SharedObjectTest, FileNameIsCutLikeTheRealCall) {
    const std::u16string full = FileNameOf(nullptr);
    ASSERT_GT(full.size(), 4u);
    const DWORD length = static_cast<DWORD>(full.size());
    // The eight spare units filled with # show whether a call writes past the size it was given.
    std::u16string buffer(full.size() + 8, u'#');

    SetLastError(0);
    // length + 1 is the smallest size that holds the whole name and its terminator, and the return
    // value leaves the terminator out.
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), length + 1), length);
    EXPECT_EQ(GetLastError(), 0u);
    EXPECT_EQ(std::u16string(buffer.c_str()), full);

    // Each size is too small. Size 5 stores four characters and a terminator yet returns 5, not 4;
    // size 1 stores the terminator alone. The check above for more than four characters makes sure
    // that 5 really cuts the name.
    for (DWORD size : {length, DWORD{5}, DWORD{1}}) {
        buffer.assign(full.size() + 8, u'#');
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), size), size);
        ExpectError(ERROR_INSUFFICIENT_BUFFER);
        EXPECT_EQ(std::u16string(buffer.c_str()), full.substr(0, size - 1)) << size;
        EXPECT_EQ(buffer[size], u'#') << "nothing written past the size";
    }
    EXPECT_EQ(GetModuleFileNameW(nullptr, buffer.data(), 0), 0u);
    ExpectError(ERROR_INSUFFICIENT_BUFFER);
}

TEST(ModuleHandleTest, InvalidHandlesAreRefused) {
    int notAModule = 0;
    const HMODULE bogus[] = {nullptr, reinterpret_cast<HMODULE>(&notAModule)};
    for (HMODULE module : bogus) {
        SetLastError(0);
        EXPECT_EQ(GetProcAddress(module, "Answer"), nullptr);
        ExpectError(ERROR_INVALID_HANDLE);
        EXPECT_FALSE(FreeLibrary(module));
        ExpectError(ERROR_INVALID_HANDLE);
    }
    WCHAR name[16];
    // This call reports an unknown handle with a different error from the two above. Null is not
    // tried here because it names the main program.
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(&notAModule), name, 16), 0u);
    ExpectError(ERROR_MOD_NOT_FOUND);
    EXPECT_EQ(GetModuleHandleW(u"QxNeverLoaded.dll"), nullptr);
    ExpectError(ERROR_MOD_NOT_FOUND);
}

TEST(ModuleHandleTest, RegistryIsSafeAcrossThreads) {
    ASSERT_TRUE(QxRegisterStandInLibrary(u"QxShared.dll", &ResolveTestLibrary));
    std::vector<std::thread> threads;
    std::atomic<int> failures{0};
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 200; ++i) {
                // The number is unique per thread and pass, since i stays below 1000: thread 3 at
                // pass 7 registers QxThread3007. The registry therefore grows while other threads
                // search it.
                const std::u16string own = u"QxThread" + Widen(std::to_string(t * 1000 + i));
                if (!QxRegisterStandInLibrary(own.c_str(), &ResolveTestLibrary)) ++failures;
                HMODULE shared = LoadLibraryW(u"qxshared");
                HMODULE zlib = LoadLibraryW(u"libz.so.1");
                if (shared == nullptr || zlib == nullptr ||
                    GetProcAddress(shared, "Answer") == nullptr ||
                    GetProcAddress(zlib, "zlibVersion") == nullptr) {
                    ++failures;
                }
                // Passes overlap freely, so the libz count can fall to zero in one thread while
                // another is loading it. After a failed load the handle is null, which FreeLibrary
                // merely refuses.
                FreeLibrary(zlib);
                FreeLibrary(shared);
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(failures, 0);
}

}  // namespace
