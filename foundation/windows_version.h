// The version of the system the module runs on, as the kernel reports it (not the version a
// compatibility mode shows).
#pragma once

// Major version 10 or more (Windows 11 reports 10 too); false when RtlGetVersion is missing
// or fails.
bool bIsWindows10OrLater();
