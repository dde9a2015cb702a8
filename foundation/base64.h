// Base64 decoding of 8-bit text (the "data:" references of documents). Any input is
// accepted; characters outside the alphabet decode to arbitrary values.
#pragma once

#include <cstdint>

// Decodes into a new C-heap block ((length / 4, rounded up) x 3 + 1 bytes, freed by the
// caller with free()) with a zero byte after the output. When the memory cannot be had,
// the out pointer is null and the length 0.
void DecodeBase64Alloc(const char* text, int32_t length, unsigned char** out,
                       int32_t* decodedLength);
// Decodes line by line (a line ends at a CR; CR, LF, spaces and tabs are skipped; "=" or
// "==" at a line's end shortens its output; a final group of two or three characters gives
// one or two bytes). At most capacity - 1 bytes are written, then a zero byte.
void DecodeBase64(const char* text, int32_t length, unsigned char* out, int32_t capacity,
                  int32_t* decodedLength);
// 0 to 63 for the alphabet A-Z, a-z, 0-9, "+", "/"; any other character unchanged.
int32_t nBase64Digit(int32_t character);
