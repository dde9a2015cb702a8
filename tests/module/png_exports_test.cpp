// The libpng interface exported by the built module, seen the way another module of the runtime
// sees it: the module is loaded with dlopen and every png_ function is looked up by name. This
// binary links neither libpng nor the module's libraries, so each call lands in the module.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <csetjmp>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "codecs/png/png_exports.h"

namespace {

// The build has to define QX_MODULE_PATH as a string literal.
constexpr const char* kModulePath = QX_MODULE_PATH;

// Uses dladdr to find which mapped file contains an address. The path is made canonical so that
// links such as a versioned library name do not upset a comparison; an address outside any mapped
// file gives an empty path.
std::filesystem::path FileHolding(const void* address) {
    Dl_info info{};
    if (dladdr(address, &info) == 0 || info.dli_fname == nullptr) {
        return {};
    }
    return std::filesystem::canonical(info.dli_fname);
}

// Applied by the list macros to each function name, giving "name", with a comma; the trailing
// comma is allowed in a braced list.
#define QX_NAME_STRING(name) #name,
// Both lists come from the header of the exports, so a function added there is checked here
// without a change to the test.
const std::vector<std::string> kForwardedNames = {QX_PNG_FORWARDED_FUNCTIONS(QX_NAME_STRING)};
const std::vector<std::string> kEmptyNames = {QX_PNG_EMPTY_FUNCTIONS(QX_NAME_STRING)};
#undef QX_NAME_STRING

// The two library handles are static: they are opened once for the suite and shared by its tests.
class PngExportsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Kept mapped: the module is never unloaded under a running process.
        s_module = dlopen(kModulePath, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        // A failed ASSERT leaves this function but does not stop the tests from running; SetUp
        // deals with that.
        ASSERT_NE(s_module, nullptr) << dlerror();
        // The libpng the module depends on, already mapped by the module.
        s_libpng = dlopen("libpng16.so.16", RTLD_NOW | RTLD_NOLOAD);
        // RTLD_NOLOAD returns a handle only for a library that is already mapped, so null means
        // that the module did not bring libpng in.
        ASSERT_NE(s_libpng, nullptr) << "libpng16 was not loaded with the module";
    }
    // Each successful dlopen is matched by one dlclose, RTLD_NOLOAD included. RTLD_NODELETE keeps
    // the module mapped even so.
    static void TearDownTestSuite() {
        if (s_libpng != nullptr) {
            dlclose(s_libpng);
        }
        if (s_module != nullptr) {
            dlclose(s_module);
        }
    }

    // Skips when either handle is null. With glibc a null handle is RTLD_DEFAULT, so dlsym would
    // search the whole process instead of failing.
    void SetUp() override {
        if (s_module == nullptr || s_libpng == nullptr) {
            GTEST_SKIP() << "the module could not be loaded";
        }
    }

    // `Function` is a function type such as decltype(::png_error), not a pointer to one. The
    // result is null when the name is not found, so callers check it before calling.
    template <typename Function>
    static Function* Lookup(void* library, const char* name) {
        return reinterpret_cast<Function*>(dlsym(library, name));
    }

    static inline void* s_module = nullptr;
    static inline void* s_libpng = nullptr;
};

// The module's export of a libpng function, typed from the libpng header.
#define QX_MODULE_PNG(name) Lookup<decltype(::name)>(s_module, #name)

// dlsym on a handle also searches the library's dependencies, so finding a name proves little:
// libpng could have supplied it. That is why the file that holds the address is checked as well.
TEST_F(PngExportsTest, EveryNameIsDefinedByTheModuleItself) {
    const auto module_file = std::filesystem::canonical(kModulePath);
    std::vector<std::string> names = kForwardedNames;
    names.insert(names.end(), kEmptyNames.begin(), kEmptyNames.end());
    for (const auto& name : names) {
        void* exported = dlsym(s_module, name.c_str());
        ASSERT_NE(exported, nullptr) << name;
        EXPECT_EQ(FileHolding(exported), module_file) << name;
        // Where libpng does not have the name, dlsym gives null, which differs from the module's
        // address too.
        EXPECT_NE(exported, dlsym(s_libpng, name.c_str())) << name << " is libpng's own";
    }
}

