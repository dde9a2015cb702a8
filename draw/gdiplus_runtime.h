// GDI+ is started once for the process on first use and shut down at the final module stop.
// It is reached through "gdiplus.dll", loaded at run time as on a system where it may be absent.
#pragma once

// Starts GDI+ once; answers the cached result afterwards (a failure too, until the next stop).
bool bStartGdiplusOnce();
// Shuts GDI+ down when the module started it, frees the library and forgets the cached result,
// so that a later start tries again (final module stop).
void StopGdiplusOnce();
