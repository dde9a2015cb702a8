// Downloads of "http://" references through the runtime's HTTP component into temporary files
// that only this process's user can read.
#pragma once

#include <string>

// Fetches the URL (UTF-8) and writes its body into a new temporary file named "svg..." in the
// temporary directory; false, with no file left behind, when any step fails.
bool bDownloadSvgReference(const char* url, std::u16string* file);