TEST_F(PngExportsTest, VersionQueriesAnswerTheLinkedLibpng) {
    auto module_version = QX_MODULE_PNG(png_get_libpng_ver);
    auto libpng_version = Lookup<decltype(::png_get_libpng_ver)>(s_libpng, "png_get_libpng_ver");
    ASSERT_NE(module_version, nullptr);
    ASSERT_NE(libpng_version, nullptr);
    // A null structure will do, because libpng does not use the argument of this function.
    EXPECT_STREQ(module_version(nullptr), libpng_version(nullptr));
    // Compares with the header this test was built with, so the libpng found at run time must be
    // the same release as png.h. The number below packs the same version: 1.6.37 is 10637.
    EXPECT_STREQ(module_version(nullptr), PNG_LIBPNG_VER_STRING);
    EXPECT_EQ(QX_MODULE_PNG(png_access_version_number)(), static_cast<png_uint_32>(PNG_LIBPNG_VER));
}

TEST_F(PngExportsTest, SignatureComparison) {
    auto sig_cmp = QX_MODULE_PNG(png_sig_cmp);
    ASSERT_NE(sig_cmp, nullptr);
    const std::array<png_byte, 8> good = {137, 80, 78, 71, 13, 10, 26, 10};
    std::array<png_byte, 8> damaged = good;
    // Damages index 3, so comparing three bytes from 0 still matches and comparing eight does not.
    damaged[3] = 'X';
    struct Case {
        const png_byte* bytes;
        size_t start;
        size_t count;
        bool matches;
    };
    const Case cases[] = {
        {good.data(), 0, 8, true},    {damaged.data(), 0, 8, false},
        {damaged.data(), 0, 3, true},  // only the bytes before the damage are compared
        {good.data(), 4, 4, true},    {good.data(), 0, 0, false},  // nothing to compare
        {good.data(), 8, 1, false},                                // start past the signature
    };
    for (const auto& c : cases) {
        // Zero means a match. Only that is tested, because the sign of a mismatch does not matter
        // here; an empty range or a start beyond index 7 counts as a mismatch.
        EXPECT_EQ(sig_cmp(c.bytes, c.start, c.count) == 0, c.matches)
            << "start " << c.start << " count " << c.count;
    }
}

TEST_F(PngExportsTest, CreatesStructuresForTheSameMinorVersionOnly) {
    auto create_read = QX_MODULE_PNG(png_create_read_struct);
    auto create_info = QX_MODULE_PNG(png_create_info_struct);
    auto destroy_read = QX_MODULE_PNG(png_destroy_read_struct);
    ASSERT_NE(create_read, nullptr);

    // The module's own decoder asks for "1.6.37": any 1.6 release accepts it.
    png_structp png = create_read("1.6.37", nullptr, nullptr, nullptr);
    ASSERT_NE(png, nullptr);
    png_infop info = create_info(png);
    EXPECT_NE(info, nullptr);
    // Takes the addresses of both pointers, frees what they point to and sets them to null, which
    // the next two checks confirm.
    destroy_read(&png, &info, nullptr);
    EXPECT_EQ(png, nullptr);
    EXPECT_EQ(info, nullptr);

    // The second number differs, 5 against 6, so no structure is made. The empty warning callback
    // keeps libpng's version message off the error stream.
    EXPECT_EQ(create_read("1.5.30", nullptr, nullptr, [](png_structp, png_const_charp) {}),
              nullptr);
}

// Global because the error callback is a plain function pointer, and a lambda that captures cannot
// be converted to one.
std::string g_error_message;

TEST_F(PngExportsTest, ErrorsJumpBackThroughTheExportedFunctions) {
    // Static for the same reason: the callback can name it without capturing it.
    static decltype(&::png_longjmp) s_longjmp = nullptr;
    s_longjmp = QX_MODULE_PNG(png_longjmp);
    auto create_write = QX_MODULE_PNG(png_create_write_struct);
    auto destroy_write = QX_MODULE_PNG(png_destroy_write_struct);
    auto set_longjmp_fn = QX_MODULE_PNG(png_set_longjmp_fn);
    auto error = QX_MODULE_PNG(png_error);
    ASSERT_NE(s_longjmp, nullptr);
    ASSERT_NE(error, nullptr);

    g_error_message.clear();
    auto on_error = [](png_structp png, png_const_charp message) {
        g_error_message = message;
        // An error callback must not return to libpng. The jump goes to the buffer inside `png`,
        // and the 1 becomes the second result of setjmp.
        s_longjmp(png, 1);
    };
    png_structp png = create_write(PNG_LIBPNG_VER_STRING, nullptr, on_error, nullptr);
    ASSERT_NE(png, nullptr);
    // Hands over this binary's longjmp and the size of its jmp_buf; the answer is the buffer, kept
    // with the structure, that setjmp has to fill before an error can occur.
    jmp_buf* jump = set_longjmp_fn(png, longjmp, sizeof(jmp_buf));
    ASSERT_NE(jump, nullptr);
    // Volatile, so that its value is dependable after a jump back into this function.
    volatile bool came_back = false;
    // Passes here twice: first with 0, which raises the error, then with the 1 given by the
    // callback, which takes the other branch.
    if (setjmp(*jump) == 0) {
        error(png, "stopped on purpose");
    } else {
        came_back = true;
    }
    EXPECT_TRUE(came_back);
    EXPECT_EQ(g_error_message, "stopped on purpose");
    // `png` has not changed since before setjmp, so it is still valid after the jump.
    destroy_write(&png, nullptr);
}

