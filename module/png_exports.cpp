// The libpng interface exported by the module. Each exported png_ name is a one-instruction
// trampoline into the libpng the module links. The trampoline's target is bound to libpng's
// own symbol version, so it can never land on the module's export of the same name (the module
// is linked -Bsymbolic, and its exports carry a version of their own). A jump rather than a
// call: arguments, results, exceptions thrown by callbacks and functions that never return all
// pass through untouched, whatever the function's signature. The module's own libpng calls
// bind to the same trampolines (one name has one definition in a link), which costs them a
// jump and nothing else.
#include <png.h>

#include <type_traits>

#include "codecs/png/png_exports.h"

static_assert(PNG_LIBPNG_VER_MAJOR == 1 && PNG_LIBPNG_VER_MINOR == 6,
              "the trampolines bind to libpng 1.6's symbol version");
#define QX_LIBPNG_SYMBOL_VERSION "PNG16_0"

// Every listed name is a function of the libpng header the module is built against (the
// deprecated ones included: they are part of the interface).
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#define QX_CHECK_DECLARED(name) static_assert(std::is_function_v<decltype(::name)>, #name);
QX_PNG_FORWARDED_FUNCTIONS(QX_CHECK_DECLARED)
QX_PNG_EMPTY_FUNCTIONS(QX_CHECK_DECLARED)
#undef QX_CHECK_DECLARED
#pragma GCC diagnostic pop

#if defined(__x86_64__)
#if defined(__CET__) && (__CET__ & 1)
#define QX_BRANCH_TARGET "endbr64\n\t"
#else
#define QX_BRANCH_TARGET ""
#endif
#define QX_TAIL_JUMP(target) QX_BRANCH_TARGET "jmp " target "@PLT\n"
#elif defined(__aarch64__)
#if defined(__ARM_FEATURE_BTI_DEFAULT)
#define QX_BRANCH_TARGET "bti c\n\t"
#else
#define QX_BRANCH_TARGET ""
#endif
#define QX_TAIL_JUMP(target) QX_BRANCH_TARGET "b " target "\n"
#else
#error "the libpng trampolines are written for x86-64 and AArch64"
#endif

// qx_libpng_<name> is only a reference, renamed by .symver to libpng's versioned <name>.
// clang-format off
#define QX_FORWARD(name)                                                           \
    __asm__(".pushsection .text\n"                                                  \
            ".globl " #name "\n"                                                    \
            ".type " #name ", %function\n"                                          \
            ".p2align 4\n"                                                          \
            #name ":\n\t"                                                           \
            QX_TAIL_JUMP("qx_libpng_" #name)                                        \
            ".size " #name ", . - " #name "\n"                                      \
            ".symver qx_libpng_" #name ", " #name "@" QX_LIBPNG_SYMBOL_VERSION "\n" \
            ".popsection\n");
// clang-format on
QX_PNG_FORWARDED_FUNCTIONS(QX_FORWARD)
#undef QX_FORWARD

// The weighted filter heuristics are gone from libpng 1.6; both setters remain as no-ops.
#pragma GCC visibility push(default)
void png_set_filter_heuristics(png_structrp, int, int, png_const_doublep, png_const_doublep) {}
void png_set_filter_heuristics_fixed(png_structrp, int, int, png_const_fixed_point_p,
                                     png_const_fixed_point_p) {}
#pragma GCC visibility pop
