// How a language function whose body this build does not carry reports it: a level-3 error
// (a failure the VM shows) whose message names what is missing, never a silent success.
#pragma once

#include <cstdint>

#include "platform/win32/types.h"

class CXError;

// "This function is not available in this build: %1".
inline constexpr int32_t kMessageNotAvailable = 60001;

void ReportNotAvailable(CXError* error, LPCWSTR what);
