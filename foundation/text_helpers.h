// Free functions on zero-terminated UTF-16 texts shared across the module.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CXString;

// Comparison ignoring case and accents through the VM's locale (user locale): 1 a sorts
// first, 2 equal, 3 b sorts first. Null texts count as "".
int32_t nCompareTextNoCase(LPCWSTR a, LPCWSTR b);
// Maps `source` into `dest` so that texts equal under nCompareTextNoCase map alike (the text
// to hash in place of the source). Answers the units written with the terminator, or the
// units needed when destSize is 0; 0 on failure.
int32_t nMapTextForHash(LPWSTR dest, int32_t destSize, LPCWSTR source);

// The white-space test used by the trimming and number helpers.
bool bIsTextSpace(WCHAR c);
// Removes trailing white space in place.
void TrimTrailingSpaces(LPWSTR text);

// At most capacity - 1 characters, and at most `sourceLimit` (-1: none), stopping at the
// source's terminator; always terminates when capacity > 0. Answers the characters copied.
int32_t nCopyTextBounded(LPWSTR dest, int32_t capacity, LPCWSTR source, int32_t sourceLimit);
// Copies min(count, capacity) units, no terminator added (count -1: length + 1). A capacity
// of 0 only answers the count.
int32_t nCopyTextN(LPCWSTR source, int32_t count, LPWSTR dest, int32_t capacity);
// malloc'd copy (free with free()); null for null or when the heap is exhausted.
LPWSTR pDuplicateText(LPCWSTR text);
// malloc'd UTF-16 text of an 8-bit text (bytes -1: to its terminator); "" for an empty text,
// null when the heap is exhausted.
LPWSTR pMultiByteToHeapText(LPCSTR text, int32_t bytes, UINT codePage);

// Prepares a number text for the C runtime's parser ("1.5d3" -> "1.5E3"): the text itself,
// a copy in `buffer30` (30 units) or in `longText`, or null when it cannot be a number.
LPCWSTR pReplaceExponentD(LPCWSTR text, LPWSTR buffer30, CXString& longText);

// The code point at index: both halves of a surrogate pair stand for the pair's code point.
uint32_t nCodePointAt(const WCHAR* text, int32_t length, int32_t index);
