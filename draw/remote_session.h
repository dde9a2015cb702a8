// Whether the process runs in a remote desktop session.
#pragma once

// GetSystemMetrics(SM_REMOTESESSION) != 0, asked once per process and remembered.
bool bIsRemoteSession();
