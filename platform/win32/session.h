// Terminal-services sessions. The stand-in runs every process in one interactive session,
// number 1 unless a test picks another (0 is the services session).
#pragma once

#include "platform/win32/types.h"

// The session of a running process. A process that does not exist fails with
// ERROR_INVALID_PARAMETER, a null `sessionId` with ERROR_INVALID_PARAMETER.
QX_PLATFORM_API BOOL WINAPI ProcessIdToSessionId(DWORD processId, DWORD* sessionId);

// Test hook: the session number every process reports from now on.
QX_PLATFORM_API void QxSetSessionId(DWORD sessionId);
