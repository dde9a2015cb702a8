// Decoding of percent-encoded (URL) 8-bit text: "%" and two hexadecimal digits give a
// byte, "+" a space, other characters stand for themselves. Any input is accepted.
#pragma once

#include <cstdint>

// Decodes into a new C-heap block of length + 1 bytes (freed by the caller with free())
// with a zero byte after the output; the out pointer is null and the length 0 when the
// memory cannot be had.
void DecodeUrlAlloc(const char* text, int32_t length, unsigned char** out, int32_t* decodedLength);
// One character at text[at]: "%" takes the next two characters as far as they are
// hexadecimal digits (none: the byte 0) and always moves three characters on (characters
// past `length` count as non-digits). Writes one byte at *out and advances both cursors.
void DecodeUrlChar(const char* text, int32_t length, int32_t& at, unsigned char*& out);
