// GDI+ is reached through "gdiplus.dll", loaded at run time as on a system where it may be
// absent. Two start paths share one library reference count: a counted one for the image
// libraries' GDI+ codec switch and a one-time one for the drawing contexts and surfaces, each
// with its own start-up token. Used from the VM's thread (module start and stop, the switch).
#pragma once

// Takes a reference on the library (loading it and its entry points at the first). A missing
// library is never asked for again; missing entry points may be retried.
bool bLoadGdiplus();
// Gives one reference back; the library is freed with the last.
void ReleaseGdiplus();

// Starts GDI+ at the first call and counts later ones.
bool bStartGdiplusCounted();
// Undoes one counted start; GDI+ shuts down for this path with the last.
void StopGdiplusCounted();

// Starts GDI+ once; answers the cached result afterwards (a failure too, until the next stop).
bool bStartGdiplusOnce();
// Shuts GDI+ down when the one-time start succeeded, gives its library reference back and
// forgets the cached result (final module stop).
void StopGdiplusOnce();

// The library references held now (tests).
int nGetGdiplusLoadCount();
// Test hook: a missing library is tried again at the next load.
void ForgetGdiplusLoadFailure();
