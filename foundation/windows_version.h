// The version of the system the module runs on, as the kernel reports it (not the version a
// compatibility mode shows). Each answers false when RtlGetVersion is missing or fails.
#pragma once

bool bIsWindowsVistaOrLater();  // 6.0 and later
bool bIsWindows10OrLater();     // 10.0 and later (Windows 11 reports 10 too)
