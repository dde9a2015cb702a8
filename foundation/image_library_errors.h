// The error numbers of the image library (25xxxx), as the module raises them and the error
// table lists them; each one's message inserts are named beside it.
#pragma once

#include <cstdint>

inline constexpr uint32_t kImageErrorCodec = 250001;  // the codec's name, its message
inline constexpr uint32_t kImageErrorProcessing = 250002;
inline constexpr uint32_t kImageErrorTagNotRead = 250003;  // the tag
inline constexpr uint32_t kImageErrorTagsNotSaved = 250005;
inline constexpr uint32_t kImageErrorNotSupported = 250006;     // not for this kind of image
inline constexpr uint32_t kImageErrorTagsNotSavedFor = 250007;  // the reason
inline constexpr uint32_t kImageErrorTagNotWritten = 250008;    // the tag or property
