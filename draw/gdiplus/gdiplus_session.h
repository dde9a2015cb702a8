// Whether GDI+ may draw alpha, custom dashes and bitmap surfaces in this process's Windows
// session: services on the systems between Vista and Windows 10 leave that to GDI.
#pragma once

// Computed once per process, then answered from the cache.
bool bGdiPlusAllowedInSession();
// Test hook: the next call computes the answer again.
void ForgetGdiPlusSessionAnswer();
