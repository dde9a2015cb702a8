// The file names of the save functions: the name that asks for the file's bytes instead of a
// file, and the extension a name without one receives for the format it is saved in.
#pragma once

#include <cstdint>
#include <string>

#include "platform/win32/types.h"

// Compared case-sensitively: a name differing in letter case names a file.
inline constexpr char16_t kInMemoryFileName[] = u"*EN MEMOIRE*";

bool bIsInMemoryFileName(LPCWSTR name);

// The extension of a save format (0 BMP, 1 PNG, 3 JPEG, 4 GIF, 5 ICO, 6 TIFF, 7 WEBP), or null
// for a format that has none.
LPCWSTR pGetSaveExtension(int32_t format);

// `out` becomes the name, followed by the format's extension when the name has none (nothing
// after its last separator holds a "."); answers out's length. A null name is empty.
int32_t nAppendSaveExtension(LPCWSTR name, int32_t format, std::u16string& out);
