// Whether GdiplusStartup has been called more often than GdiplusShutdown.
#pragma once

namespace qx::gdip {

bool Started();

}  // namespace qx::gdip
