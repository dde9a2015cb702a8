// Module resources: lookups by integer and by name, languages, added and attached tables,
// and the failures of each call.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win32/kernel.h"
#include "platform/win32/resources.h"
#include "platform/win32/standin_libraries.h"

namespace {

// The resource tests never look up an export, so the resolver that registration asks for answers
// null for each name.
void* ResolveNothing(const char*) {
    return nullptr;
}

// A stand-in library of its own for each test, so that tables do not meet.
HMODULE NewLibrary(const char16_t* name) {
    // Registration has to come first, since the handle is then looked up by the same name. A
    // failed registration is reported here but does not stop the caller, which is why the first
    // test also checks the handle for null.
    EXPECT_TRUE(QxRegisterStandInLibrary(name, &ResolveNothing));
    return GetModuleHandleW(name);
}

// Goes through the whole chain of load, lock and size. The string takes its length from
// SizeofResource, so the data needs no terminating zero. A null pointer gives "<null>", which
// keeps a refused handle apart from an empty resource, whose result is "".
std::string Bytes(HMODULE module, HRSRC resource) {
    const auto* data = static_cast<const char*>(LockResource(LoadResource(module, resource)));
    const DWORD size = SizeofResource(module, resource);
    return data != nullptr ? std::string(data, size) : std::string("<null>");
}

TEST(Resources, IntegerAndNamedIdsAndTypes) {
    HMODULE module = NewLibrary(u"QxResourcesA.dll");
    ASSERT_NE(module, nullptr);
    // The type comes before the name here and in FindResourceExW, while FindResourceW takes the
    // name first. Sizes count the letters only: "seven" is stored as 5 bytes, without its
    // terminating zero.
    ASSERT_TRUE(QxAddModuleResource(module, RT_RCDATA, MAKEINTRESOURCEW(7), 0, "seven", 5));
    ASSERT_TRUE(QxAddModuleResource(module, u"PNG", u"Logo", 0, "logo", 4));
    ASSERT_TRUE(QxAddModuleResource(module, MAKEINTRESOURCEW(300), u"x", 0, "", 0));

    struct Case {
        LPCWSTR name;
        LPCWSTR type;
        const char* bytes;
    };
    // Each row holds the name and then the type, in the order FindResourceW takes them. The last
    // row finds an entry of zero bytes, which must still count as found.
    const Case found[] = {
        {MAKEINTRESOURCEW(7), RT_RCDATA, "seven"},
        {u"#7", u"#10", "seven"},   // "#n" is the integer n
        {u"LOGO", u"png", "logo"},  // names without regard to case
        {u"logo", u"PNG", "logo"},
        {u"X", MAKEINTRESOURCEW(300), ""},
    };
    for (const Case& c : found) {
        HRSRC resource = FindResourceW(module, c.name, c.type);
        ASSERT_NE(resource, nullptr) << c.bytes;
        EXPECT_EQ(Bytes(module, resource), c.bytes);
        EXPECT_NE(LoadResource(module, resource), nullptr) << "an empty resource has an address";
    }

    struct Missing {
        LPCWSTR name;
        LPCWSTR type;
        DWORD error;
    };
    // The type decides first: id 7 exists under RT_RCDATA, but asking for it under RT_BITMAP is a
    // type error, while id 8 under RT_RCDATA is a name error. An empty or null name gives the type
    // error too, although PNG has an entry.
    const Missing missing[] = {
        {MAKEINTRESOURCEW(8), RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {u"#07x", RT_RCDATA, ERROR_RESOURCE_NAME_NOT_FOUND},
        {MAKEINTRESOURCEW(7), RT_BITMAP, ERROR_RESOURCE_TYPE_NOT_FOUND},
        {u"Logo", u"JPEG", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {u"", u"PNG", ERROR_RESOURCE_TYPE_NOT_FOUND},
        {nullptr, u"PNG", ERROR_RESOURCE_TYPE_NOT_FOUND},
    };
    for (const Missing& m : missing) {
        // Clears the last error so that a code left by the row before cannot pass for this one's.
        SetLastError(0);
        EXPECT_EQ(FindResourceW(module, m.name, m.type), nullptr);
        EXPECT_EQ(GetLastError(), m.error);
    }
}

TEST(Resources, LanguagesAndReplacement) {
    HMODULE module = NewLibrary(u"QxResourcesB.dll");
    // The sublanguage goes above the low ten bits, so this is 0x01 << 10 | 0x0C = 0x040C.
    const WORD french = MAKELANGID(0x0C, 0x01);
    ASSERT_TRUE(QxAddModuleResource(module, RT_RCDATA, MAKEINTRESOURCEW(1), french, "fr", 2));
    // Without a neutral entry, the first language serves FindResourceW.
    EXPECT_EQ(Bytes(module, FindResourceW(module, MAKEINTRESOURCEW(1), RT_RCDATA)), "fr");
    // Language 0 is the neutral one. It adds a second entry under the same type and name and
    // leaves the French one in place, as the two lookups that follow show.
    ASSERT_TRUE(QxAddModuleResource(module, RT_RCDATA, MAKEINTRESOURCEW(1), 0, "neutral", 7));
    EXPECT_EQ(Bytes(module, FindResourceW(module, MAKEINTRESOURCEW(1), RT_RCDATA)), "neutral");
    EXPECT_EQ(Bytes(module, FindResourceExW(module, RT_RCDATA, MAKEINTRESOURCEW(1), french)), "fr");
    SetLastError(0);
    // Type and name exist, but not in language 0x0407. The call that names a language does not
    // fall back to the neutral entry.
    EXPECT_EQ(FindResourceExW(module, RT_RCDATA, MAKEINTRESOURCEW(1), MAKELANGID(0x07, 0x01)),
              nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_LANG_NOT_FOUND));

    // A replaced resource's old handle is refused.
    HRSRC old = FindResourceExW(module, RT_RCDATA, MAKEINTRESOURCEW(1), french);
    // Type, name and language all match the entry behind `old`, so this replaces it instead of
    // adding another. `old` has to be fetched before this call to show that it goes stale.
    ASSERT_TRUE(QxAddModuleResource(module, RT_RCDATA, MAKEINTRESOURCEW(1), french, "fr2", 3));
    EXPECT_EQ(LoadResource(module, old), nullptr);
    EXPECT_EQ(SizeofResource(module, old), 0u);
    EXPECT_EQ(Bytes(module, FindResourceExW(module, RT_RCDATA, MAKEINTRESOURCEW(1), french)),
              "fr2");
    // FreeResource reports success as FALSE, so this expects the call to succeed.
    EXPECT_FALSE(FreeResource(LoadResource(module, FindResourceW(module, u"#1", RT_RCDATA))));
}

TEST(Resources, AttachedTablesAreReadInPlaceAndDetached) {
    HMODULE module = NewLibrary(u"QxResourcesC.dll");
    // An attached table is used where it lies, so its data must live as long as it is attached.
    // `table` itself is a local of this test and is detached below, before it goes out of scope.
    static const unsigned char kData[] = {1, 2, 3, 4};
    const QxResource table[] = {
        {RT_RCDATA, MAKEINTRESOURCEW(5), 0, kData, sizeof kData},
        {u"TEXT", u"Hello", 0, "hi", 2},
    };
    ASSERT_TRUE(QxAttachModuleResources(module, table, 2));
    HRSRC five = FindResourceW(module, MAKEINTRESOURCEW(5), RT_RCDATA);
    ASSERT_NE(five, nullptr);
    // Comparing the pointers, not the bytes, is what proves that no copy was made.
    EXPECT_EQ(LockResource(LoadResource(module, five)), kData) << "not copied";
    EXPECT_EQ(SizeofResource(module, five), 4u);
    EXPECT_EQ(Bytes(module, FindResourceW(module, u"hello", u"text")), "hi");
    // An added resource stands in front of the attached one.
    ASSERT_TRUE(QxAddModuleResource(module, u"TEXT", u"HELLO", 0, "added", 5));
    EXPECT_EQ(Bytes(module, FindResourceW(module, u"Hello", u"TEXT")), "added");

    // A null table with a count of 0 detaches. Only the attached entries go: id 5 is no longer
    // found, and the added "HELLO" stays.
    ASSERT_TRUE(QxAttachModuleResources(module, nullptr, 0));
    EXPECT_EQ(FindResourceW(module, MAKEINTRESOURCEW(5), RT_RCDATA), nullptr);
    EXPECT_EQ(LoadResource(module, five), nullptr) << "a detached table's handles are stale";
    EXPECT_EQ(Bytes(module, FindResourceW(module, u"Hello", u"TEXT")), "added");

    // The fields are type, name, language, data and size, so this entry has a null type and the
    // table is refused.
    const QxResource bad[] = {{nullptr, u"x", 0, "", 0}};
    EXPECT_FALSE(QxAttachModuleResources(module, bad, 1));
    EXPECT_FALSE(QxAddModuleResource(module, RT_RCDATA, nullptr, 0, "", 0));
    // Null data is refused here because the size is 3; the call above is refused for its null
    // name.
    EXPECT_FALSE(QxAddModuleResource(module, RT_RCDATA, u"x", 0, nullptr, 3));
}

TEST(Resources, ModulesAreTheirOwnAndStaleHandlesAreRefused) {
    HMODULE a = NewLibrary(u"QxResourcesD.dll");
    HMODULE b = NewLibrary(u"QxResourcesE.dll");
    ASSERT_TRUE(QxAddModuleResource(a, RT_RCDATA, u"ONLY", 0, "a", 1));
    // The same name is looked up in both modules. Only `a` has it, and the handle found there
    // works only together with `a`.
    HRSRC inA = FindResourceW(a, u"ONLY", RT_RCDATA);
    ASSERT_NE(inA, nullptr);
    EXPECT_EQ(FindResourceW(b, u"ONLY", RT_RCDATA), nullptr);
    EXPECT_EQ(LoadResource(b, inA), nullptr) << "a handle of another module";

    int local = 0;
    // The address of a local variable serves as a handle that belongs to no module.
    HMODULE bogus = reinterpret_cast<HMODULE>(&local);
    SetLastError(0);
    EXPECT_EQ(FindResourceW(bogus, u"ONLY", RT_RCDATA), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(QxAddModuleResource(bogus, RT_RCDATA, u"X", 0, "", 0));

    // The main program: a null module and its handle are the same.
    HMODULE main = GetModuleHandleW(nullptr);
    // Adds through null and reads back through the real handle, so both must lead to the same
    // table.
    ASSERT_TRUE(QxAddModuleResource(nullptr, u"PROGRAM", u"DATA", 0, "main", 4));
    EXPECT_EQ(Bytes(main, FindResourceW(main, u"DATA", u"PROGRAM")), "main");
}

TEST(Resources, ModuleHandleFromAnAddress) {
    // A static object lies in the program's own image, so its address identifies the module. A
    // local variable lies on the stack, which belongs to no module.
    static const int kInThisProgram = 0;
    HMODULE module = nullptr;
    // FROM_ADDRESS makes the second argument an address instead of a name, hence the casts to
    // LPCWSTR below.
    const DWORD flags =
        GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    ASSERT_TRUE(GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(&kInThisProgram), &module));
    EXPECT_EQ(module, GetModuleHandleW(nullptr));
    // The platform library is a shared object of its own.
    HMODULE platform = nullptr;
    ASSERT_TRUE(GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(&FindResourceW), &platform));
    EXPECT_NE(platform, module);
    WCHAR path[4096];
    EXPECT_GT(GetModuleFileNameW(platform, path, 4096), 0u);

    int onTheStack = 0;
    EXPECT_FALSE(GetModuleHandleExW(flags, reinterpret_cast<LPCWSTR>(&onTheStack), &module));
    // `module` still held the program's handle from the first call, so this shows that a failed
    // call writes null to its output.
    EXPECT_EQ(module, nullptr);
    // The address is a good one; the call fails because FROM_ADDRESS comes without
    // UNCHANGED_REFCOUNT.
    EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                    reinterpret_cast<LPCWSTR>(&kInThisProgram), &module));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_FLAGS));
}

}  // namespace
