// Taking path names apart: drive, directory, name and extension, the directory of a path,
// relative names resolved against a base, trailing separators. Both "\" and "/" separate.
// Out buffers of the splitting calls hold at least kPathBufferUnits units.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CXPath;

inline constexpr int32_t kPathBufferUnits = 261;

// Begins with two backslashes and holds a further backslash.
bool bIsUncPath(LPCWSTR path);
// Appends "\" unless the text is empty or already ends with one; answers the new length.
int32_t nAppendBackslash(LPWSTR path);
// Removes every trailing "\" and "/"; answers the new length.
int32_t nStripTrailingSlashes(LPWSTR path);

// Resolves a leading "." or ".." step run against `base` into `out` (261 units): "." is
// the base, ".\x" the base and x, "..\" takes one directory off the base per step; a path
// not beginning with "." is copied as it is. False when the result exceeds 260 characters.
bool bResolveRelativePath(LPWSTR out, LPCWSTR path, LPCWSTR base);

// The path up to and including its last separator (after an optional drive "X:"); without
// a separator the drive alone or the empty text. Answers 0 or the path's code.
int32_t GetPathDirectory(LPCWSTR path, CXPath& out);

// Splits a path of at most 260 characters; a longer one empties every given out. Each
// out may be null.
void SplitPath(LPCWSTR path, LPWSTR drive, LPWSTR directory, LPWSTR name, LPWSTR extension);
// SplitPath with the drive and the directory joined in the first out.
void SplitPathDirNameExt(LPCWSTR path, LPWSTR driveAndDirectory, LPWSTR name, LPWSTR extension);

// The three steps of SplitPath on `length` characters of `text`: each writes its part
// (when `out` is given, terminated) and answers (and puts in `taken`) the characters taken.
// Drive: "X:", or the network prefix \\server\share (the whole text when no separator
// follows the share; nothing when none follows the server). Directory: up to and
// including the last separator. Name: up to the last ".".
int32_t nSplitDrive(LPWSTR out, LPCWSTR text, int32_t length, int32_t* taken);
int32_t nSplitDirectory(LPWSTR out, LPCWSTR text, int32_t length, int32_t* taken);
int32_t nSplitName(LPWSTR out, LPCWSTR text, int32_t length, int32_t* taken);
