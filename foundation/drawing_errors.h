// The error numbers of the drawing component (61xxxx), as the module raises them and the
// error table lists them; each one's message inserts are named beside it.
#pragma once

#include <cstdint>

inline constexpr uint32_t kDrawErrorInternal = 610000;
inline constexpr uint32_t kDrawErrorImageNotLoaded = 610001;  // not loaded or not decoded
inline constexpr uint32_t kDrawErrorNoImage = 610002;         // no picture behind the value
inline constexpr uint32_t kDrawErrorLoadFailed = 610003;
inline constexpr uint32_t kDrawErrorNotCropped = 610004;
inline constexpr uint32_t kDrawErrorPointArrayShape = 610005;  // not one or two dimensions
inline constexpr uint32_t kDrawErrorNoMemory = 610006;         // the bytes asked for
inline constexpr uint32_t kDrawErrorPointCount = 610007;       // the count
inline constexpr uint32_t kDrawErrorArgumentType = 610008;     // the argument's position
inline constexpr uint32_t kDrawErrorNoSuchValue = 610009;      // the value's number
inline constexpr uint32_t kDrawErrorFileNotOpened = 610010;    // the file's name
inline constexpr uint32_t kDrawErrorSurfaceNotMade = 610011;   // width, height
inline constexpr uint32_t kDrawErrorNotRotated = 610012;
