// Version tests of the running system, from the kernel's own report.
#pragma once

bool bIsWindowsVistaOrLater();  // 6.0 and later
bool bIsWindows10OrLater();     // 10.0 and later
