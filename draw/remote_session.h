// Whether the process runs in a remote desktop session.
#pragma once

// GetSystemMetrics(SM_REMOTESESSION) != 0, asked once per process and remembered.
bool bIsRemoteSession();
// Forgets the remembered answer, so that the next call asks again (for tests that switch the
// stand-in's session).
void ForgetRemoteSessionAnswer();
