// Downloads of "http://" references through the runtime's HTTP component into temporary files
// that only this process's user can read.
#pragma once

#include <string>

// Fetches the URL (UTF-8) and writes its body into a new temporary file named "svg..." in the
// temporary directory; its name is kept as the C library gave it. False, with no file left
// behind, when any step fails.
bool bDownloadSvgReference(const char* url, std::string* file);
// Deletes a file that bDownloadSvgReference made; false when it is gone or cannot go.
bool bDeleteSvgDownload(const std::string& file);