TEST_F(PngExportsTest, ImageRoundTripsThroughMemory) {
    auto write_to_memory = QX_MODULE_PNG(png_image_write_to_memory);
    auto begin_read = QX_MODULE_PNG(png_image_begin_read_from_memory);
    auto finish_read = QX_MODULE_PNG(png_image_finish_read);
    auto image_free = QX_MODULE_PNG(png_image_free);
    ASSERT_NE(write_to_memory, nullptr);

    constexpr png_uint_32 kWidth = 3;
    constexpr png_uint_32 kHeight = 2;
    std::vector<png_byte> pixels(kWidth * kHeight * 4);
    for (size_t i = 0; i < pixels.size(); ++i) {
        // Gives 24 bytes that all differ, alpha included: 5, 42, 79 and so on, wrapping at 256, so
        // that index 7 gives 264 - 256 = 8. A swapped channel or row would show.
        pixels[i] = static_cast<png_byte>(i * 37 + 5);
    }

    // The braces zero the remaining fields; libpng refuses an image whose version field is not
    // set.
    png_image written{};
    written.version = PNG_IMAGE_VERSION;
    written.width = kWidth;
    written.height = kHeight;
    written.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer the call only works out the size of the file and stores it in `size`. The
    // row stride of 0 means rows packed without gaps.
    ASSERT_TRUE(write_to_memory(&written, nullptr, &size, 0, pixels.data(), 0, nullptr));
    std::vector<png_byte> file(size);
    // `size` is now the room available on entry and the bytes written on return.
    ASSERT_TRUE(write_to_memory(&written, file.data(), &size, 0, pixels.data(), 0, nullptr))
        << written.message;
    image_free(&written);

    png_image read{};
    read.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(begin_read(&read, file.data(), size)) << read.message;
    EXPECT_EQ(read.width, kWidth);
    EXPECT_EQ(read.height, kHeight);
    // begin_read has filled in the format of the file; setting it again chooses the layout of the
    // output, and must come before PNG_IMAGE_SIZE, which is computed from it. Here that gives 3 *
    // 2 * 4 = 24 bytes.
    read.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> back(PNG_IMAGE_SIZE(read));
    ASSERT_TRUE(finish_read(&read, nullptr, back.data(), 0, nullptr)) << read.message;
    EXPECT_EQ(back, pixels);
}

TEST_F(PngExportsTest, FilterHeuristicsSettersDoNothing) {
    auto create_write = QX_MODULE_PNG(png_create_write_struct);
    auto destroy_write = QX_MODULE_PNG(png_destroy_write_struct);
    auto heuristics = QX_MODULE_PNG(png_set_filter_heuristics);
    auto heuristics_fixed = QX_MODULE_PNG(png_set_filter_heuristics_fixed);
    ASSERT_NE(heuristics, nullptr);
    ASSERT_NE(heuristics_fixed, nullptr);

    png_structp png = create_write(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    ASSERT_NE(png, nullptr);
    const double weights[] = {0.5, 0.25};
    // The same weights in libpng's fixed point, where 100000 is 1.0: 50000 is 0.5 and 25000 is
    // 0.25.
    const png_fixed_point fixed_weights[] = {50000, 25000};
    heuristics(png, PNG_FILTER_HEURISTIC_WEIGHTED, 2, weights, weights);
    heuristics_fixed(png, PNG_FILTER_HEURISTIC_WEIGHTED, 2, fixed_weights, fixed_weights);
    // Not even the structure is looked at.
    heuristics(nullptr, -1, -1, nullptr, nullptr);
    // The null structure and the count of -1 would go wrong in a function that read its arguments;
    // returning at all is the result being tested.
    heuristics_fixed(nullptr, -1, -1, nullptr, nullptr);
    destroy_write(&png, nullptr);
}

}  // namespace
