// The one folding of UTF-16 text behind the VM's locale: comparison and mapping both use it,
// so that texts equal under a comparison map to identical texts. It is locale-independent.
#pragma once

#include <cstdint>
#include <string>

namespace qxhost {

// Folding flags, as the locale service takes them.
inline constexpr uint32_t kFoldIgnoreCase = 1;
inline constexpr uint32_t kFoldIgnoreAccents = 2;

// One code unit folded: with kFoldIgnoreAccents a precomposed letter becomes its base letter;
// with kFoldIgnoreCase a letter becomes its lower-case (simple case folding) form. Units that
// do not fold come back unchanged.
char16_t FoldUnit(char16_t unit, uint32_t flags);

// True for a combining diacritical mark, which kFoldIgnoreAccents drops.
bool IsCombiningMark(char16_t unit);

// The text folded unit by unit under `flags`; combining marks are dropped when accents are
// ignored. Surrogates pass through.
std::u16string FoldText(std::u16string_view text, uint32_t flags);

}  // namespace qxhost
