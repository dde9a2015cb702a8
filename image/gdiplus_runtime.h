// GDI+ is started once for the process on first use and shut down at the final module stop.
#pragma once

// Starts GDI+ once; answers the cached result afterwards.
bool bStartGdiplusOnce();
